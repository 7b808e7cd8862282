#include "QtPasteboard.h"

#include <QClipboard>
#include <QMimeData>

QtPasteboard::QtPasteboard(QClipboard* clipboard)
    : m_clipboard(clipboard)
{
    if (m_clipboard)
        connect(m_clipboard, &QClipboard::dataChanged, this, &QtPasteboard::noteChange);
}

const QMimeData* QtPasteboard::contents() const
{
    return m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

void QtPasteboard::setContents(QMimeData* data)
{
    if (m_clipboard)
        m_clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        delete data;
}
