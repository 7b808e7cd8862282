#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A symbol and a text in one colour, the text wrapping beside the symbol: the
// status and advice lines of the Android page.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    explicit SymbolLabel(QWidget* parent = nullptr);

    void set(const QString& symbol, const QString& text, const QColor& color);

    QString symbol() const { return m_symbol; }
    QString text() const;
    QColor color() const { return m_color; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    QString m_symbol;
    QColor m_color;
};

// The small indeterminate progress indicator of the Android page.
QWidget* busyIndicator(QWidget* parent = nullptr);
// The indicator followed by a text in the secondary colour; `label` receives the text's label.
QWidget* busyRow(const QString& text, QWidget* parent, QLabel** label = nullptr);
