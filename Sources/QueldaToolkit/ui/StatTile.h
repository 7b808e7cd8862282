#pragma once

#include "RoundedBox.h"

class ClampedLabel;
class QLabel;

// One large figure with a caption above it and a detail below (one line, two for a
// longer translation), on the same surface as a Card. Live pages update the texts
// in place.
class StatTile : public RoundedBox {
    Q_OBJECT
public:
    StatTile(const QString& title, const QString& value, const QString& detail, const QColor& color,
             QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    QString detail() const;
    QColor color() const { return m_color; }

    void setTitle(const QString& title);
    void setValue(const QString& value);
    void setDetail(const QString& detail);
    void setColor(const QColor& color);

private:
    QLabel* m_title;
    QLabel* m_value;
    ClampedLabel* m_detail;
    QColor m_color;
};
