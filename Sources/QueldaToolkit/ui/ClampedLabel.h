#pragma once

#include "WrappedText.h"

#include <QWidget>

// A plain text that wraps at word boundaries and shows at most `maxLines` lines;
// text beyond the last line is cut with an ellipsis. Used for page subtitles,
// descriptions and detail lines whose length the caller does not control.
class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ClampedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    // The lines as drawn at the given width (the last one elided when cut).
    QStringList visibleLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    int m_maxLines;
    mutable WrappedText::LineCache m_lines;
};
