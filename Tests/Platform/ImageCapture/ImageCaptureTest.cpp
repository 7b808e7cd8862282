/*
 * Exercises camera import from file names up to device discovery, mostly against files, device
 * trees and fake command line tools laid out in a Fixture. Saving, thumbnails and the emulated
 * store are checked by their results on given bytes and files, and the store's shell tool by
 * running it as a process. The USB scan is repeated in one test while the fake tools are replaced
 * between calls, so the order of those steps matters. The final test needs an attached device and
 * follows it through the delegate callbacks.
 */
#include "CameraFiles.h"
#include "CameraThumbnails.h"
#include "EmulatedCameraStore.h"
#include "Fixture.h"
#include "GPhotoCameraBackend.h"
#include "Process.h"
#include "UsbRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The callback gets an open descriptor and reports success only if the whole array was written; a
// short count or -1 makes the save fail.
CameraFiles::Saved save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    return CameraFiles::saveNew(
        folder, name, [&](int fd) { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); });
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(CameraFiles, DownloadNames)
{
    struct Row {
        QString device;
        std::optional<QString> saved;
    };
    // Only the part after the last slash counts, so "../../.bashrc" gives ".bashrc" and "dir/"
    // leaves nothing to use. Names that come down to "", "." or ".." are refused, and so are
    // control characters, including 0x9b, which lies above ASCII. Spaces, brackets and Chinese
    // characters pass unchanged.
    const QList<Row> rows = {
        {"IMG_0001.HEIC", "IMG_0001.HEIC"},
        {"../../.bashrc", ".bashrc"},
        {"DCIM/100APPLE/IMG_0002.JPG", "IMG_0002.JPG"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a/..", std::nullopt},
        {"dir/", std::nullopt},
        {QString("a") + QChar(0) + "b", std::nullopt},
        {"IMG\n0001.JPG", std::nullopt},
        {"IMG\x1b[2J.JPG", std::nullopt},
        {QString("IMG") + QChar(0x9b) + ".JPG", std::nullopt},
        {"IMG 0001 (2).JPG", "IMG 0001 (2).JPG"},
        {"照片.HEIC", "照片.HEIC"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CameraFiles::downloadName(row.device), row.saved) << row.device.toStdString();
}

TEST(CameraFiles, SavingNeverReplacesAnything)
{
    Fixture f;
    const QString dir = Fixture::mkdir(f.inHome("in"));
    Fixture::write(dir + "/IMG_0001.JPG", "old");
    // This link dangles, since its target is never created. A test for existence that follows
    // links would call the name free, and writing through it would create the file outside the
    // folder. Both the plain name and number 2 are therefore taken, and the save must land on 3.
    Fixture::symlink(f.inHome("outside"), dir + "/IMG_0001 2.JPG");

    const CameraFiles::Saved saved = save(dir, "IMG_0001.JPG", "new");
    EXPECT_EQ(saved.error, 0);
    EXPECT_EQ(saved.name, "IMG_0001 3.JPG");
    EXPECT_EQ(contents(dir + "/IMG_0001 3.JPG"), "new");
    EXPECT_EQ(contents(dir + "/IMG_0001.JPG"), "old");
    EXPECT_FALSE(QFileInfo::exists(f.inHome("outside")));

    // A write that fails leaves nothing behind.
    const CameraFiles::Saved failed = CameraFiles::saveNew(dir, "clip.MOV", [](int) { return false; });
    EXPECT_NE(failed.error, 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/clip.MOV"));

    // A folder that does not exist must come back as an error too.
    EXPECT_NE(save(f.inHome("missing"), "a.jpg", "x").error, 0);
}

TEST(CameraThumbnails, FitsTheBoxAndRefusesWhatIsNoPicture)
{
    // The longer side sets the scale: 240 / 4000 = 0.06, and 3000 * 0.06 = 180.
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::red);
    QByteArray jpeg;
    {
        // The inner block closes the buffer before its byte array is decoded.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "JPEG");
    }
    EXPECT_EQ(CameraThumbnails::decode(jpeg, 240).size(), QSize(240, 180));
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::blue);
    // A picture of 100 by 50 already fits the box, so the trip through encode and decode must keep
    // its size and not enlarge it.
    EXPECT_EQ(CameraThumbnails::decode(CameraThumbnails::encode(small), 240).size(), QSize(100, 50));
    EXPECT_TRUE(CameraThumbnails::decode("not a picture", 240).isNull());
}

TEST(EmulatedCameraStore, HostileStatesCountAsAbsent)
{
    Fixture f;
    const QString dir = f.inRoot("/var/db/ImageCapture/Devices/x");
    struct Row {
        QByteArray state;
        std::optional<QString> name;
        bool camera;
        QList<int> catalog;
    };
    // Each field falls back by itself: no name, camera true, catalog {100}. In the third row the
    // name and camera have the wrong type and take their defaults, while the catalog drops "a" and
    // clamps 250 to 100 and -3 to 0. In the fourth a bad catalog does not cost the valid name and
    // camera. The last row is 2 MiB of opening braces, which is both large and deeply nested.
    const QList<Row> rows = {
        {"", std::nullopt, true, {100}},
        {"[1, 2]", std::nullopt, true, {100}},
        {R"({"name": 7, "camera": "no", "catalog": ["a", 250, -3]})", std::nullopt, true, {100, 0}},
        {R"({"name": "iPhone", "camera": false, "catalog": 5})", "iPhone", false, {100}},
        {QByteArray(2 * 1024 * 1024, '{'), std::nullopt, true, {100}},
    };
    for (const Row& row : rows) {
        Fixture::write(dir + "/state.json", row.state);
        const EmulatedCameraStore::DeviceState state = EmulatedCameraStore::read(dir);
        EXPECT_EQ(state.name, row.name);
        EXPECT_EQ(state.camera, row.camera);
        EXPECT_EQ(state.catalog, row.catalog);
    }
}

TEST(EmulatedCameraStore, OnlyPlainFilesAreMedia)
{
    Fixture f;
    const QString dir = f.inRoot("/var/db/ImageCapture/Devices/x");
    // Only b.MOV is described here, so a.m4v has to get its type and date without an entry. An
    // explicit null for fileCreated means no date, unlike a missing entry, for which a date is
    // still expected.
    Fixture::write(
        dir + "/state.json",
        R"({"items": {"b.MOV": {"uti": "public.movie", "created": "2024-01-02T03:04:05Z", "fileCreated": null}}})");
    Fixture::write(dir + "/b.MOV", "movie");
    Fixture::write(dir + "/a.m4v", "clip");
    Fixture::write(dir + "/.hidden.jpg", "x");
    Fixture::mkdir(dir + "/folder");
    Fixture::write(f.inHome("secret"), "secret");
    // The link has a picture's extension but leads out of the device folder, so listing it would
    // expose a file that is not the device's.
    Fixture::symlink(f.inHome("secret"), dir + "/link.jpg");
    const auto state = EmulatedCameraStore::read(dir);
    // The checks below index the list, so a wrong count has to end the test here. The hidden file,
    // the folder, the link and state.json itself are all left out.
    ASSERT_EQ(state.items.size(), 2);
    // a.m4v comes first although it was written after b.MOV.
    EXPECT_EQ(state.items[0].key, "a.m4v");
    EXPECT_EQ(state.items[0].uti, "com.apple.m4v-video");
    EXPECT_TRUE(state.items[0].fileCreationDate.has_value());
    EXPECT_EQ(state.items[1].uti, "public.movie");
    EXPECT_EQ(state.items[1].size, 5);
    EXPECT_EQ(state.items[1].creationDate, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(state.items[1].fileCreationDate, std::nullopt);
}

// The information tool of the emulated store answers for the store's devices the
// way the real one answers for attached devices, and fails like it for others.
TEST(EmulatedCameraStore, InformationToolAnswersForItsDevices)
{
    Fixture f;
    const QString store = f.inRoot("/var/db/ImageCapture/Devices");
    Fixture::write(store + "/a/ideviceinfo/general.txt", "ProductVersion: 17.4\n");
    Fixture::write(store + "/a/ideviceinfo/com.apple.mobile.battery.txt", "BatteryCurrentCapacity: 80\n");
    // A .status file sets the exit status for its query: this one must end with 7 and print
    // nothing. A query with no file at all prints nothing either but ends with 0.
    Fixture::write(store + "/a/ideviceinfo/com.apple.disk_usage.status", "7");
    Fixture::write(store + "/b/ideviceinfo/general.txt", "ProductVersion: 16.0\n");
    // This file lies beside the devices, not in one. Joined to the store's path unchecked, "a/.."
    // or the query "../../ideviceinfo/general" would reach it and print "outside" where the error
    // is expected.
    Fixture::write(store + "/ideviceinfo/general.txt", "ProductVersion: outside\n");
    const QString tool = QStringLiteral(QUELDA_SOURCE_DIR "/Sources/Platform/ImageCapture/emulated-ideviceinfo");
    const QByteArray none = "ERROR: No device found!\n";
    const struct {
        QStringList args;
        QByteArray out;
        int status;
    } cases[] = {
        {{"-u", "a"}, "ProductVersion: 17.4\n", 0},
        {{"-u", "b"}, "ProductVersion: 16.0\n", 0},
        {{}, "ProductVersion: 17.4\n", 0}, // the first device
        {{"-u", "a", "-q", "com.apple.mobile.battery"}, "BatteryCurrentCapacity: 80\n", 0},
        {{"-u", "a", "-q", "com.apple.disk_usage"}, "", 7},
        {{"-u", "a", "-q", "com.apple.unknown"}, "", 0},
        {{"-u", "c"}, none, 255},
        {{"-u", ".."}, none, 255},
        {{"-u", "a/.."}, none, 255},
        {{"-u", "a", "-q", "../../ideviceinfo/general"}, none, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The script is handed to sh as an argument, so it runs without needing its executable
        // bit.
        const Process::Result r = Process::run("/bin/sh", QStringList{tool} + c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exitStatus, c.status);
    }
    // With the store gone there is no first device to fall back on, so even a call without
    // arguments must fail.
    QDir(store).removeRecursively();
    const Process::Result empty = Process::run("/bin/sh", {tool});
    EXPECT_EQ(empty.out, none);
    EXPECT_EQ(empty.exitStatus, 255);
}

TEST(GPhotoCameraBackend, UdidOfASerialNumber)
{
    // The serial number comes without the dash, and may differ in case or end in a newline. The
    // match has to cover the whole identifier: the first eight characters alone find nothing.
    const QStringList udids = {"00008030-001A2D3E0E90802E", "3a4b5c6d7e8f90123456789abcdef0123456789a"};
    EXPECT_EQ(GPhotoCameraBackend::matchUdid("00008030001A2D3E0E90802E", udids), udids[0]);
    EXPECT_EQ(GPhotoCameraBackend::matchUdid("3A4B5C6D7E8F90123456789ABCDEF0123456789A\n", udids), udids[1]);
    EXPECT_EQ(GPhotoCameraBackend::matchUdid("", udids), std::nullopt);
    EXPECT_EQ(GPhotoCameraBackend::matchUdid("00008030", udids), std::nullopt);
}

TEST(GPhotoCameraBackend, AppleCamerasAreFoundInTheUsbList)
{
    Fixture f;
    const QString base = f.inRoot("/sys/bus/usb/devices/");
    // Writes one file per attribute, each ending in a newline that the scan has to strip. All
    // devices share one serial number, so it cannot be what tells them apart.
    auto device = [&](const QString& name, const QByteArray& vendor, const QByteArray& product, int bus, int dev) {
        Fixture::write(base + name + "/idVendor", vendor + "\n");
        Fixture::write(base + name + "/product", product + "\n");
        Fixture::write(base + name + "/serial", "00008030001A2D3E0E90802E\n");
        Fixture::write(base + name + "/busnum", QByteArray::number(bus) + "\n");
        Fixture::write(base + name + "/devnum", QByteArray::number(dev) + "\n");
    };
    // Two conditions must hold together: vendor 05ac and an interface of class 06. The iPhone has
    // both, and its second interface of class ff does no harm; the keyboard has only the vendor,
    // the Canon only the class.
    device("1-1", "05ac", "iPhone", 1, 5);
    Fixture::write(base + "1-1:1.0/bInterfaceClass", "06\n");
    Fixture::write(base + "1-1:1.1/bInterfaceClass", "ff\n");
    device("1-2", "05ac", "Apple Keyboard", 1, 6);
    Fixture::write(base + "1-2:1.0/bInterfaceClass", "03\n");
    device("2-1", "04a9", "Canon Digital Camera", 2, 3);
    Fixture::write(base + "2-1:1.0/bInterfaceClass", "06\n");
    // No usbmuxd tools in the fixture root: the device is listed, trust left to its PTP side.
    const auto found = GPhotoCameraBackend::scan();
    ASSERT_EQ(found.size(), 1);
    // Bus 1 and device 5 are each padded to three digits in the port name.
    EXPECT_EQ(found[0].port, "usb:001,005");
    EXPECT_EQ(found[0].product, "iPhone");
    EXPECT_TRUE(found[0].trusted);
    EXPECT_EQ(found[0].udid, std::nullopt);

    // With usbmuxd's tools: the identifier, the refused trust.
    f.fakeTool("/usr/bin/idevice_id", "echo 00008030-001A2D3E0E90802E; echo 'not an id!'");
    // A refused pairing clears the trust but keeps the device in the list.
    f.fakeTool("/usr/bin/idevicepair", "echo 'ERROR: Please accept the trust dialog'; exit 1");
    const auto refused = GPhotoCameraBackend::scan();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].udid, "00008030-001A2D3E0E90802E");
    EXPECT_FALSE(refused[0].trusted);

    f.fakeTool("/usr/bin/idevicepair", "echo SUCCESS; exit 0");
    // printf turns \033 into an escape character. Only that character is dropped from the name;
    // the letter s after it stays.
    f.fakeTool("/usr/bin/ideviceinfo", "printf 'Alice\\033s iPhone\\n'");
    const auto trusted = GPhotoCameraBackend::scan();
    ASSERT_EQ(trusted.size(), 1);
    EXPECT_TRUE(trusted[0].trusted);
    EXPECT_EQ(trusted[0].deviceName, "Alices iPhone");

    // A tool that never stops talking is stopped at its bound, and names nothing.
    f.fakeTool("/usr/bin/ideviceinfo", "exec yes 'Endless iPhone'");
    const auto endless = GPhotoCameraBackend::scan();
    ASSERT_EQ(endless.size(), 1);
    EXPECT_EQ(endless[0].deviceName, std::nullopt);
}

// Runs against a real device where one is attached; skipped everywhere else.
TEST(GPhotoCameraBackend, SmokeWithAnAttachedDevice)
{
    // The variable is tested first, so no scan runs when it is set.
    if (qEnvironmentVariableIsSet("QUELDA_SYSTEM_ROOT") || GPhotoCameraBackend::scan().isEmpty())
        GTEST_SKIP() << "no Apple camera attached";
    GPhotoCameraBackend backend;
    struct Listener : CameraDelegate {
        CameraDevicePtr device;
        bool opened = false, ready = false;
        std::optional<QString> error;
        void deviceAdded(const CameraDevicePtr& d) override
        {
            device = d;
            // The delegate is set before the session is requested, or the answer could arrive with
            // nobody listening.
            d->setDelegate(this);
            d->requestOpenSession();
        }
        void deviceRemoved(const CameraDevicePtr&) override {}
        void sessionOpened(const CameraDevicePtr&, const std::optional<QString>& e) override
        {
            opened = true, error = e;
        }
        void catalogReady(const CameraDevicePtr&) override { ready = true; }
        void itemsAdded(const CameraDevicePtr&) override {}
        void itemsRemoved(const CameraDevicePtr&) override {}
        void accessRestrictionRemoved(const CameraDevicePtr&) override {}
        void accessRestrictionEnabled(const CameraDevicePtr&) override {}
    } listener;
    // The listener has to be in place before start, so that the first deviceAdded reaches it.
    backend.setDelegate(&listener);
    backend.start();
    // Opening is awaited before the catalog, and a timeout ends the test, because the device
    // pointer used below is set only once a device was announced.
    ASSERT_TRUE(waitFor([&] { return listener.opened; }));
    EXPECT_EQ(listener.error, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return listener.ready; }));
    EXPECT_TRUE(listener.device->mediaFiles().has_value());
    backend.stop();
}
