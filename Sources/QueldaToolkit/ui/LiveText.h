#pragma once

#include <QWidget>

// One line of plain text that changes often, such as a live figure on a card. It
// paints itself, elided at its width, and its size never depends on the text: one
// line of its font high, and as wide as its layout makes it. So a new text repaints
// this line alone instead of laying out the whole page around it, which a label
// does each time its text changes.
class LiveText : public QWidget {
    Q_OBJECT
public:
    explicit LiveText(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Repaints only when the text differs from the one shown.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
};
