#pragma once

#include "ClipItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Writes the clipboard history's file off the main thread. Saves coalesce: while
// one is written, later ones wait as one, which writes the latest list, so a burst
// of copies costs the main thread nothing but handing over the list and the disk
// at most two writes. Each write replaces the file atomically, private to the
// user. flush() waits until every save asked for so far is on disk; it is called
// when the application quits and before the file is read, so nothing saved is
// ever lost or read stale. A write that fails leaves the file as it was, and the
// report hears of it.
class ClipboardSaver {
public:
    // Called on the worker after each write: 0, or the errno of the failed step.
    using Report = std::function<void(int error)>;

    explicit ClipboardSaver(QString historyPath, Report report = {});
    // Waits for the saves asked for.
    ~ClipboardSaver();
    ClipboardSaver(const ClipboardSaver&) = delete;
    ClipboardSaver& operator=(const ClipboardSaver&) = delete;

    // Writes the list. With `moveAsideFirst`, the file there now (one that could
    // not be read) is first kept under a free name beside it, never deleted.
    void save(QList<ClipItem> items, bool moveAsideFirst = false);
    void flush();

    // The file's folder, created private to the user.
    static void ensureFolder(const QString& folder);
    // Keeps the file at `path` under the first free "<name>.rejected[-N]" beside it.
    static void keepAside(const QString& path);
    // Replaces the file whole or not at all (AtomicFile), private to the user; 0 or
    // the errno of the step that failed.
    static int writePrivately(const QString& path, const QByteArray& bytes);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
