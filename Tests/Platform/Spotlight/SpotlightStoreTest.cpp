/*
 * Checks how an application's last use is worked out: a date in the store's plist wins, otherwise
 * the access time of the bundle's main executable counts if it is later than the modification
 * time. Each case builds a bundle with chosen file times and compares the answer, with no value
 * standing for unknown.
 */
#include "SpotlightStore.h"
#include "Fixture.h"
#include "Plist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QDateTime written(QDate(2024, 1, 10), QTime(8, 0), Qt::UTC);

// An application whose Info.plist names `executable`; the file at
// Contents/MacOS/<file> was last changed at `written` and last read at `read`.
QString makeApp(const Fixture& fx, const QString& name, const QVariant& executable, const QString& file,
                const QDateTime& read)
{
    const QString app = fx.inRoot("/Applications/" + name + ".app");
    QVariantMap info{{"CFBundleIdentifier", "com.example." + name}};
    if (executable.isValid())
        info.insert("CFBundleExecutable", executable);
    Fixture::writePlist(app + "/Contents/Info.plist", info);
    const QString exe = Fixture::write(app + "/Contents/MacOS/" + file, "binary");
    // utimensat takes the access time first and the modification time second. Both are set after
    // the file is written, because writing would replace them.
    const timespec times[2] = {{time_t(read.toSecsSinceEpoch()), 0}, {time_t(written.toSecsSinceEpoch()), 0}};
    utimensat(AT_FDCWD, exe.toLocal8Bit().constData(), times, AT_SYMLINK_NOFOLLOW);
    return app;
}

} // namespace

TEST(SpotlightStore, LastUseFromTheRecordedDateElseTheExecutablesLastRead)
{
    Fixture fx;
    const QDateTime later = written.addDays(30);
    struct Case {
        const char* name;
        QVariant executable;
        const char* file;
        QDateTime read;
        std::optional<QDateTime> expected;
    };
    // "Numeric" has a matching file named 7, so only the type of the plist value rules it out.
    // "OutOfBundle" names a file that exists, but outside Contents/MacOS.
    const Case cases[] = {
        {"Used", "Main", "Main", later, later},
        {"NeverRead", "Main", "Main", written, std::nullopt}, // read no later than written
        {"ReadBefore", "Main", "Main", written.addDays(-1), std::nullopt},
        {"NoName", QVariant(), "Main", later, std::nullopt},
        {"Numeric", 7, "7", later, std::nullopt},
        {"OutOfBundle", "../Info.plist", "Main", later, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotlightStore::lastUsed(makeApp(fx, c.name, c.executable, c.file, c.read)), c.expected) << c.name;

    // An executable that is a link says nothing of its own use.
    const QString linked = makeApp(fx, "Linked", "Link", "Real", later);
    // The link's target has a later read time that would count if the link were followed.
    Fixture::symlink(linked + "/Contents/MacOS/Real", linked + "/Contents/MacOS/Link");
    EXPECT_EQ(SpotlightStore::lastUsed(linked), std::nullopt);

    // A date recorded for the index comes first.
    const QString used = fx.inRoot("/Applications/Used.app");
    // This date is older than the executable's read time of 9 February 2024, so the result shows
    // precedence and not the later of two dates.
    const QDateTime recorded(QDate(2023, 5, 1), QTime(9, 0), Qt::UTC);
    Plist::writeFile(SpotlightStore::storePath(), QVariantMap{{"/Applications/Used.app", recorded}});
    EXPECT_EQ(SpotlightStore::lastUsed(used), recorded);
    // A store that lacks an application leaves it to the file times, here equal and therefore no
    // use.
    EXPECT_EQ(SpotlightStore::lastUsed(fx.inRoot("/Applications/NeverRead.app")), std::nullopt);
}
