#pragma once

#include "Pasteboard.h"

#include <QPointer>

class QClipboard;

// The clipboard of the desktop (on X11 the CLIPBOARD selection). Qt hears of every
// new owner through XFixes and reports a write of ours once, not again when the
// server echoes it, so the change count grows once per copy.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QClipboard* clipboard);

protected:
    const QMimeData* contents() const override;
    void setContents(QMimeData* data) override;

private:
    QPointer<QClipboard> m_clipboard;
};
