/*
 * Fills a Fixture's home with files and property lists, and builds Dock tiles and candidates in
 * memory, so that tests can run the cleaning code on known input. Tiles are nested maps made by
 * one shared helper; a test gathers them into lists, passes those to the Dock writer as sections
 * and finds the file again through the same path function. No state is kept here: whatever one
 * call leaves for the next lies on disk under the Fixture it was given.
 */
#include "CleaningFixtures.h"

#include "Plist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

namespace CleaningFixtures {

// Sizes given here are multiples of 4096, so a size counted in 4096-byte blocks equals the byte
// count. Tests may depend on the exact names and numbers, so a new entry can change their totals.
void buildJunkHome(const Fixture& fx)
{
    const QString caches = fx.inHome("Library/Caches");
    Fixture::writeSized(caches + "/Google/Chrome/Default/Cache/data_1", 40960);
    Fixture::writeSized(caches + "/com.apple.Safari/Cache.db", 20480);
    Fixture::writeSized(caches + "/com.apple.akd/cache", 8192);
    Fixture::writeSized(caches + "/MyEditor/blob", 12288);
    // Two folders of equal size, the later name written first: an order by size alone cannot tell
    // them apart.
    Fixture::writeSized(caches + "/TieB/x", 4096);
    Fixture::writeSized(caches + "/TieA/x", 4096);
    Fixture::writeSized(caches + "/.hidden-cache/x", 4096);
    Fixture::writeSized(caches + "/.DS_Store", 4096);
    Fixture::mkdir(caches + "/EmptyCache");

    const QString logs = fx.inHome("Library/Logs");
    Fixture::writeSized(logs + "/DiagnosticReports/crash.ips", 8192);
    Fixture::writeSized(logs + "/MyApp/run.log", 4096);
    Fixture::writeSized(logs + "/com.apple.xpc.launchd/l.log", 12288);
    Fixture::writeSized(logs + "/.DS_Store", 4096);

    Fixture::writeSized(fx.inHome("Library/Developer/Xcode/DerivedData/App-abc/Build/o"), 16384);
    Fixture::writeSized(fx.inHome(".npm/_cacache/index"), 4096);
    Fixture::mkdir(fx.inHome(".gradle/caches"));

    const QString dot = fx.inHome(".cache");
    Fixture::writeSized(dot + "/huggingface/model.bin", 24576);
    Fixture::writeSized(dot + "/pip/wheel", 8192);
    Fixture::writeSized(dot + "/mystery-tool/state", 4096);
    Fixture::writeSized(dot + "/.DS_Store", 4096);

    const QString backups = fx.inHome("Library/Application Support/MobileSync/Backup");
    Fixture::writePlist(backups + "/0001/Info.plist",
                        QVariantMap{{"Device Name", "Ann's iPhone"},
                                    {"Product Name", "iPhone 15"},
                                    {"Last Backup Date", QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)}},
                        true);
    Fixture::writeSized(backups + "/0001/Manifest.db", 16384);
    // The product name is a number instead of a text and the backup date is absent, so a reader
    // has to cope with both.
    Fixture::writePlist(backups + "/0002/Info.plist", QVariantMap{{"Device Name", "Pad"}, {"Product Name", 7}}, false);
    Fixture::writeSized(backups + "/0002/Manifest.db", 8192);
    Fixture::mkdir(backups + "/0003");
    // The file exists but does not parse, unlike 0003, which has no Info.plist at all.
    Fixture::write(backups + "/0004/Info.plist", "not a property list");
    Fixture::writeSized(backups + "/stray-file", 4096);
    // Following this link would count backup 0001 twice.
    Fixture::symlink(backups + "/0001", backups + "/linked");
    Fixture::writeSized(backups + "/Bundle.app/Contents/x", 4096);

    Fixture::writeSized(fx.inHome("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/A/a.pdf"), 4096);

    const QString downloads = fx.inHome("Downloads");
    Fixture::writeSized(downloads + "/Setup.DMG", 8192);
    Fixture::writeSized(downloads + "/Tool.Pkg", 20480);
    Fixture::writeSized(downloads + "/.installer.dmg", 4096);
    Fixture::writeSized(downloads + "/sub/inner.dmg", 4096);
    Fixture::writeSized(downloads + "/notes.txt", 4096);
    Fixture::write(downloads + "/Empty.iso");
}

namespace {
QVariantMap tile(const QString& text, int type, const QString& label)
{
    QVariantMap fileData{{"_CFURLString", text}, {"_CFURLStringType", type}};
    QVariantMap tileData{{"file-data", fileData}, {"tile-type-extra", 42}};
    // Without a label the key is left out altogether, so a reader has to take the name from the
    // path.
    if (!label.isEmpty())
        tileData.insert("file-label", label);
    return QVariantMap{{"tile-data", tileData}, {"GUID", 1234}, {"tile-type", "file-tile"}};
}
} // namespace

QVariantMap pathTile(const QString& path, const QString& label)
{
    return tile(path, 0, label);
}

QVariantMap urlTile(const QString& url, const QString& label)
{
    return tile(url, 15, label);
}

QString dockFile(const Fixture& fx)
{
    return fx.inHome("Library/Preferences/com.apple.dock.plist");
}

void writeDock(const Fixture& fx, const QVariantMap& sections)
{
    QVariantMap domain = sections;
    // Inserted after the copy, so these fixed values replace any section of the same name.
    domain.insert("autohide", true);
    domain.insert("tilesize", 48);
    domain.insert("wvous-tl-corner", QVariantMap{{"keep", "me"}});
    Fixture::writePlist(dockFile(fx), domain, true);
}

CleanItem candidate(const QString& url, qint64 size, const QString& group, bool preselected)
{
    CleanItem item;
    item.url = url;
    // "/a/b.txt" gives "b.txt". Without a slash lastIndexOf returns -1, the start becomes 0 and
    // the whole text is the title.
    item.title = url.mid(url.lastIndexOf('/') + 1);
    item.size = size;
    // An empty group leaves the field unset, which differs from a group whose text is empty.
    if (!group.isEmpty())
        item.group = group;
    item.preselected = preselected;
    return item;
}

} // namespace CleaningFixtures
