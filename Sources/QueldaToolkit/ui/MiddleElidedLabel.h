#pragma once

#include <QLabel>

// A one-line label that shortens its text in the middle, so both the start of a
// long name or path and its end stay visible; the whole text is its tooltip. The
// text is plain, never markup, and shown with its control characters and stray
// bytes escaped (OutsideText); fullText() is the text as given.
class MiddleElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QString m_full;
    QString m_shown;
};
