/*
 * Connects Pasteboard to Qt's clipboard: its change signal drives the count, and reads go either
 * to the X11 reader or to the base class. Without a clipboard, reads find nothing and writes are
 * discarded.
 */
#include "QtPasteboard.h"

#include "X11ClipboardReader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

QtPasteboard::QtPasteboard(QClipboard* clipboard)
    : m_clipboard(clipboard)
{
    if (m_clipboard)
        connect(m_clipboard, &QClipboard::dataChanged, this, &QtPasteboard::noteChange);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_x11 = std::make_unique<X11ClipboardReader>(qgetenv("DISPLAY"), [this](int ms, std::function<void()> work) {
            QTimer::singleShot(ms, this, std::move(work));
        });
        // The end of the program waits for the reading thread, which must not wait
        // for an owner that does not answer.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_x11->cancelAll(); });
    }
}

// Defined here because destroying m_x11 needs the complete X11ClipboardReader, which the header
// only declares.
QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::read(const Request& request, Done done)
{
    if (m_x11 && m_clipboard && !m_clipboard->ownsClipboard())
        m_x11->read(request, std::move(done));
    else
        Pasteboard::read(request, std::move(done));
}

const QMimeData* QtPasteboard::contents() const
{
    return m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

void QtPasteboard::setContents(QMimeData* data)
{
    // The clipboard takes ownership of the data. noteChange() is not called here, since
    // dataChanged already leads to it and the write would count twice.
    if (m_clipboard)
        m_clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        delete data;
}
