#include "ClipboardSaver.h"

#include "Pools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>
#include <QWaitCondition>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>

struct ClipboardSaver::State {
    QString path;
    QMutex mutex;
    QWaitCondition idle;
    std::optional<QList<ClipItem>> pending;
    bool moveAside = false;
    bool writing = false;

    // Keeps the file that is there under the first free "<name>.rejected[-N]".
    void keepAside()
    {
        const QByteArray from = QFile::encodeName(path);
        for (int n = 1; n < 1000; ++n) {
            const QString name =
                path + QStringLiteral(".rejected") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(name).constData(), RENAME_NOREPLACE)
                    == 0
                || errno != EEXIST)
                return;
        }
    }

    // Writes what is pending until nothing is; runs on a worker.
    void drain()
    {
        for (;;) {
            QList<ClipItem> items;
            bool aside = false;
            {
                QMutexLocker lock(&mutex);
                if (!pending) {
                    writing = false;
                    idle.wakeAll();
                    return;
                }
                items = std::move(*pending);
                pending.reset();
                aside = std::exchange(moveAside, false);
            }
            ensureFolder(QFileInfo(path).absolutePath());
            if (aside)
                keepAside();
            writePrivately(path, ClipItem::encode(items));
        }
    }
};

ClipboardSaver::ClipboardSaver(QString historyPath)
    : m_state(std::make_shared<State>())
{
    m_state->path = std::move(historyPath);
}

ClipboardSaver::~ClipboardSaver()
{
    flush();
}

void ClipboardSaver::save(QList<ClipItem> items, bool moveAsideFirst)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->pending = std::move(items);
        m_state->moveAside |= moveAsideFirst;
        if (m_state->writing)
            return;
        m_state->writing = true;
    }
    Pools::tasks().start([state = m_state] { state->drain(); });
}

void ClipboardSaver::flush()
{
    QMutexLocker lock(&m_state->mutex);
    while (m_state->writing)
        m_state->idle.wait(&m_state->mutex);
}

void ClipboardSaver::ensureFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool ClipboardSaver::writePrivately(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(bytes) == bytes.size() && file.commit();
}
