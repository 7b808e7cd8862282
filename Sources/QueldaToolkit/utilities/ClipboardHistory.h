#pragma once

#include "ClipItem.h"
#include "ClipboardSaver.h"
#include "HotKeys.h"
#include "Pasteboard.h"
#include "Workspace.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QImage;

// The clipboard history: while the setting `clipboardHistory` is on, every copy
// made anywhere (files, text, an image) becomes the newest entry, a repeated copy
// moves its entry to the top, and the newest 200 are kept, pinned ones always.
// Entries live in history.json with PNG files beside it, in a folder only the user
// can read; the file is written on a worker (ClipboardSaver), and an image's PNG is
// encoded there too. A copy is read through Pasteboard::read, which on X11 happens
// on a thread of its own and takes no more of the owner's bytes than can be kept.
// A text keeps its first 1 MiB and a list of files its first 10,000 paths within
// 1 MiB (both then marked cut), an image larger than 16 MiB as PNG is not kept, and
// the oldest unpinned entries go while the file would reach 64 MiB. Password
// managers' copies are never recorded. While recording it owns the global hot key
// Super+Shift+V, which asks for the quick-paste panel. Main thread only.
class ClipboardHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ClipItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
public:
    using Clock = std::function<QDateTime()>;
    // Runs work on the main thread after a number of milliseconds.
    using Later = std::function<void(int ms, std::function<void()> work)>;

    static constexpr int limit = 200;
    // An image whose PNG is larger is not kept.
    static constexpr qsizetype maxImageBytes = 16 << 20;
    // The most of a copied picture read from its owner, in the owner's form: twice
    // what is kept as PNG, since the owner's file may compress worse than ours. A
    // larger one is refused unread.
    static constexpr qsizetype maxPictureBytes = 2 * maxImageBytes;
    // The most of a copied list of URLs read: room for every path an entry keeps
    // however it is escaped (three bytes for each byte of a path, and a scheme,
    // host and line end for each path).
    static constexpr qsizetype maxUriListBytes = 3 * ClipItem::maxTextBytes + ClipItem::maxPaths * 64;
    // The history file stays below this.
    static constexpr qint64 maxFileBytes = 64LL << 20;
    static constexpr auto settingKey = "clipboardHistory";
    // The V key with Command and Shift.
    static constexpr quint32 hotKeyCode = 9;
    static constexpr quint32 hotKeyModifiers = EventHotKeys::command | EventHotKeys::shift;
    // How long a paste waits for the panel to go and the window behind to take the keyboard.
    static constexpr int pasteDelayMs = 150;

    static ClipboardHistory& shared();
    // ~/Library/Application Support/QueldaToolkit/Clipboard
    static QString defaultFolder();
    // The setting, read at each call; off unless stored on.
    static bool enabled();
    // Applications whose copies are never recorded (compared without regard to case).
    static bool ignoredApp(const QString& identifier);

    ClipboardHistory(Pasteboard& pasteboard, Workspace::System& workspace, HotKeys& hotKeys, QString folder,
                     Clock clock = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);

    // Tests run the delayed paste themselves.
    void setLater(Later later) { m_later = std::move(later); }

    const QList<ClipItem>& items() const { return m_items; }
    // Why the last save did not reach the disk (the file kept what it had before);
    // empty once a save succeeds.
    const QString& saveError() const { return m_saveError; }
    QString folder() const { return m_folder; }
    QString historyPath() const;
    // The entry's PNG file; empty when it has none or its name is not one of ours.
    QString imagePath(const ClipItem& item) const;

    bool recording() const { return m_timer.isActive(); }
    bool holdsHotKey() const { return m_hotKey.has_value(); }

    // Starts or stops recording as the setting says. Starting loads the history file
    // when nothing is in memory and takes what is on the pasteboard now as seen.
    void sync();
    // Puts the entry back on the pasteboard without recording it again. With
    // `paste`, the paste keystroke follows once the window `target` (when given) is
    // active again, and only if it still is.
    void use(const ClipItem& item, bool paste, quint64 target = 0);
    // Flips the pin of the stored entry equal to `item`; nothing when none is.
    void togglePin(const ClipItem& item);
    // Removes every unpinned entry and its image.
    void clear();
    // Removes every entry with the item's id, its image, and saves.
    void remove(const ClipItem& item);
    void removeFile(const ClipItem& item);
    // Hands the list to the worker that writes the file.
    void save();
    // Waits until every save so far is on disk (at quit, and before reading).
    void flush();

    // One look at the pasteboard; the timer calls it twice a second.
    void poll();

signals:
    void itemsChanged();
    void saveErrorChanged();
    // Super+Shift+V was pressed.
    void hotKeyPressed();

private:
    void load();
    void record(ClipItem candidate);
    // What a copy read as: the entry it makes, now or once a worker is done.
    void take(quint64 job, const Pasteboard::Snapshot& snapshot, ClipItem candidate);
    // Decodes a copied picture, encodes its PNG and writes its file on a worker.
    void encodeImage(quint64 job, const Pasteboard::Picture& picture, ClipItem candidate);
    // Reads the paths of a copied list of URLs on a worker; a list without a path
    // that can be kept is recorded as the text copied with it, when there is one.
    void readFiles(quint64 job, const Pasteboard::Snapshot& snapshot, ClipItem candidate);
    // A job's copy is ready: recorded in its turn, or nothing when it was not kept.
    void finishJob(quint64 job, std::optional<ClipItem> item);
    void trim();
    void setItems(QList<ClipItem> items);
    qint64 sizeInFile(const ClipItem& item);
    void setSaveError(int error);

    Pasteboard& m_pasteboard;
    Workspace::System& m_workspace;
    HotKeys& m_hotKeys;
    QString m_folder;
    Clock m_clock;
    Later m_later;
    QList<ClipItem> m_items;
    qint64 m_lastChange = 0;
    QTimer m_timer{this};
    std::optional<HotKeys::Ref> m_hotKey;
    // The application in front when the pasteboard last changed, with that change's
    // count: a copy is judged by where it was made, not by what is in front when
    // the next tick notices it.
    struct FrontAtChange {
        qint64 change = -1;
        std::optional<Workspace::App> app;
    } m_frontAtChange;
    // The file on disk was rejected: it is moved aside before the next save.
    bool m_rejectedOnDisk = false;
    // Each entry's size in the file at most, by id (an entry's text never changes).
    QHash<QUuid, qint64> m_sizes;
    QString m_saveError;
    ClipboardSaver m_saver;
    // Copies not yet recorded, in the order they were made: each while the
    // pasteboard is read, an image while its PNG is encoded, a list of files while
    // its paths are read.
    struct Pending {
        quint64 job = 0;
        bool ready = false;
        std::optional<ClipItem> item; // absent for a copy that was not kept
    };
    QList<Pending> m_pending;
    quint64 m_lastJob = 0;
};
