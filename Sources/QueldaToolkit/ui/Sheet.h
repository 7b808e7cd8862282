#pragma once

#include <QPointer>
#include <QWidget>

// A window-modal sheet: a panel that hangs from the top edge of a window's content
// over a dimmed view of it, and takes the mouse and the keyboard from that content
// until it closes. It lives inside the window, so it moves, hides and shows with
// it and has no frame, title or buttons of its own. Return presses the content's
// default button; Escape closes the sheet, as does dismiss().
class Sheet : public QWidget {
    Q_OBJECT
public:
    // Shows `content` as a sheet over `host` (taking ownership of the content) and
    // returns the sheet; it deletes itself once closed.
    static Sheet* present(QWidget* content, QWidget* host);

    QWidget* content() const { return m_content; }

public slots:
    void dismiss();

signals:
    // The sheet closed, by whatever means.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Sheet(QWidget* content, QWidget* host);
    void place();

    QWidget* m_host;
    QWidget* m_panel;
    QWidget* m_content;
    QList<QPointer<QWidget>> m_disabled;
    bool m_closed = false;
};
