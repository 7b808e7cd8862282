#pragma once

#include "Pasteboard.h"

#include <QPointer>

#include <memory>

class QClipboard;
class X11ClipboardReader;

// The clipboard of the desktop (on X11 the CLIPBOARD selection). Qt hears of every
// new owner through XFixes and reports a write of ours once, not again when the
// server echoes it, so the change count grows once per copy. On X11 what another
// application copied is read away from the main thread (X11ClipboardReader); what
// this program put there is read from Qt, which holds it.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QClipboard* clipboard);
    ~QtPasteboard() override;

    void read(const Request& request, Done done) override;

protected:
    const QMimeData* contents() const override;
    void setContents(QMimeData* data) override;

private:
    QPointer<QClipboard> m_clipboard;
    std::unique_ptr<X11ClipboardReader> m_x11;
};
