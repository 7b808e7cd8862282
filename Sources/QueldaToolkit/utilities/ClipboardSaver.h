#pragma once

#include "ClipItem.h"

#include <QList>
#include <QString>

#include <memory>

// Writes the clipboard history's file off the main thread. Saves coalesce: while
// one is written, later ones wait as one, which writes the latest list, so a burst
// of copies costs the main thread nothing but handing over the list and the disk
// at most two writes. Each write replaces the file atomically, private to the
// user. flush() waits until every save asked for so far is on disk; it is called
// when the application quits and before the file is read, so nothing saved is
// ever lost or read stale.
class ClipboardSaver {
public:
    explicit ClipboardSaver(QString historyPath);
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
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    static bool writePrivately(const QString& path, const QByteArray& bytes);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
