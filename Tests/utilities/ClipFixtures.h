#pragma once

#include "CleanPreferences.h"
#include "ClipItem.h"
#include "ClipboardHistory.h"
#include "FakeEventHotKeys.h"
#include "FakePasteboard.h"
#include "FakeWorkspace.h"
#include "Fixture.h"
#include "HotKeys.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the clipboard tests build on: the fake pasteboard, session and hot keys, a
// clock the test moves, and the history over them in a folder of the fixture home.
struct ClipWorld {
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeEventHotKeys keys;
    HotKeys hotKeys{keys};
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Delayed work the history handed out, with its delay, run when the test says.
    std::vector<std::pair<int, std::function<void()>>> later;
    void runLater()
    {
        auto work = std::move(later);
        later.clear();
        for (auto& [ms, fn] : work)
            fn();
    }

    // The history in `folder`.
    std::unique_ptr<ClipboardHistory> make(const QString& folder);
};

// A fixture home with the setting on, and the history over fakes in its folder.
struct ClipHome : ::testing::Test {
    Fixture fx;
    CleanPreferences prefs;
    ClipWorld world;
    QString dir = fx.inHome("Library/Application Support/QueldaToolkit/Clipboard");
    std::unique_ptr<ClipboardHistory> history;

    ClipHome() { Defaults::standard().set(ClipboardHistory::settingKey, true); }
    void start()
    {
        history = world.make(dir);
        history->sync();
    }
    // Another application copies, and the next tick notices.
    void copy(QMimeData* data)
    {
        world.pasteboard.copy(data);
        history->poll();
        // An image is encoded on a worker and recorded when it is done.
        settle();
    }
};

// Contents as another application would put them on the pasteboard.
namespace ClipData {
QMimeData* text(const QString& text);
QMimeData* files(const QStringList& paths);
// A 2×2 picture with four colours, so a PNG round trip is checkable.
QImage tinyImage();
QMimeData* image(const QImage& image = tinyImage());
} // namespace ClipData

// An entry with the given fields and a fixed date.
ClipItem clip(ClipItem::Kind kind, std::optional<QString> text, bool pinned = false,
              std::optional<QString> imageFile = std::nullopt);

// `count` text entries, newest first, all pinned or none.
QList<ClipItem> clips(int count, bool pinned);
