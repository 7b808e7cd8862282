/*
 * Hands history lists from the caller to one worker at a time through a shared State. save() fills
 * the pending slot and starts drain() unless a worker is already busy; drain() empties the slot,
 * writes, reports and looks again. The mutex guards `pending`, `moveAside` and `writing`, while
 * `path` and `report` are set before any worker starts and are only read after that.
 */
#include "ClipboardSaver.h"

#include "AtomicFile.h"
#include "PathBytes.h"
#include "Pools.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>

struct ClipboardSaver::State {
    QString path;
    Report report;
    QMutex mutex;
    QWaitCondition idle;
    std::optional<QList<ClipItem>> pending;
    bool moveAside = false;
    bool writing = false;

    // Writes what is pending until nothing is; runs on a worker.
    void drain()
    {
        for (;;) {
            QList<ClipItem> items;
            bool aside = false;
            {
                QMutexLocker lock(&mutex);
                // Finding the slot empty and clearing `writing` happen under one lock, so a save()
                // either comes earlier and is taken here, or comes later and starts a new worker.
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
                keepAside(path);
            const int error = writePrivately(path, ClipItem::encode(items));
            if (report)
                report(error);
        }
    }
};

ClipboardSaver::ClipboardSaver(QString historyPath, Report report)
    : m_state(std::make_shared<State>())
{
    m_state->path = std::move(historyPath);
    m_state->report = std::move(report);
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
        // Or-ed, not assigned: a later save without the flag replaces the waiting list but must
        // not cancel the request to keep the old file, which the write would then replace.
        m_state->moveAside |= moveAsideFirst;
        if (m_state->writing)
            return;
        m_state->writing = true;
    }
    Pools::tasks().start([state = m_state] { state->drain(); });
}

// `writing` is set before the worker starts, so this also waits for a drain() still queued in the
// pool. Must not be called from the report, which runs inside the drain() being waited for.
void ClipboardSaver::flush()
{
    QMutexLocker lock(&m_state->mutex);
    while (m_state->writing)
        m_state->idle.wait(&m_state->mutex);
}

void ClipboardSaver::keepAside(const QString& path)
{
    const QByteArray from = PathBytes::encode(path);
    // For "h" the names tried are "h.rejected", "h.rejected-2" and so on up to "h.rejected-999".
    // Only a taken name moves on to the next; any other result, success included, ends the search.
    for (int n = 1; n < 1000; ++n) {
        const QString name = path + QStringLiteral(".rejected") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        // Never over an earlier one, also where the file system has no
        // RENAME_NOREPLACE of its own.
        if (Trash::renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, PathBytes::encode(name).constData()) != EEXIST)
            return;
    }
}

void ClipboardSaver::ensureFolder(const QString& folder)
{
    QDir().mkpath(folder);
    // mkpath() leaves the mode of a folder that already exists as it was, so the mode is set on
    // each call.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

int ClipboardSaver::writePrivately(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes, AtomicFile::Folders::existing, 0600);
}
