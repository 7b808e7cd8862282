#include "CameraWatch.h"

#include "Roots.h"

#include <QFile>

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t nodeEvents = IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;
constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR;

bool isVideoNode(const char* name)
{
    return qstrncmp(name, "video", 5) == 0;
}

} // namespace

CameraWatch::CameraWatch(std::function<bool()> look)
    : m_look(std::move(look))
{
}

CameraWatch::~CameraWatch()
{
    stop();
}

void CameraWatch::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folderWatch = -1;
    m_folderGone = false;
    m_nodes.clear();
    m_unwatched.clear();
    m_last.reset();
}

// The folder is watched before its nodes are listed, so a node added meanwhile
// is announced; events that arrive before the first look only cause a second one.
void CameraWatch::watch()
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const QByteArray folder = QFile::encodeName(m_folder);
    m_folderWatch = ::inotify_add_watch(m_fd, folder.constData(), folderEvents);
    if (m_folderWatch < 0)
        return;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (isVideoNode(entry->d_name))
            watchNode(entry->d_name);
    }
    ::closedir(dir);
}

void CameraWatch::watchNode(const QByteArray& name)
{
    const QByteArray path = QFile::encodeName(m_folder) + '/' + name;
    const int wd = ::inotify_add_watch(m_fd, path.constData(), nodeEvents);
    if (wd < 0) {
        m_unwatched.insert(name);
        return;
    }
    m_unwatched.remove(name);
    m_nodes.insert(wd, name);
}

// Reads every pending event; true when a node was opened, closed, added or removed.
bool CameraWatch::drain()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return changed;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
            } else if (event->wd == m_folderWatch) {
                if (event->mask & IN_IGNORED) {
                    m_folderGone = true;
                    changed = true;
                    continue;
                }
                if (event->len == 0 || !isVideoNode(event->name))
                    continue;
                changed = true;
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    watchNode(event->name);
                else
                    m_unwatched.remove(event->name);
            } else if (event->mask & IN_IGNORED) {
                m_nodes.remove(event->wd);
            } else if (event->mask & nodeEvents) {
                changed = true;
            }
        }
    }
}

bool CameraWatch::inUse()
{
    const QString folder = Roots::system(QStringLiteral("/dev"));
    if (folder != m_folder || m_folderGone) {
        stop();
        m_folder = folder;
        watch();
    }
    const bool blind = m_fd < 0 || m_folderWatch < 0 || !m_unwatched.isEmpty();
    // A node this user could not read may be granted later (a device's access
    // list is set when a user logs in at the seat).
    for (const QByteArray& name : QSet<QByteArray>(m_unwatched))
        watchNode(name);
    const bool changed = m_fd >= 0 && drain();
    if (blind || changed || !m_last)
        m_last = m_look();
    return *m_last;
}
