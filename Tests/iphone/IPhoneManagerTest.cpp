/*
 * Runs the iPhone manager against device folders on disk that play the part of attached phones,
 * and checks selection, device information, photo loading, thumbnails, import and deletion. A test
 * describes devices in the store, starts the manager, lets the world catch up with sync() or
 * settle(), and then compares lists, messages and files. Most answers arrive through the event
 * loop, so a check made before that wait concerns what a call does at once. Each world has its own
 * fixture home, where imports and backups land.
 */
#include "IPhoneWorld.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A browser that only counts how often it is started.
class CountingBackend : public CameraBackend {
public:
    int starts = 0;
    // Reports itself as running at once, which is what the manager can ask before it starts a
    // browser again.
    void start() override { ++starts, m_running = true; }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }

private:
    bool m_running = false;
};

} // namespace

// Each row: device folders that arrive one after another (folder: state), then
// what happens, then the list and the current device the page shows.
TEST(IPhoneManager, SelectionAndRemoval)
{
    // The action may be null, for rows that only look at the state after the arrivals.
    struct Row {
        const char* what;
        QList<std::pair<QString, QJsonObject>> arrive;
        std::function<void(IPhoneWorld&)> then;
        QStringList cameras;
        QString current;
    };
    const QList<Row> rows = {
        {"nothing attached", {}, nullptr, {}, ""},
        {"the first iPhone becomes current", {{"a", phone("iPhone 15")}}, nullptr, {"iPhone 15"}, "iPhone 15"},
        {"a second device is listed, not selected",
         {{"a", phone("iPhone 15")}, {"b", phone("iPad", "iPad")}},
         nullptr,
         {"iPhone 15", "iPad"},
         "iPhone 15"},
        {"cameras of other makers and unnamed non-Apple devices are never listed",
         {{"a", phone("Canon EOS", "Digital Camera")},
          {"b", QJsonObject{}},
          {"c", phone("iPod touch", "")},
          {"d", QJsonObject{{"kind", "iPhone"}}}},
         nullptr,
         {"iPod touch", "(none)"},
         "iPod touch"},
        {"a device that is not a camera is ignored",
         {{"a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"camera", false}}}},
         nullptr,
         {},
         ""},
        {"the same device reported again after a restart stays once",
         {{"a", phone("iPhone 15")}},
         [](IPhoneWorld& w) {
             // A restarted browser announces the device a second time; the list has to recognise
             // it and not grow.
             w.manager->stop();
             w.manager->start();
             w.sync();
         },
         {"iPhone 15"},
         "iPhone 15"},
        {"removing a device that is not current only shortens the list",
         {{"a", phone("iPhone 15")}, {"b", phone("iPad", "iPad")}, {"c", phone("iPhone 12")}},
         [](IPhoneWorld& w) {
             w.store.remove("b");
             w.sync();
         },
         {"iPhone 15", "iPhone 12"},
         "iPhone 15"},
        {"removing the current device selects the first remaining",
         {{"a", phone("iPhone 15")}, {"b", phone("iPad", "iPad")}, {"c", phone("iPhone 12")}},
         [](IPhoneWorld& w) {
             // The first iPhone is the current device here. Once it is gone the choice falls on
             // the first one left, the iPad, and not on the next iPhone.
             w.store.remove("a");
             w.sync();
         },
         {"iPad", "iPhone 12"},
         "iPad"},
        {"a folder described only after it was listed is found then",
         {{"a", QJsonObject{}}},
         [](IPhoneWorld& w) {
             // The folder was there before with an empty description and was passed over. A later
             // look must not treat it as already dealt with.
             w.store.setState("a", phone("iPhone 15"));
             w.sync();
         },
         {"iPhone 15"},
         "iPhone 15"},
        {"picking another device makes it current",
         {{"a", phone("iPhone 15")}, {"b", phone("iPad", "iPad")}},
         [](IPhoneWorld& w) {
             // Nothing changes on disk here, so it is enough to let the manager settle after the
             // choice.
             w.manager->select(w.named("iPad"));
             w.settle();
         },
         {"iPhone 15", "iPad"},
         "iPad"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IPhoneWorld w;
        w.manager->start();
        for (const auto& [folder, state] : row.arrive) {
            // Each device is synchronised before the next one is added. Added together they could
            // be found in a single look, and the order of arrival would not be certain.
            w.store.add(folder, state);
            w.sync();
        }
        if (row.then)
            row.then(w);
        EXPECT_EQ(w.cameraNames(), row.cameras);
        EXPECT_EQ(w.currentName(), row.current);
    }
}

// Nobody tells the store to look: its folders are watched. A person makes the
// folder and its photos first and describes the device after.
TEST(IPhoneManager, DeviceFoldersAreFollowedAsTheyComeAndGo)
{
    IPhoneWorld w;
    w.manager->start();
    w.settle();
    // Writing the photo creates the folder, so the store meets a folder without a description
    // first, and the next line supplies it.
    w.store.jpeg("a", "IMG_0001.JPG");
    w.store.setState("a", phone("iPhone 15"));
    // Waits for the name and the photo together, because the two need not arrive in the same step.
    ASSERT_TRUE(waitFor([&] { return w.currentName() == "iPhone 15" && w.manager->photos().size() == 1; }));
    w.store.jpeg("a", "IMG_0002.JPG");
    EXPECT_TRUE(waitFor([&] { return w.manager->photos().size() == 2; }));
    w.store.remove("a");
    EXPECT_TRUE(waitFor([&] { return w.manager->cameras().isEmpty() && !w.manager->current(); }));
}

TEST(IPhoneManager, RemovingTheLastDeviceEmptiesWhatBelongedToIt)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.jpeg("a", "IMG_0001.JPG");
    w.store.installInfoTool();
    w.store.info("a", "", "ProductVersion: 17.4\n");
    w.manager->start();
    w.sync();
    // Photos and figures must be there first; otherwise the empty lists at the end would prove
    // nothing.
    ASSERT_EQ(w.manager->photos().size(), 1);
    ASSERT_EQ(w.manager->info().value("ProductVersion"), "17.4");

    w.store.remove("a");
    w.sync();
    // Besides the device itself, its photos and its figures must go, or the page would show them
    // with no phone attached.
    EXPECT_EQ(w.manager->current(), nullptr);
    EXPECT_TRUE(w.manager->cameras().isEmpty());
    EXPECT_TRUE(w.manager->photos().isEmpty());
    EXPECT_TRUE(w.manager->info().isEmpty());
}

TEST(IPhoneManager, SelectingResetsPhotosThumbnailsAndRequests)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.jpeg("a", "IMG_0001.JPG");
    w.store.add("b", phone("iPhone 12"));
    w.store.jpeg("b", "IMG_0100.JPG");
    w.store.jpeg("b", "IMG_0101.JPG");
    w.manager->start();
    w.sync();
    ASSERT_EQ(w.currentName(), "iPhone 15");
    w.manager->thumbnail(w.manager->photos().first());
    w.settle();
    ASSERT_EQ(w.manager->thumbs().size(), 1);

    w.manager->select(w.named("iPhone 12"));
    // Checked before the event loop runs: select() itself drops the thumbnails, so no picture of
    // the former device is left under the new one.
    EXPECT_TRUE(w.manager->thumbs().isEmpty());
    w.settle();
    // The two photos of the second device, not the one of the first or all three together.
    EXPECT_EQ(w.manager->photos().size(), 2);
}

TEST(IPhoneManager, StartingTwiceStartsTheBrowserOnceButListsBackupsTwice)
{
    // Comes before the manager so that the backup folder lies in the fixture home.
    Fixture f;
    auto counting = std::make_unique<CountingBackend>();
    // Ownership moves into the services below. The plain pointer stays valid while the manager
    // lives and is used just to read the count.
    CountingBackend* browser = counting.get();
    IPhoneManager::Services services;
    services.backends.push_back(std::move(counting));
    IPhoneManager m(std::move(services));

    Fixture::write(IPhoneManager::backupDir() + "/first/Info.plist", QByteArray());
    m.start();
    IPhoneWorld::settle();
    ASSERT_EQ(m.backups().size(), 1);
    // Added between the two starts. Finding it afterwards shows that the second start listed the
    // folder again, although the browser was left running.
    Fixture::mkdir(IPhoneManager::backupDir() + "/second");
    m.start();
    IPhoneWorld::settle();
    EXPECT_EQ(browser->starts, 1);
    EXPECT_EQ(m.backups().size(), 2);
    EXPECT_TRUE(m.running());

    m.stop();
    EXPECT_FALSE(browser->running());
    // After a stop the browser is no longer running, so this start has to begin it again and the
    // count reaches two.
    m.start();
    EXPECT_EQ(browser->starts, 2);
    // Lets the last backup listing finish while the fixture still exists.
    IPhoneWorld::settle();
}

// The device stays current although its session cannot be opened. The reason given by the device
// is appended to the message, and loading has to end, or the page would show progress for good.
TEST(IPhoneManager, AFailedSessionSetsTheMessageAndStillReloads)
{
    IPhoneWorld w;
    w.store.add(
        "a",
        QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"fail", QJsonObject{{"session", "设备没有响应"}}}});
    w.store.jpeg("a", "IMG_0001.JPG");
    w.manager->start();
    w.sync();
    ASSERT_EQ(w.currentName(), "iPhone 15");
    ASSERT_TRUE(w.manager->message());
    EXPECT_FALSE(w.manager->message()->ok);
    EXPECT_EQ(w.manager->message()->text, "打不开 iPhone：设备没有响应");
    // The reload ran: the device, without a session, shows no photos and no progress.
    EXPECT_FALSE(w.manager->loading());
    EXPECT_TRUE(w.manager->photos().isEmpty());
}

TEST(IPhoneManager, RestrictionFollowsTheCurrentDeviceOnly)
{
    IPhoneWorld w;
    w.store.add("a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"restricted", true}});
    w.store.jpeg("a", "IMG_0001.JPG");
    w.store.add("b", phone("iPad", "iPad"));
    w.manager->start();
    w.sync();
    ASSERT_EQ(w.currentName(), "iPhone 15");
    // A restricted device is listed and can be current, but its photo on disk must not appear
    // until the restriction is lifted.
    EXPECT_TRUE(w.manager->restricted());
    EXPECT_TRUE(w.manager->photos().isEmpty());

    // Trusted at last: the photos are read.
    w.store.setState("a", phone("iPhone 15"));
    // The same device, now described without the restriction, gets its photos read without being
    // selected again.
    w.sync();
    EXPECT_FALSE(w.manager->restricted());
    EXPECT_EQ(w.manager->photos().size(), 1);

    // A device that is not on screen locking itself does not lock the page.
    w.manager->select(w.named("iPad"));
    w.settle();
    w.store.setState("a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"restricted", true}});
    // The iPad is current by now, so the iPhone's change reaches the manager but must leave the
    // page's flag alone.
    w.sync();
    EXPECT_FALSE(w.manager->restricted());
}

// ---- Device information ----

TEST(IPhoneManager, ParseKV)
{
    struct Row {
        QString text;
        QMap<QString, QString> map;
    };
    // A line is divided at its first colon followed by a space: "Key: a: b" keeps "a: b" as the
    // value, and "NoSpace:value" is dropped. Nothing is trimmed on either side, and a repeated key
    // keeps its last value. An error line parses like any other pair, so parsing alone cannot tell
    // a failed run.
    const QList<Row> rows = {
        {"", {}},
        {"DeviceName: Work\nProductVersion: 17.4\n", {{"DeviceName", "Work"}, {"ProductVersion", "17.4"}}},
        {"NoSpace:value\nKey: a: b\n", {{"Key", "a: b"}}},
        {"Key: first\nKey: second\n", {{"Key", "second"}}},
        {"BatteryIsCharging: true \n  Indented: x\nEmpty: \n",
         {{"BatteryIsCharging", "true "}, {"  Indented", "x"}, {"Empty", ""}}},
        {"ERROR: No device found!\n", {{"ERROR", "No device found!"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(IPhoneManager::parseKV(row.text), row.map);
    }
}

TEST(IPhoneManager, ToolIsFoundInOrderAndOnlyWhenExecutable)
{
    Fixture f;
    // With no tool in any of the places the result is empty rather than a path that cannot be run.
    EXPECT_EQ(IPhoneManager::ideviceinfo(), std::nullopt);
    Fixture::write(f.inRoot("/opt/homebrew/bin/ideviceinfo"), "not executable");
    f.fakeTool("/usr/bin/ideviceinfo", "exit 0");
    // The file written above exists but cannot be executed, so the search goes past it to the next
    // place.
    EXPECT_EQ(IPhoneManager::ideviceinfo(), f.inRoot("/usr/bin/ideviceinfo"));
    f.fakeTool("/usr/local/bin/ideviceinfo", "exit 0");
    // Both tools can be run now, and the one in /usr/local/bin comes first.
    EXPECT_EQ(IPhoneManager::ideviceinfo(), f.inRoot("/usr/local/bin/ideviceinfo"));
}

TEST(IPhoneManager, InfoMergesTheThreeRunsLaterWinning)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.installInfoTool();
    // The general run gives a capacity of 10 and a disk size of 1, figures that the more specific
    // runs below must replace. ProductVersion is given here alone and has to survive the merge.
    w.store.info("a", "", "ProductVersion: 17.4\nBatteryCurrentCapacity: 10\nTotalDiskCapacity: 1\n");
    w.store.info("a", "com.apple.mobile.battery", "BatteryCurrentCapacity: 80\nBatteryIsCharging: true\n");
    w.store.info("a", "com.apple.disk_usage", "TotalDiskCapacity: 128000000000\nAmountDataAvailable: 64000000000\n");
    w.manager->start();
    w.sync();
    const QMap<QString, QString> expected = {{"ProductVersion", "17.4"},
                                             {"BatteryCurrentCapacity", "80"},
                                             {"BatteryIsCharging", "true"},
                                             {"TotalDiskCapacity", "128000000000"},
                                             {"AmountDataAvailable", "64000000000"}};
    EXPECT_EQ(w.manager->info(), expected);
    // Each run names the device, so a second attached device cannot answer for it.
    EXPECT_EQ(w.store.infoRuns(),
              QStringList({"-u a", "-u a -q com.apple.mobile.battery", "-u a -q com.apple.disk_usage"}));
}

// Each run is judged by its own exit code. The general and the disk run fail with 255 and their
// text is thrown away, or "ERROR" would turn up as a figure; the battery run in between still
// counts.
TEST(IPhoneManager, AFailingRunSaysNothingAboutTheDevice)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.installInfoTool();
    w.store.info("a", "", "ERROR: No device found!\n", 255);
    w.store.info("a", "com.apple.mobile.battery", "BatteryCurrentCapacity: 80\n");
    w.store.info("a", "com.apple.disk_usage", "ERROR: No device found!\n", 255);
    w.manager->start();
    w.sync();
    EXPECT_EQ(w.manager->info(), (QMap<QString, QString>{{"BatteryCurrentCapacity", "80"}}));
}

// The script finds the device in its second argument, after -u. Answers for the first device take
// half a second, so they can come in after the second has been selected. Had they been accepted
// then, 17.4 would stand in place of 16.1.
TEST(IPhoneManager, FiguresOfADeviceNoLongerCurrentAreDropped)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.add("b", phone("iPhone 12"));
    // The first device answers slowly; the second at once.
    w.fixture.fakeTool("/usr/local/bin/ideviceinfo", QByteArray(R"(
[ "$2" = a ] && sleep 0.5
[ "$2" = a ] && echo "ProductVersion: 17.4"
[ "$2" = b ] && echo "ProductVersion: 16.1"
exit 0
)"));
    w.manager->start();
    // Rescans without waiting for everything to finish, because the slow answer has to be still
    // under way when the device is changed.
    w.backend->rescan();
    ASSERT_TRUE(waitFor([&] { return w.manager->current() != nullptr; }));
    ASSERT_EQ(w.currentName(), "iPhone 15");
    ASSERT_TRUE(waitFor([&] { return w.manager->cameras().size() == 2; }));
    w.manager->select(w.named("iPhone 12"));
    // Selecting clears the figures at once, so the page does not show the old device's while the
    // new ones are fetched.
    EXPECT_TRUE(w.manager->info().isEmpty());
    w.settle();
    EXPECT_EQ(w.manager->info().value("ProductVersion"), "16.1");
}

// ---- Photos ----

TEST(IPhoneManager, LoadingFollowsTheCatalogue)
{
    // Progress is shown for a catalogue that has begun but is not complete, and only while there
    // are no photos to show. So 37 without a photo loads, while 0, 100, and 37 with a photo do
    // not.
    struct Row {
        QJsonArray catalog;
        bool withPhoto;
        bool loading;
    };
    const QList<Row> rows = {
        {{37}, false, true},
        {{0}, false, false},
        {{100}, false, false},
        {{37}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.catalog.first().toInt());
        IPhoneWorld w;
        w.store.add("a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"catalog", row.catalog}});
        if (row.withPhoto)
            w.store.jpeg("a", "IMG_0001.JPG");
        w.manager->start();
        w.sync();
        EXPECT_EQ(w.manager->loading(), row.loading);
    }
}

TEST(IPhoneManager, CatalogueStepsBringPhotosInAndEndLoading)
{
    IPhoneWorld w;
    w.store.add(
        "a",
        QJsonObject{
            {"name", "iPhone 15"}, {"kind", "iPhone"}, {"catalog", QJsonArray{0, 50, 100}}, {"catalogStepMs", 20}});
    for (int i = 0; i < 4; ++i)
        w.store.stub("a", QString("IMG_%1.JPG").arg(i));
    // Connected before the start so that no reload is missed. Of the three steps 0, 50 and 100,
    // the first brings no photos and must cause no reload, which leaves two.
    QSignalSpy reloads(w.manager.get(), &IPhoneManager::photosChanged);
    w.manager->start();
    w.sync();
    ASSERT_TRUE(waitFor([&] { return w.manager->photos().size() == 4; }));
    EXPECT_FALSE(w.manager->loading());
    // Half the catalogue, then the rest: one new list each time.
    EXPECT_EQ(reloads.count(), 2);
}

TEST(IPhoneManager, PhotosAreSortedNewestFirstStablyUndatedLast)
{
    IPhoneWorld w;
    // The file's creation date comes first and the other date fills in when it is null: e.JPG gets
    // April that way and lands between b.JPG in May and the two of March. Those two share a date
    // and keep their order, a before c. With both dates null, d.JPG goes last.
    QJsonObject items{
        {"a.JPG", QJsonObject{{"fileCreated", "2024-03-01T10:00:00Z"}}},
        {"b.JPG", QJsonObject{{"fileCreated", "2024-05-01T10:00:00Z"}}},
        {"c.JPG", QJsonObject{{"fileCreated", "2024-03-01T10:00:00Z"}}},
        {"d.JPG", QJsonObject{{"fileCreated", QJsonValue::Null}, {"created", QJsonValue::Null}}},
        {"e.JPG", QJsonObject{{"fileCreated", QJsonValue::Null}, {"created", "2024-04-01T10:00:00Z"}}},
    };
    QJsonObject state = phone("iPhone 15");
    state.insert("items", items);
    w.store.add("a", state);
    for (const QString& name : items.keys())
        w.store.stub("a", name);
    w.manager->start();
    w.sync();
    QStringList order;
    for (const IPhonePhoto& p : w.manager->photos())
        order.append(p.name());
    EXPECT_EQ(order, QStringList({"b.JPG", "e.JPG", "a.JPG", "c.JPG", "d.JPG"}));
    // An undated photo gets a date in the year 1, which puts it behind every real one.
    EXPECT_EQ(w.manager->photos().last().date().date().year(), 1);
}

TEST(IPhoneManager, IsVideo)
{
    struct Row {
        QString name;
        std::optional<QString> uti;
        bool video;
    };
    // A known type identifier decides and the extension is not looked at: x.jpg is a video when
    // its type says so, and clip.m4v is not under com.apple.m4v-video. The extension, in either
    // case, counts only when there is no type.
    const QList<Row> rows = {
        {"clip.MOV", std::nullopt, true},
        {"clip.mp4", std::nullopt, true},
        {"clip.m4v", "com.apple.m4v-video", false},
        {"clip.m4v", "public.movie", true},
        {"IMG.HEIC", "public.heic", false},
        {"noext", std::nullopt, false},
        {"x.jpg", "com.apple.quicktime-movie", true},
    };
    for (const Row& row : rows) {
        CameraItem item;
        item.name = row.name;
        item.uti = row.uti;
        EXPECT_EQ(IPhonePhoto::from(item).isVideo(), row.video) << row.name.toStdString();
    }
}

TEST(IPhoneManager, EqualNameAndSizeStayTwoPhotos)
{
    CameraItem a, b;
    // The keys differ in the folder alone. A camera starts a new folder and may use the same file
    // names again, so name and size are not enough to identify a photo; with equal ids the two
    // would share one thumbnail.
    a.key = "/DCIM/100APPLE/IMG_0001.JPG";
    b.key = "/DCIM/101APPLE/IMG_0001.JPG";
    a.name = b.name = "IMG_0001.JPG";
    a.size = b.size = 1000;
    EXPECT_NE(IPhonePhoto::from(a).id, IPhonePhoto::from(b).id);
}

TEST(IPhoneManager, AThumbnailIsRequestedOnceAndNotAgainAfterAFailureUntilSelected)
{
    IPhoneWorld w;
    QJsonObject state = phone("iPhone 15");
    // Makes the device refuse thumbnails, so the first request is used up without a picture.
    state.insert("fail", QJsonObject{{"thumbnails", true}});
    w.store.add("a", state);
    w.store.jpeg("a", "IMG_0001.JPG", {800, 600});
    w.manager->start();
    w.sync();
    const IPhonePhoto photo = w.manager->photos().first();
    QSignalSpy arrived(w.manager.get(), &IPhoneManager::thumbArrived);

    w.manager->thumbnail(photo);
    w.settle();
    EXPECT_TRUE(w.manager->thumbs().isEmpty());
    // The device works again, but the photo was asked for already.
    w.store.setState("a", phone("iPhone 15"));
    w.sync();
    // No picture comes although the device could deliver one now. A failed photo is remembered as
    // requested, which keeps a grid that asks on every repaint from flooding the device.
    w.manager->thumbnail(photo);
    w.settle();
    EXPECT_EQ(arrived.count(), 0);

    // Selecting the device that is already current still counts as a selection and clears the list
    // of requests.
    w.manager->select(w.manager->current());
    w.settle();
    w.manager->thumbnail(photo);
    // The second call comes while the first may still be open and must not lead to another
    // arrival.
    w.manager->thumbnail(photo);
    w.settle();
    EXPECT_EQ(arrived.count(), 1);
    const QImage thumb = w.manager->thumbs().value(photo.id);
    // The longer side becomes 240 and the other follows: 600 * 240 / 800 = 180.
    EXPECT_EQ(thumb.size(), QSize(240, 180));
}

namespace {

// A device with three photos of which one is in the import folder already.
struct ImportWorld : IPhoneWorld {
    // Starts the manager and synchronises, so a test begins with three photos listed. The contents
    // are 3, 3 and 5 bytes long; the lengths matter, because import compares the size as well as
    // the name.
    ImportWorld(const QString& name, const QJsonObject& fail = {})
    {
        QJsonObject state = phone(name);
        if (!fail.isEmpty())
            state.insert("fail", fail);
        store.add("a", state);
        store.stub("a", "IMG_0001.JPG", "one");
        store.stub("a", "IMG_0002.JPG", "two");
        store.stub("a", "IMG_0003.JPG", "three");
        manager->start();
        sync();
    }

    QStringList busyTexts;
    // Writes down every change of the progress text, with a dash when there is none, so the end of
    // an import appears in the list too. The lambda keeps a pointer to this object, which must
    // stay where it is.
    void recordBusy()
    {
        QObject::connect(manager.get(), &IPhoneManager::busyChanged, manager.get(),
                         [this] { busyTexts.append(manager->busy().value_or("-")); });
    }
    // Sorted by name, so a comparison does not depend on the order in which the downloads
    // finished.
    QStringList imported() const { return QDir(manager->importDir()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST(IPhoneManager, ImportSkipsWhatIsThereAndReports)
{
    ImportWorld w("iPhone 15");
    const QString folder = w.fixture.inHome("Pictures/iPhone 照片/iPhone 15");
    ASSERT_EQ(w.manager->importDir(), folder);
    // Name and size both match the second photo, so that one is already imported.
    Fixture::write(folder + "/IMG_0002.JPG", "two");
    w.recordBusy();
    w.manager->importPhotos(w.manager->photos());
    w.settle();
    // The total counts what is to be fetched, not what was selected: two of three. The text starts
    // at 0 before the first download, and the dash shows that the state is cleared at the end.
    EXPECT_EQ(w.busyTexts, QStringList({"正在导入 0/2…", "正在导入 1/2…", "正在导入 2/2…", "-"}));
    EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{true, "已导入 2 个到“图片 › iPhone 照片”"}));
    EXPECT_EQ(w.opened, QStringList({folder}));
    EXPECT_EQ(w.imported(), QStringList({"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));

    // Everything is there now.
    w.opened.clear();
    // With nothing to fetch the outcome is still a success, but the folder is not opened again.
    w.manager->importPhotos(w.manager->photos());
    w.settle();
    EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{true, "选中的都已经导入过了"}));
    EXPECT_TRUE(w.opened.isEmpty());
}

// A folder of tens of thousands of photos takes a while to read: it is read in the
// background, and the import goes on with the device it was asked for or not at all.
TEST(IPhoneManager, TheImportFolderIsReadInTheBackground)
{
    ImportWorld w("iPhone 15");
    const QString folder = w.manager->importDir();
    Fixture::write(folder + "/IMG_0001.JPG", "one");
    Fixture::write(folder + "/IMG_0002.JPG", "two");
    Fixture::write(folder + "/IMG_0003.JPG", "three");
    w.manager->importPhotos(w.manager->photos());
    EXPECT_EQ(w.manager->message(), std::nullopt) << "decided only once the folder has been read";
    w.settle();
    EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{true, "选中的都已经导入过了"}));

    // Takes the copies away so that the next import would have something to write if it went on.
    QDir(folder).removeRecursively();
    w.store.add("b", phone("iPad"));
    w.sync();
    const QList<IPhonePhoto> photos = w.manager->photos();
    w.manager->importPhotos(photos);
    // Changes the device while the folder is still being read. The import belongs to the iPhone
    // and must not continue with the iPad, so it is dropped.
    w.manager->select(w.named("iPad"));
    w.settle();
    // The folder may be absent or empty; what counts is that no photo was written into it.
    EXPECT_FALSE(QDir(folder).exists() && !QDir(folder).isEmpty());
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    // The next import is not held up by the one that never started.
    w.manager->select(w.named("iPhone 15"));
    w.settle();
    w.manager->importPhotos(w.manager->photos());
    w.settle();
    EXPECT_EQ(w.imported(), QStringList({"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
}

TEST(IPhoneManager, ImportCountsFailures)
{
    {
        // One download fails by name. The other two are kept and the folder is opened, but the
        // message as a whole is no success.
        ImportWorld w("iPhone 15", QJsonObject{{"downloads", QJsonArray{"IMG_0002.JPG"}}});
        w.manager->importPhotos(w.manager->photos());
        w.settle();
        EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{false, "已导入 2 个到“图片 › iPhone 照片”，1 个失败"}));
        EXPECT_EQ(w.opened.size(), 1);
    }
    {
        // Every download fails. There is nothing new to look at, so the folder stays closed, and
        // the busy state must end all the same.
        ImportWorld w("iPhone 15", QJsonObject{{"downloads", true}});
        w.manager->importPhotos(w.manager->photos());
        w.settle();
        EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{false, "已导入 0 个到“图片 › iPhone 照片”，3 个失败"}));
        EXPECT_TRUE(w.opened.isEmpty());
        EXPECT_FALSE(w.manager->busy());
    }
}

TEST(IPhoneManager, ANewPhotoReusingAnOldNameIsImportedUnderAFreeName)
{
    ImportWorld w("iPhone 15");
    const QString folder = w.manager->importDir();
    // An older IMG_0001 of another size, and a copy of IMG_0003 saved as a numbered variant.
    Fixture::write(folder + "/IMG_0001.JPG", "an older photo");
    // The number after the space marks a variant of IMG_0003.JPG. With 5 bytes it has the size of
    // the photo on the device, so that photo counts as imported.
    Fixture::write(folder + "/IMG_0003 2.JPG", "three");
    w.manager->importPhotos(w.manager->photos());
    w.settle();
    EXPECT_EQ(w.manager->message(), (IPhoneManager::Message{true, "已导入 2 个到“图片 › iPhone 照片”"}));
    // Four files: the older IMG_0001 of 14 bytes stays, the new one of 3 bytes goes beside it as
    // "IMG_0001 2.JPG", IMG_0002 arrives under its own name, and the third is not fetched.
    EXPECT_EQ(w.imported(), QStringList({"IMG_0001 2.JPG", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003 2.JPG"}));
    QFile older(folder + "/IMG_0001.JPG");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "an older photo");
    // The index the grid filters by knows both.
    EXPECT_TRUE(w.manager->imported().contains("IMG_0001.JPG", 3));
    // The numbered copy is found under the plain name, but only with its own size: 5 matches, 4
    // does not.
    EXPECT_TRUE(w.manager->imported().contains("IMG_0003.JPG", 5));
    EXPECT_FALSE(w.manager->imported().contains("IMG_0003.JPG", 4));
}

TEST(IPhoneManager, ImportFolderNames)
{
    struct Row {
        std::optional<QString> device;
        QString folder;
    };
    // The name has to be a single path component. Slashes and line breaks become hyphens, so
    // "../.." turns into the ordinary name "..-..". An absent or empty name, "." and ".." are
    // replaced by iPhone, since they would otherwise mean the parent folder or the one above it.
    const QList<Row> rows = {
        {"Work/Phone", "Work-Phone"},
        {std::nullopt, "iPhone"},
        {"", "iPhone"},
        {".", "iPhone"},
        {"..", "iPhone"},
        {"../..", "..-.."},
        {QString("Bad\nName"), "Bad-Name"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IPhoneManager::folderName(row.device), row.folder) << row.device.value_or("(none)").toStdString();
}

TEST(IPhoneManager, DownloadsStayInsideTheImportFolder)
{
    // A device that calls itself ".." would lead the import one level up, into Pictures, if its
    // name were used as it is.
    ImportWorld w("..");
    w.manager->importPhotos(w.manager->photos());
    w.settle();
    const QString folder = w.fixture.inHome("Pictures/iPhone 照片/iPhone");
    EXPECT_EQ(w.manager->importDir(), folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    // No file may lie directly in Pictures, where the parent path would have put them.
    EXPECT_EQ(QDir(w.fixture.inHome("Pictures")).entryList(QDir::Files).size(), 0);
}

TEST(IPhoneManager, DeleteReportsAndReloads)
{
    {
        ImportWorld w("iPhone 15");
        QSignalSpy busy(w.manager.get(), &IPhoneManager::busyChanged);
        // An empty selection ends at once, with no busy state and no message, so the page does not
        // flicker.
        w.manager->deletePhotos({});
        EXPECT_EQ(busy.count(), 0);
        EXPECT_FALSE(w.manager->message());

        w.manager->deletePhotos(w.manager->photos().mid(0, 2));
        // Set before deletePhotos() returns, so the page can block further actions from the moment
        // of the click.
        EXPECT_EQ(w.manager->busy(), "正在从 iPhone 删除…");
        w.settle();
        EXPECT_FALSE(w.manager->busy());
        EXPECT_EQ(w.manager->message(),
                  (IPhoneManager::Message{true, "已从 iPhone 删除，可在 iPhone 的“最近删除”里找回"}));
        // Two of three were deleted, and the list has been read again without the test asking for
        // it.
        EXPECT_EQ(w.manager->photos().size(), 1);
    }
    {
        // The device refuses with a reason, which the message quotes before it explains what
        // iCloud Photos has to do with it.
        ImportWorld w("iPhone 15", QJsonObject{{"delete", "不允许"}});
        w.manager->deletePhotos(w.manager->photos());
        w.settle();
        EXPECT_EQ(w.manager->message(),
                  (IPhoneManager::Message{
                      false, "删除失败：不允许。开了“iCloud 照片”的 iPhone 不允许电脑删除，请在 iPhone 上删。"}));
        // After a refusal all three photos are still listed; nothing is taken off the page in
        // advance.
        EXPECT_EQ(w.manager->photos().size(), 3);
    }
}
