/*
 * Runs the clipboard history over a fake pasteboard, workspace and hot keys, with its real files
 * in a folder of the fixture home. A copy goes onto the pasteboard, poll() notices it, a worker
 * may have to read or encode it, and the list is then saved in the background. Tests therefore
 * settle() before they read the list and flush() before they read the file. Where the waiting
 * itself is tested, they call the pasteboard and poll() directly and not copy(), which settles at
 * once.
 */
#include "ClipboardHistory.h"
#include "CleanPreferences.h"
#include "ClipFixtures.h"
#include "ClipboardView.h"
#include "FileSystemFaults.h"
#include "Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Copies are made in a text editor.
struct Recording : ClipHome {
    // Set before the history starts, so a copy is recorded with this source unless the test
    // switches applications.
    void SetUp() override
    {
        world.workspace.front = Workspace::App{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("文本编辑器")};
    }
    // What the saves so far wrote.
    QList<ClipItem> onDisk() const
    {
        // Saves run in the background; without the flush this could read an earlier list.
        history->flush();
        QFile f(dir + "/history.json");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A missing or unreadable file gives an empty list, so a comparison with a filled one
        // fails and does not stop the test.
        return ClipItem::decode(f.readAll()).value_or(QList<ClipItem>());
    }
    // Goes before start(), because the file is read when recording begins and not again
    // afterwards.
    void writeHistory(const QList<ClipItem>& items) const
    {
        Fixture::write(dir + "/history.json", ClipItem::encode(items));
    }
    QStringList pngs() const { return QDir(dir).entryList({"*.png"}, QDir::Files); }
};

// If the file is missing the zeroed struct gives mode 0, which matches none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

// Repeats are matched on kind and contents together. The entry keeps its identity and pin, while
// its date and source become those of the latest copy.
TEST_F(Recording, ARepeatedCopyMovesItsEntryUpKeepingIdAndPin)
{
    start();
    copy(ClipData::text("a"));
    copy(ClipData::text("b"));
    history->togglePin(history->items()[1]);
    // Taken after the pin was set. The older "a" is at index 1 because "b" was copied after it.
    const ClipItem first = history->items()[1];
    world.now = world.now.addSecs(60);
    world.workspace.front = Workspace::App{QStringLiteral("org.kde.konsole"), QStringLiteral("Konsole")};
    copy(ClipData::text("a"));

    ASSERT_EQ(history->items().size(), 2);
    const ClipItem& top = history->items()[0];
    EXPECT_EQ(top.id, first.id);
    EXPECT_TRUE(top.pinned);
    EXPECT_EQ(top.date, world.now);
    EXPECT_EQ(top.source, QStringLiteral("Konsole"));
    EXPECT_EQ(onDisk(), history->items());

    // A path copied as a file and as text are two entries; two copies of one image
    // are two entries with two files.
    copy(ClipData::files({fx.inHome("note.txt")}));
    copy(ClipData::text(fx.inHome("note.txt")));
    copy(ClipData::image());
    copy(ClipData::image());
    // The two texts from before, the path as file and as text, and two pictures: pictures are not
    // compared with each other.
    EXPECT_EQ(history->items().size(), 6);
    EXPECT_EQ(pngs().size(), 2);
}

// When a copy offers several forms, files win over text and text over a picture. Empty text does
// not count as text, but spaces do. A path containing a line feed cannot be kept, since paths are
// stored one per line; if no other path is left, the text is used.
TEST_F(Recording, EachCopyBecomesTheKindItsContentsSay)
{
    start();
    const QString file = fx.inHome("Documents/report.pdf");
    const QString lineFeed = fx.inHome("bad\nname");
    const auto with = [](QMimeData* data, auto add) {
        add(data);
        return data;
    };
    const struct {
        const char* name;
        QMimeData* data;
        std::optional<ClipItem::Kind> kind;
        std::optional<QString> text;
    } cases[] = {
        {"file and image", with(ClipData::files({file}), [](QMimeData* d) { d->setImageData(ClipData::tinyImage()); }),
         ClipItem::Kind::files, file},
        {"text and image", with(ClipData::text("hi"), [](QMimeData* d) { d->setImageData(ClipData::tinyImage()); }),
         ClipItem::Kind::text, QStringLiteral("hi")},
        {"empty text and image", with(ClipData::text(""), [](QMimeData* d) { d->setImageData(ClipData::tinyImage()); }),
         ClipItem::Kind::image, std::nullopt},
        {"spaces only", ClipData::text("   "), ClipItem::Kind::text, QStringLiteral("   ")},
        {"two files in order", ClipData::files({file, fx.inHome("a.txt")}), ClipItem::Kind::files,
         file + "\n" + fx.inHome("a.txt")},
        {"a path with a line feed falls through to text",
         with(ClipData::files({lineFeed}), [](QMimeData* d) { d->setText("the name"); }), ClipItem::Kind::text,
         QStringLiteral("the name")},
        {"only the clean path of two", ClipData::files({lineFeed, fx.inHome("c.txt")}), ClipItem::Kind::files,
         fx.inHome("c.txt")},
        {"web address only", with(new QMimeData, [](QMimeData* d) { d->setUrls({QUrl("https://example.org/")}); }),
         std::nullopt, std::nullopt},
        {"unknown format", with(new QMimeData, [](QMimeData* d) { d->setData("application/x-thing", "1"); }),
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const qsizetype before = history->items().size();
        copy(c.data);
        // A copy with nothing usable must leave the list as it was, without even an empty entry.
        if (!c.kind) {
            EXPECT_EQ(history->items().size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(history->items().size(), before + 1) << c.name;
        const ClipItem& top = history->items().front();
        EXPECT_EQ(top.kind, *c.kind) << c.name;
        EXPECT_EQ(top.text, c.text) << c.name;
        EXPECT_EQ(top.imageFile.has_value(), *c.kind == ClipItem::Kind::image) << c.name;
        EXPECT_EQ(top.source, QStringLiteral("文本编辑器")) << c.name;
        EXPECT_FALSE(top.pinned) << c.name;
    }
    // Newest first, so the third case recorded is the third from the end.
    const ClipItem image = history->items()[history->items().size() - 3];
    ASSERT_EQ(image.kind, ClipItem::Kind::image);
    // Read back from the PNG and compared pixel by pixel, which the four distinct colours make
    // worthwhile.
    EXPECT_EQ(QImage(history->imagePath(image)), ClipData::tinyImage().convertToFormat(QImage::Format_ARGB32));
}

// Two independent signs keep a copy out: a mark on the contents, or a password manager in front.
// Each is tried with the other absent.
TEST_F(Recording, PasswordsAreNeverRecordedNowOrLater)
{
    start();
    const auto hinted = [](const QByteArray& hint) {
        QMimeData* d = ClipData::text("hunter2");
        d->setData("x-kde-passwordManagerHint", hint);
        return d;
    };
    const auto marked = [](const char* type) {
        QMimeData* d = ClipData::text("hunter2");
        // The value is empty: the presence of the type is enough. The hint above differs, as its
        // value decides.
        d->setData(type, "");
        return d;
    };
    copy(marked("org.nspasteboard.ConcealedType"));
    copy(marked("org.nspasteboard.TransientType"));
    copy(marked("org.nspasteboard.AutoGeneratedType"));
    copy(hinted("secret"));
    for (const char* manager : {"com.bitwarden.desktop", "1Password", "org.gnome.seahorse.Application"}) {
        world.workspace.front = Workspace::App{QString::fromLatin1(manager), QStringLiteral("密码")};
        copy(ClipData::text("hunter2"));
    }
    // One more tick, to show that a skipped copy is consumed and not taken up later.
    history->poll();
    EXPECT_TRUE(history->items().isEmpty());

    // A hint that says something else is an ordinary copy.
    world.workspace.front.reset();
    // The same text is recorded now, so it was the mark or the application that kept it out
    // before, not the words.
    copy(hinted("other"));
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_FALSE(history->items()[0].source) << "nothing in front, no source";
}

TEST_F(Recording, TheApplicationInFrontWhenTheCopyHappenedDecides)
{
    start();
    const Workspace::App manager{QStringLiteral("bitwarden"), QStringLiteral("Bitwarden")};
    const Workspace::App editor = *world.workspace.front;

    world.workspace.front = manager;
    // Copied and polled separately, to switch applications in between. Going by the application at
    // the tick would record the password here and lose the notes below.
    world.pasteboard.copy(ClipData::text("hunter2"));
    world.workspace.front = editor; // switched away before the tick
    history->poll();
    EXPECT_TRUE(history->items().isEmpty());

    world.pasteboard.copy(ClipData::text("notes"));
    world.workspace.front = manager;
    history->poll();
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items()[0].source, QStringLiteral("文本编辑器"));
}

// The file has 199 texts, a picture and a pinned text: 201 entries. A new copy makes 202, two
// above the limit.
TEST_F(Recording, TheOldestUnpinnedEntryAndItsPictureGoPastTwoHundred)
{
    QList<ClipItem> items = clips(199, false);
    items.append(
        clip(ClipItem::Kind::image, std::nullopt, false, QStringLiteral("ABCDEF01-2345-4678-89AB-CDEF01234567.png")));
    items.append(clip(ClipItem::Kind::text, QStringLiteral("oldest pinned"), true));
    writeHistory(items);
    Fixture::write(dir + "/ABCDEF01-2345-4678-89AB-CDEF01234567.png", "png");
    start();
    ASSERT_EQ(history->items().size(), 201) << "a file longer than the limit is read whole";
    copy(ClipData::text("new"));
    // Two unpinned entries had to go: the image (oldest unpinned) and the next one.
    EXPECT_EQ(history->items().size(), ClipboardHistory::limit);
    EXPECT_EQ(history->items().back().text, QStringLiteral("oldest pinned"));
    // The texts ran down to "entry 1", which went together with the picture, so "entry 2" is now
    // the oldest unpinned one.
    EXPECT_EQ(history->items()[history->items().size() - 2].text, QStringLiteral("entry 2"));
    EXPECT_TRUE(pngs().isEmpty());
    EXPECT_EQ(onDisk().size(), ClipboardHistory::limit);
}

// With 201 pinned entries and one new copy, the new one is the only candidate for removal and goes
// at once. The limit gives way to pins.
TEST_F(Recording, TwoHundredAndOnePinnedEntriesAllStay)
{
    writeHistory(clips(201, true));
    start();
    const QList<ClipItem> pinned = history->items();
    // Past the limit only unpinned entries go, so a new copy does not stay.
    copy(ClipData::text("new"));
    EXPECT_EQ(history->items(), pinned);
    EXPECT_EQ(onDisk(), pinned);
}

TEST_F(Recording, TheSettingStartsAndStopsRecordingAndTheHotKey)
{
    writeHistory(clips(3, false));
    Defaults::standard().set(ClipboardHistory::settingKey, false);
    // Made by hand and not through start(), so the spy is connected before the first sync() and
    // the setting can be off at that moment.
    history = world.make(dir);
    QSignalSpy pressed(history.get(), &ClipboardHistory::hotKeyPressed);
    history->sync();
    EXPECT_TRUE(history->items().isEmpty()) << "off at launch: the file is not read";
    EXPECT_FALSE(history->recording());
    EXPECT_FALSE(world.keys.press(9, EventHotKeys::command | EventHotKeys::shift));

    // Put there while recording is off. Starting takes the present contents as already seen, so
    // the poll further down must not add them.
    world.pasteboard.copy(ClipData::text("made while off"));
    Defaults::standard().set(ClipboardHistory::settingKey, true);
    history->sync();
    EXPECT_EQ(history->items().size(), 3);
    EXPECT_TRUE(history->recording());
    EXPECT_TRUE(world.keys.press(9, EventHotKeys::command | EventHotKeys::shift));
    EXPECT_EQ(pressed.count(), 1);
    history->poll();
    EXPECT_EQ(history->items().size(), 3) << "what was on the pasteboard at start is never recorded";

    Defaults::standard().set(ClipboardHistory::settingKey, false);
    history->sync();
    EXPECT_FALSE(history->recording());
    EXPECT_TRUE(world.keys.live().empty());
    EXPECT_EQ(history->items().size(), 3) << "stopping keeps the list";

    // One entry on disk against three in memory: reading the file again would replace the newer
    // list.
    writeHistory(clips(1, false));
    Defaults::standard().set(ClipboardHistory::settingKey, true);
    history->sync();
    EXPECT_EQ(history->items().size(), 3) << "a list in memory is not reloaded";
    // Turning the setting on again holds the key once, not twice.
    EXPECT_EQ(world.keys.live().size(), 1u);
}

// Recording does not depend on the hot key. A sync() with the setting unchanged still tries for a
// key it does not hold, so calling it again is useful and not a repeat.
TEST_F(Recording, ARefusedHotKeyIsTriedAgainAtTheNextSync)
{
    world.keys.taken = {{9, EventHotKeys::command | EventHotKeys::shift}};
    start();
    EXPECT_TRUE(history->recording());
    EXPECT_FALSE(history->holdsHotKey());
    world.keys.taken.clear();
    history->sync();
    EXPECT_TRUE(history->holdsHotKey());
}

TEST_F(Recording, UsingAnEntryPutsItBackWithoutRecordingIt)
{
    start();
    copy(ClipData::files({fx.inHome("a.txt"), fx.inHome("b.txt")}));
    copy(ClipData::text("second"));
    const QList<ClipItem> before = history->items();

    // The older entry, the two files. They go out both as URLs and in the file manager's own
    // format: the word copy, then one encoded URL a line.
    history->use(before[1], false);
    EXPECT_EQ(world.pasteboard.filePaths(), (QStringList{fx.inHome("a.txt"), fx.inHome("b.txt")}));
    EXPECT_EQ(world.pasteboard.current()->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(fx.inHome("a.txt")).toEncoded() + "\n"
                  + QUrl::fromLocalFile(fx.inHome("b.txt")).toEncoded());
    history->use(before[0], false);
    EXPECT_EQ(world.pasteboard.string(), QStringLiteral("second"));
    // The history's own write also changes the pasteboard. Were it recorded as a new copy, the
    // used entry would move to the top.
    history->poll();
    EXPECT_EQ(history->items(), before) << "not moved, not recorded again";
    EXPECT_TRUE(world.later.empty()) << "copy only";
}

// The paste is checked when the delay ends, not when the entry is chosen. Picked window 7 with 9
// active by then means no paste; a target of 0 means there is no window to compare, so the paste
// goes wherever the focus is.
TEST_F(Recording, PasteGoesOutLaterOnlyIntoTheWindowThatWasPicked)
{
    start();
    copy(ClipData::text("x"));
    const ClipItem item = history->items()[0];
    const struct {
        const char* name;
        bool trusted;
        quint64 target;
        quint64 activeAtPaste;
        bool pasted;
    } cases[] = {
        {"picked window still active", true, 7, 7, true},
        {"another window became active", true, 7, 9, false},
        {"no remembered window", true, 0, 9, true},
        {"not allowed to type", false, 7, 7, false},
    };
    for (const auto& c : cases) {
        world.workspace.trust = c.trusted;
        world.workspace.pastes.clear();
        history->use(item, true, c.target);
        EXPECT_TRUE(world.workspace.pastes.empty()) << c.name << ": nothing before the delay";
        // A case that is refused early may queue nothing, and the loop then has nothing to check.
        for (const auto& [ms, fn] : world.later)
            EXPECT_EQ(ms, 150) << c.name;
        // Changed between the choice and the paste, which is the moment the target guards.
        world.workspace.active = c.activeAtPaste;
        world.runLater();
        EXPECT_EQ(world.workspace.pastes.size(), c.pasted ? 1u : 0u) << c.name;
    }
}

TEST_F(Recording, AnImageWithoutItsFileLeavesThePasteboardEmptyButStillPastes)
{
    start();
    copy(ClipData::image());
    const ClipItem image = history->items()[0];
    ASSERT_TRUE(QFile::remove(history->imagePath(image)));
    world.pasteboard.copy(ClipData::text("something else"));
    history->use(image, true);
    // The earlier text is cleared although there is no picture to put in its place; otherwise the
    // paste below would insert something the user did not pick.
    EXPECT_TRUE(world.pasteboard.types().isEmpty());
    world.runLater();
    EXPECT_EQ(world.workspace.pastes.size(), 1u);
}

// An entry is matched by its full value and not by its id alone, so a page acting on an outdated
// copy changes nothing.
TEST_F(Recording, AStaleEntryValueTogglesNothingAndSavesNothing)
{
    start();
    copy(ClipData::text("a"));
    const ClipItem stale = history->items()[0];
    world.now = world.now.addSecs(5);
    copy(ClipData::text("a")); // same id, new date
    history->flush();
    // With the file gone, any save would bring it back, which makes an unwanted one visible.
    ASSERT_TRUE(QFile::remove(dir + "/history.json"));
    history->togglePin(stale);
    EXPECT_FALSE(history->items()[0].pinned);
    history->flush();
    EXPECT_FALSE(QFile::exists(dir + "/history.json"));
}

TEST_F(Recording, ClearKeepsPinnedEntriesAndDeleteTakesThePicture)
{
    start();
    copy(ClipData::image());
    copy(ClipData::text("keep"));
    copy(ClipData::image());
    // The list is picture, "keep", picture, so index 1 pins the text. Removing index 0 then leaves
    // the pinned text and the older picture.
    history->togglePin(history->items()[1]);
    ASSERT_EQ(pngs().size(), 2);

    history->remove(history->items()[0]);
    EXPECT_EQ(pngs().size(), 1);
    EXPECT_EQ(onDisk().size(), 2);

    history->clear();
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items()[0].text, QStringLiteral("keep"));
    EXPECT_TRUE(pngs().isEmpty());
    history->flush();
    // Deleted first, so that only a real write by the second clear() can make the comparison below
    // hold.
    ASSERT_TRUE(QFile::remove(dir + "/history.json"));
    history->clear();
    EXPECT_EQ(onDisk(), history->items()) << "rewritten even when nothing was removed";
}

TEST_F(Recording, TheHistoryIsPrivateAndAReadableFileIsNeverLost)
{
    // Valid JSON with an unknown kind, so the list is refused although the file can be parsed. Its
    // bytes are kept for a person to recover.
    const QByteArray damaged =
        R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"video","pinned":false}])";
    Fixture::write(dir + "/history.json", damaged);
    Fixture::write(fx.inHome("victim"), "precious");
    start();
    EXPECT_TRUE(history->items().isEmpty());
    copy(ClipData::image());

    // The copy caused a save, which had to move the refused file aside before writing the new one.
    EXPECT_EQ(onDisk().size(), 1);
    QFile aside(dir + "/history.json.rejected");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(modeOf(dir + "/history.json"), 0600u);
    EXPECT_EQ(modeOf(history->imagePath(history->items()[0])), 0600u);

    // A crafted name never reaches outside the folder.
    ClipItem crafted = clip(ClipItem::Kind::image, std::nullopt);
    crafted.imageFile = QStringLiteral("../../../victim");
    history->removeFile(crafted);
    EXPECT_TRUE(history->imagePath(crafted).isEmpty());
    EXPECT_TRUE(QFile::exists(fx.inHome("victim")));
}

TEST_F(Recording, ACraftedImageNameInTheFileIsNeitherLoadedNorDeleted)
{
    Fixture::write(dir + "/victim", "precious");
    // This path leads out of the folder and back in, straight to the file written above. The name
    // is dropped when the entry is read, so clear() has no picture to delete.
    const QByteArray crafted = R"([{"id":"5C0FFEE0-1111-4222-8333-944445555666","date":1,"kind":"image",)"
                               R"("imageFile":"../Clipboard/victim","pinned":false}])";
    Fixture::write(dir + "/history.json", crafted);
    start();
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_FALSE(history->items()[0].imageFile);
    history->clear();
    EXPECT_TRUE(QFile::exists(dir + "/victim"));
}

TEST_F(Recording, BigCopiesAreCutOrLeftOutAndTheFileStaysBounded)
{
    start();
    // A text keeps its first MiB, cut at a character boundary, and says so.
    const QString long2 = QString(ClipItem::maxTextBytes - 1, u'a') + QStringLiteral("中文");
    copy(ClipData::text(long2));
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_TRUE(history->items()[0].cut);
    // The text is one byte short of the limit when the first Chinese character comes, and that
    // needs three. Half a character is not kept, so the result ends one byte below the limit.
    EXPECT_EQ(history->items()[0].text, QString(ClipItem::maxTextBytes - 1, u'a'));
    // Exactly one MiB is kept whole.
    const QString exact = QString(ClipItem::maxTextBytes - 3, u'b') + QStringLiteral("中");
    copy(ClipData::text(exact));
    EXPECT_FALSE(history->items()[0].cut);
    // Here the three bytes fill the limit exactly: nothing is lost and nothing is marked.
    EXPECT_EQ(history->items()[0].text, exact);
    EXPECT_EQ(onDisk(), history->items());

    // An image larger than 16 MiB as PNG is not kept, and the copy is consumed.
    QImage noise(2600, 2600, QImage::Format_ARGB32);
    quint32 state = 1;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            // Noise hardly compresses: 2600 × 2600 pixels of 4 bytes are about 25.8 MiB, and the
            // PNG stays above the limit. The arithmetic wraps at 32 bits and starts from a fixed
            // value, so each run makes the same picture.
            state = state * 1664525u + 1013904223u;
            line[x] = state;
        }
    }
    copy(ClipData::image(noise));
    EXPECT_EQ(history->items().size(), 2);
    EXPECT_TRUE(pngs().isEmpty());
    // A refused picture is not tried again at the next tick.
    history->poll();
    EXPECT_EQ(history->items().size(), 2);

    // Many full texts: the oldest unpinned go so the file stays under 64 MiB;
    // a pinned one stays whatever its age.
    history->togglePin(history->items()[1]);
    // Copied one after another as fast as the history notices them, so the saves
    // between them fold into a few whole writes of the file, as a burst of copies
    // does in use (waiting for each 64 MiB write would make this the slowest test).
    for (int i = 0; i < 70; ++i) {
        // The number in front makes each text different, or the copies would fold into one entry.
        // It also pushes each past the limit, so each is cut to 1 MiB, and 70 of them cannot fit
        // in the file.
        world.pasteboard.copy(ClipData::text(QString::number(i) + QString(ClipItem::maxTextBytes, u'c')));
        history->poll();
    }
    history->flush();
    EXPECT_LT(QFileInfo(dir + "/history.json").size(), ClipboardHistory::maxFileBytes);
    // The lower bound, nine tenths of the limit, shows that no more entries go than the size
    // requires.
    EXPECT_GT(QFileInfo(dir + "/history.json").size(), ClipboardHistory::maxFileBytes * 9 / 10);
    EXPECT_TRUE(history->items().last().pinned);
    EXPECT_EQ(history->items().last().text, long2.left(ClipItem::maxTextBytes - 1));
    EXPECT_EQ(onDisk(), history->items());
}

// The main thread never encodes a picture: it is recorded once its PNG is written,
// and what was copied after it waits, so entries keep the order of the copies.
TEST_F(Recording, ImagesAreEncodedAwayFromTheMainThreadAndKeepTheirPlace)
{
    start();
    world.pasteboard.copy(ClipData::image());
    history->poll();
    // Still being encoded. The text copied next is ready at once but has to wait, or it would end
    // up below a picture copied before it.
    EXPECT_TRUE(history->items().isEmpty());
    world.pasteboard.copy(ClipData::text("after"));
    history->poll();
    EXPECT_TRUE(history->items().isEmpty());
    settle();
    ASSERT_EQ(history->items().size(), 2);
    EXPECT_EQ(history->items()[0].text, QStringLiteral("after"));
    EXPECT_EQ(history->items()[1].kind, ClipItem::Kind::image);
    EXPECT_EQ(pngs().size(), 1);
    EXPECT_EQ(onDisk(), history->items());

    // A picture turned off with the history while it was encoded is not kept.
    world.pasteboard.copy(ClipData::image(QImage(3, 3, QImage::Format_RGB32)));
    history->poll();
    Defaults::standard().set(ClipboardHistory::settingKey, false);
    history->sync();
    // The worker finishes after recording has stopped; its result is discarded and leaves no file
    // behind.
    settle();
    EXPECT_EQ(history->items().size(), 2);
    EXPECT_EQ(pngs().size(), 1);
}

// Only the owner's bytes are read on the main thread: a list of URLs becomes paths
// and a picture's file becomes pixels on a worker, and what was copied after them
// waits its turn. A list naming no file it can keep is recorded as its text.
TEST_F(Recording, ListsAndPicturesAreReadAwayFromTheMainThread)
{
    start();
    world.pasteboard.copy(ClipData::files({"/data/a b.txt", "/data/c"}));
    history->poll();
    EXPECT_TRUE(history->items().isEmpty());

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ClipData::tinyImage().save(&buffer, "PNG"));
    auto* picture = new QMimeData;
    // Raw PNG bytes and not an image object, so decoding them is work left for the worker.
    picture->setData("image/png", png);
    world.pasteboard.copy(picture);
    history->poll();
    world.pasteboard.copy(ClipData::text("after"));
    history->poll();
    EXPECT_TRUE(history->items().isEmpty());

    auto* broken = new QMimeData;
    // The %0A decodes to a line feed, which rules the path out. That is known only once the list
    // has been read, so the text has to be at hand by then.
    broken->setData("text/uri-list", "file:///data/line%0Afeed\r\n");
    broken->setText("file:///data/line%0Afeed");
    world.pasteboard.copy(broken);
    history->poll();
    settle();
    ASSERT_EQ(history->items().size(), 4);
    EXPECT_EQ(history->items()[0].kind, ClipItem::Kind::text);
    EXPECT_EQ(history->items()[0].text, "file:///data/line%0Afeed");
    EXPECT_EQ(history->items()[1].text, "after");
    ASSERT_EQ(history->items()[2].kind, ClipItem::Kind::image);
    EXPECT_EQ(QImage(history->imagePath(history->items()[2])).convertToFormat(QImage::Format_ARGB32),
              ClipData::tinyImage());
    EXPECT_EQ(history->items()[3].kind, ClipItem::Kind::files);
    EXPECT_EQ(history->items()[3].paths(), QStringList({"/data/a b.txt", "/data/c"}));
}

// A copied list of files keeps its first 10,000 paths, fewer when they pass 1 MiB,
// and says it was cut; the history around it stays.
TEST_F(Recording, AFileListKeepsItsFirstPathsAndIsMarkedCut)
{
    start();
    copy(ClipData::text("before"));
    QStringList many;
    for (int i = 0; i < ClipItem::maxPaths + 5; ++i)
        many << "/data/f" + QString::number(i);
    copy(ClipData::files(many));
    ASSERT_EQ(history->items().size(), 2);
    EXPECT_TRUE(history->items()[0].cut);
    // Five paths too many: the list is shortened from the end, not refused.
    EXPECT_EQ(history->items()[0].paths(), many.first(ClipItem::maxPaths));

    QStringList wide;
    for (int i = 0; i < 400; ++i)
        wide << "/" + QString(3998, u'中') + QChar(u'a' + i % 26);
    copy(ClipData::files(wide));
    // Each path is 11,996 bytes of UTF-8, a line feed between two.
    const qsizetype fit = (ClipItem::maxTextBytes + 1) / (1 + 3 * 3998 + 1 + 1);
    EXPECT_TRUE(history->items()[0].cut);
    EXPECT_EQ(history->items()[0].paths(), wide.first(fit));

    copy(ClipData::files({"/data/one", "/data/two"}));
    // The mark belongs to the entry, so a short list after two cut ones is not marked.
    EXPECT_FALSE(history->items()[0].cut);
    EXPECT_EQ(history->items().size(), 4);
    EXPECT_EQ(onDisk(), history->items());
}

TEST_F(Recording, ARejectedHistoryIsNeverDeleted)
{
    // Each start that finds a file it cannot read keeps it beside the new one.
    for (const QByteArray& damaged : {QByteArray("not json"), QByteArray("[1]")}) {
        // The second text is valid JSON, but its entry is a number, so both ways of being
        // unreadable are tried. It replaces the good file the first round saved.
        Fixture::write(dir + "/history.json", damaged);
        start();
        copy(ClipData::text(QString::fromLatin1(damaged)));
        // Dropped before the next round writes, so a late save cannot overwrite the new damaged
        // file.
        history.reset();
    }
    QFile first(dir + "/history.json.rejected");
    QFile second(dir + "/history.json.rejected-2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "not json");
    EXPECT_EQ(second.readAll(), "[1]");
}

TEST_F(Recording, ABurstOfSavesEndsWithTheLastListOnDisk)
{
    start();
    // Many copies in a row: the writes coalesce and the file ends as the list is.
    for (int i = 0; i < 50; ++i)
        copy(ClipData::text(QString::number(i)));
    EXPECT_EQ(onDisk(), history->items());
    // Dropping the history waits for what it handed over.
    copy(ClipData::text("last"));
    // Copied first, since the list goes away with the history.
    const QList<ClipItem> items = history->items();
    history.reset();
    QFile f(dir + "/history.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(ClipItem::decode(f.readAll()), items);
}

// On a full disk the history on disk stays as it was (pins included), a picture
// that cannot be kept is not recorded, and the page says the save failed until a
// save goes through again.
TEST_F(Recording, AFullDiskKeepsTheSavedHistoryAndThePageSaysSo)
{
    // Set up over the folder while there is still room; the saved history is written before the
    // disk is filled.
    FullDisk disk(dir);
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << disk.unavailable().toStdString();
    const QList<ClipItem> saved{clip(ClipItem::Kind::text, QStringLiteral("pinned"), true),
                                clip(ClipItem::Kind::text, QStringLiteral("older"))};
    writeHistory(saved);
    start();
    ASSERT_EQ(history->items(), saved);
    disk.fill();

    copy(ClipData::text(QStringLiteral("new")));
    history->togglePin(history->items()[0]);
    copy(ClipData::image());
    // The new text and the two saved entries. Text stays listed although it could not be written,
    // whereas a picture without its file would have nothing to show.
    EXPECT_EQ(history->items().size(), 3) << "the picture that could not be kept is not listed";
    EXPECT_EQ(onDisk(), saved);
    ASSERT_TRUE(waitFor([&] { return !history->saveError().isEmpty(); }));
    EXPECT_EQ(history->saveError(), "剪贴板历史没能保存：磁盘空间不足");
    EXPECT_TRUE(pngs().isEmpty());
    // Opened after the failure, so it has to pick up an error that is already there and not just
    // later changes.
    ClipboardView page(*history);
    EXPECT_EQ(page.saveErrorLine()->text(), history->saveError());
    EXPECT_FALSE(page.saveErrorLine()->isHidden());

    disk.release();
    copy(ClipData::text(QStringLiteral("room again")));
    // One successful save writes the whole list, so the text and the pin made while the disk was
    // full are now on disk too.
    EXPECT_EQ(onDisk(), history->items());
    ASSERT_TRUE(waitFor([&] { return history->saveError().isEmpty(); }));
    EXPECT_TRUE(page.saveErrorLine()->isHidden());
}

// Where the file system has no RENAME_NOREPLACE (an NTFS drive), a history that
// could not be read is still kept aside, and never over one kept before.
TEST_F(Recording, ARejectedHistoryIsKeptWithoutRenameFlags)
{
    const QString path = Fixture::write(dir + "/history.json", "first");
    Fixture::write(dir + "/history.json.rejected", "kept before");
    // Calls the step directly, with the rename flag made unavailable around it. A plain rename
    // would replace the file kept before, so the next free name has to be found another way.
    if (!withoutRenameFlags([&] { ClipboardSaver::keepAside(path); }))
        GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(Fixture::read(dir + "/history.json.rejected"), "kept before");
    EXPECT_EQ(Fixture::read(dir + "/history.json.rejected-2"), "first");
    // Moved and not copied: the original name is free for the new history.
    EXPECT_FALSE(QFile::exists(path));
}
