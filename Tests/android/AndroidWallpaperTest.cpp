/*
 * Checks how a picture is sent to the phone and offered there as wallpaper, by comparing the full
 * list of adb commands, the pauses between them and the final message with what each case expects.
 * Sending holds the fake phone and builds the exact command lines, which serve both as keys for
 * scripted answers and as the expected calls. Answers have to be set before send(); a command
 * without one gets the empty fallback answer.
 */
#include "AndroidTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = AndroidManager::Message;

const QString uriBase = QStringLiteral("content://media/external/images/media/");
// The class name contains "$Set", which a shell would expand as a variable. That is why start()
// expects it in single quotes.
const QString good = QStringLiteral("com.google.android.apps.wallpaper/com.android.wallpaper.picker.CropActivity$Set");
// Expected both when the wallpaper screen opens and when the chooser does, since the user has to
// pick in either case.
const Message askedToChoose{true, "请看手机：在弹出的界面里选择设为主屏幕、锁屏或两者"};
// Still a success: the picture reached the phone and only its row in the media index is missing.
const Message inPictures{true, "图片已发到手机“图片/Quelda”文件夹，请在手机相册里打开它设为壁纸"};
const Message notOpened{false, "手机上打不开设壁纸界面，图片已在“图片/Quelda”里，请在相册里手动设置"};

// A phone and a picture to send it, with the commands the sending may run.
struct Sending {
    AndroidWorld w;
    QString image;
    QString name;
    QString remote;

    // The file name is built from the world's own clock in seconds, so the test can predict it
    // exactly. The source ends in ".PNG" and the expected name in ".png", so the extension must be
    // lowered on the way.
    Sending()
    {
        w.readyPhone();
        w.adb.fallback({});
        image = Fixture::write(w.fixture.inHome("Pictures/beach.PNG"), "png");
        name = QStringLiteral("quelda-%1.png").arg(w.now.toSecsSinceEpoch());
        remote = "/sdcard/Pictures/Quelda/" + name;
    }

    // The whole command is one argument, so the quotes inside it are meant for the phone's shell
    // and have to match to the character.
    static QStringList shell(const QString& command) { return AndroidWorld::onPhone({"shell", command}); }
    QStringList mkdir() const { return shell("mkdir -p /sdcard/Pictures/Quelda"); }
    QStringList push() const { return AndroidWorld::onPhone({"push", image, remote}); }
    QStringList scan() const
    {
        return shell("am broadcast -a android.intent.action.MEDIA_SCANNER_SCAN_FILE -d file://" + remote);
    }
    // Two layers of quoting: the double quotes keep the condition together for the shell, the
    // single ones mark the name as text within the condition.
    QStringList query() const
    {
        return shell(
            "content query --uri content://media/external/images/media --projection _id --where \"_display_name='"
            + name + "'\"");
    }
    static QStringList activities(const QString& id)
    {
        return shell("cmd package query-activities --brief -a android.service.wallpaper.CROP_AND_SET_WALLPAPER -d "
                     + uriBase + id + " -t image/png");
    }
    static QStringList start(const QString& id)
    {
        return shell("am start -W -a android.service.wallpaper.CROP_AND_SET_WALLPAPER -n '" + good + "' -d " + uriBase
                     + id + " -t image/png --grant-read-uri-permission");
    }
    // Names no component, unlike start(), and so leaves it to Android which application handles
    // the picture.
    static QStringList attach(const QString& id)
    {
        return shell("am start -a android.intent.action.ATTACH_DATA -d " + uriBase + id
                     + " -t image/png --grant-read-uri-permission");
    }

    // The media index answers with the row after `empty` answers without it.
    void foundAfter(int empty, const QByteArray& rows = "Row: 0 _id=57\n")
    {
        // foundAfter(3) gives three answers without a row and then the row, so the fourth query is
        // the one that succeeds.
        QList<FakeAdb::Answer> answers(empty, FakeAdb::Answer{"No result found.\n"});
        answers.append(FakeAdb::Answer{rows});
        w.adb.sequence(query(), answers);
    }

    QList<QStringList> setUp() const { return {mkdir(), push(), scan()}; }
    QList<QStringList> queries(int n) const { return QList<QStringList>(n, query()); }

    void send()
    {
        w.manager->sendWallpaper(image);
        // Busy must be set before sendWallpaper() returns, while the work itself goes on later;
        // after settling it has to be cleared however the sending ended.
        EXPECT_EQ(w.manager->busy(), "正在发送壁纸到手机…");
        AndroidWorld::settle();
        AndroidWorld::settle();
        EXPECT_EQ(w.manager->busy(), std::nullopt);
    }
};

} // namespace

TEST(AndroidWallpaper, ExtensionAndType)
{
    // The extension is lowered, and a missing one or one with a character such as "$" or a space
    // becomes jpg. The type is then taken from the extension: gif keeps its extension but is
    // announced as image/jpeg.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"/p/X.PNG", "png", "image/png"},    {"/p/noext", "jpg", "image/jpeg"}, {"/p/a.jpeg", "jpeg", "image/jpeg"},
        {"/p/a.j$g", "jpg", "image/jpeg"},   {"/p/a.b c", "jpg", "image/jpeg"}, {"/p/a.HEIC", "heic", "image/heic"},
        {"/p/a.webp", "webp", "image/webp"}, {"/p/a.gif", "gif", "image/jpeg"},
    };
    for (const auto& [path, extension, type] : cases) {
        EXPECT_EQ(AndroidManager::wallpaperExtension(path), extension) << path.toStdString();
        EXPECT_EQ(AndroidManager::imageType(extension), type) << path.toStdString();
    }
}

// The commands of each way a sending can go, and what the user is told.
TEST(AndroidWallpaper, Runs)
{
    // The answers and the expected commands are functions because both depend on the Sending,
    // which is made anew for each case.
    struct Case {
        const char* name;
        std::function<void(Sending&)> phone;
        std::function<QList<QStringList>(const Sending&)> commands;
        Message message;
    };
    const QList<Case> cases = {
        {"the push fails",
         [](Sending& s) {
             // A failed push ends the sending: no scan and no query follow. The message carries
             // the error text without its line break.
             s.w.adb.answer(s.push(), {{}, "adb: error: cannot stat 'beach.PNG': Permission denied\n", 1});
         },
         [](const Sending& s) {
             return QList<QStringList>{s.mkdir(), s.push()};
         },
         {false, "发送失败：adb: error: cannot stat 'beach.PNG': Permission denied"}},
        {"found on the fourth query, the wallpaper screen opens",
         [](Sending& s) {
             s.foundAfter(3);
             // The blanks in front and the tab and carriage return behind must be trimmed, since
             // the next command is expected with the bare name.
             s.w.adb.answer(Sending::activities("57"), {"  " + good.toUtf8() + "\t\r\n"});
             s.w.adb.answer(
                 Sending::start("57"),
                 {"Starting: Intent { act=android.service.wallpaper.CROP_AND_SET_WALLPAPER }\nStatus: ok\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(4) + QList<QStringList>{Sending::activities("57"), Sending::start("57")};
         },
         askedToChoose},
        {"two rows: the last one",
         [](Sending& s) {
             s.foundAfter(0, "Row: 0 _id=57\nRow: 1 _id=58\n");
             // No answer is set for the start command, so it gets the empty one, which counts as
             // opened.
             s.w.adb.answer(Sending::activities("58"), {good.toUtf8() + "\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(1) + QList<QStringList>{Sending::activities("58"), Sending::start("58")};
         },
         askedToChoose},
        {"never in the media index", [](Sending&) {}, [](const Sending& s) { return s.setUp() + s.queries(10); },
         inPictures},
        {"the only activity line holds a space",
         [](Sending& s) {
             // Both lines contain a space, so neither is taken as an activity and the chooser is
             // tried without a start command.
             s.foundAfter(0);
             s.w.adb.answer(Sending::activities("57"), {"No activity found\ncom.x/.Crop Activity\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(1) + QList<QStringList>{Sending::activities("57"), Sending::attach("57")};
         },
         askedToChoose},
        {"an activity line that would run a command",
         [](Sending& s) {
             s.foundAfter(0);
             // The first line has no space but holds a ";", so it must never reach the phone's
             // shell. The good line after it is not tried either; the sending goes straight to the
             // chooser.
             s.w.adb.answer(Sending::activities("57"), {"com.x/.Crop;reboot\n" + good.toUtf8() + "\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(1) + QList<QStringList>{Sending::activities("57"), Sending::attach("57")};
         },
         askedToChoose},
        {"the wallpaper screen fails, the chooser opens",
         [](Sending& s) {
             s.foundAfter(0);
             s.w.adb.answer(Sending::activities("57"), {good.toUtf8() + "\n"});
             // Only output is given here, no failing status, so the error has to be recognised
             // from its text.
             s.w.adb.answer(Sending::start("57"), {"Error: Activity not started, unable to resolve Intent\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(1)
                 + QList<QStringList>{Sending::activities("57"), Sending::start("57"), Sending::attach("57")};
         },
         askedToChoose},
        {"neither opens",
         [](Sending& s) {
             s.foundAfter(0);
             s.w.adb.answer(Sending::attach("57"), {"Error: Activity not started\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(1) + QList<QStringList>{Sending::activities("57"), Sending::attach("57")};
         },
         notOpened},
        {"the longest way: sixteen commands",
         [](Sending& s) {
             // Three commands to set up, ten queries and three attempts to open make the sixteen.
             s.foundAfter(9);
             s.w.adb.answer(Sending::activities("57"), {good.toUtf8() + "\n"});
             s.w.adb.answer(Sending::start("57"), {"Error: Activity not started\n"});
         },
         [](const Sending& s) {
             return s.setUp() + s.queries(10)
                 + QList<QStringList>{Sending::activities("57"), Sending::start("57"), Sending::attach("57")};
         },
         askedToChoose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sending s;
        c.phone(s);
        s.send();
        const QList<QStringList> expected = c.commands(s);
        // Compares the whole list, so an extra, missing or reordered command fails the case.
        EXPECT_EQ(s.w.adb.calls(), expected);
        EXPECT_LE(expected.size(), 16);
        EXPECT_EQ(s.w.manager->message(), c.message);
        // Half a second before each query.
        const auto queries = std::count(expected.cbegin(), expected.cend(), s.query());
        // With the longest way this is ten pauses of 500 ms, with the failed push none. Comparing
        // the full list also rules out pauses anywhere else.
        EXPECT_EQ(s.w.slept(), std::vector<std::chrono::milliseconds>(size_t(queries), 500ms));
    }
}

TEST(AndroidWallpaper, NeedsASelectedPhone)
{
    AndroidWorld w;
    // The tool is set, so the missing selection is the only reason left for nothing to run.
    w.manager->setAdb(w.adbPath());
    w.manager->sendWallpaper(Fixture::write(w.fixture.inHome("a.jpg"), "jpg"));
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_TRUE(w.adb.calls().isEmpty());
}
