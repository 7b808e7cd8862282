#include "Diagnostics.h"
#include "BundleInfo.h"
#include "ChineseUserDirs.h"
#include "Fixture.h"
#include "HostInfo.h"
#include "PreferenceDomain.h"
#include "Process.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Scope {
    explicit Scope(const QVariantMap& bundle, Diagnostics::Sources sources)
    {
        BundleInfo::setOverride(bundle);
        Diagnostics::setSources(std::move(sources));
    }
    ~Scope()
    {
        BundleInfo::setOverride(std::nullopt);
        Diagnostics::setSources({});
    }
};

Diagnostics::Sources sources(std::optional<double> temperature, std::optional<double> fan)
{
    Diagnostics::Sources s;
    s.permissions = [] {
        return QList<QPair<QString, std::optional<QString>>>{{"fullDisk", "granted"},
                                                             {"notifications", std::nullopt},
                                                             {"accessibility", "missing"},
                                                             {"inputMonitoring", "missing"},
                                                             {"automation", "unknown"}};
    };
    s.cpuTemperature = [temperature] { return temperature; };
    s.fanRPM = [fan] { return fan; };
    return s;
}

QStringList zipListing(const QString& archive)
{
    const Process::Result r = Process::run("/usr/bin/unzip", {"-Z1", archive});
    QStringList names = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

} // namespace

TEST(Diagnostics, SummaryHasNineLinesWithReplacements)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/etc/os-release"),
                   "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), "ThinkPad X1 Carbon\n");
    fx.fakeTool("/usr/bin/uname", "[ \"$1\" = -m ] && printf '  x86_64 \\n'");
    Defaults::standard().set("showFloating", true);
    Defaults::standard().set("AppleLanguages", QVariantList{"en"});
    qputenv("LANGUAGE", "zh_CN.UTF-8:de");

    Scope scope({{"CFBundleShortVersionString", "2.3.0"}}, sources(std::nullopt, std::nullopt));
    const QStringList lines = Diagnostics::summary();
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Quelda Toolkit 2.3.0 (?)");
    EXPECT_EQ(lines[1], "Debian GNU/Linux 12 (bookworm)"); // the running system, not a made-up macOS
    EXPECT_EQ(lines[2], "Model: ThinkPad X1 Carbon");
    EXPECT_EQ(lines[3], "Arch: x86_64");
    EXPECT_TRUE(lines[4].startsWith("Memory: ")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith("Language: en, zh-CN, de / app: ")) << lines[5].toStdString();
    EXPECT_EQ(
        lines[6],
        "Permissions: fullDisk=granted notifications=? accessibility=missing inputMonitoring=missing automation=unknown");
    EXPECT_EQ(lines[7], "Menu bar: false, floating: true");
    EXPECT_EQ(lines[8], "Temperature: n/a, fan: n/a");

    Scope readings({}, sources(61.26, 1799.9));
    Defaults::standard().set("AppleLanguages", QVariantList{"zh-Hans"});
    qputenv("LANGUAGE", "C");
    const QStringList again = Diagnostics::summary();
    EXPECT_EQ(again[0], "Quelda Toolkit ? (?)");
    EXPECT_TRUE(again[5].startsWith("Language: zh-Hans / app: ")) << again[5].toStdString();
    EXPECT_EQ(again[8], "Temperature: 61.3, fan: 1799");
    qunsetenv("LANGUAGE");
}

TEST(Diagnostics, HostFactsFromSystemFiles)
{
    struct VersionCase {
        const char* text;
        int major, minor, patch;
    };
    const VersionCase versions[] = {
        {"12", 12, 0, 0}, {"12.5", 12, 5, 0}, {"6.1.0-18-amd64", 6, 1, 0}, {"bookworm/sid", 0, 0, 0}};
    for (const VersionCase& c : versions) {
        const HostInfo::Version v = HostInfo::parseVersion(c.text);
        EXPECT_EQ((std::array{v.major, v.minor, v.patch}), (std::array{c.major, c.minor, c.patch})) << c.text;
    }

    struct Case {
        const char* text;
        std::optional<QString> value;
    };
    const Case values[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"", "Debian GNU/Linux 12 (bookworm)"},
        {"ID=debian\nPRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
        {"PRETTY_NAME=Arch", "Arch"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"", "Say \"hi\" \\o/"},
        {"PRETTY_NAME=\"two\tlines\x01\"", "twolines"}, // control characters never reach the summary
        {"PRETTY_NAME=\"unterminated", "unterminated"},
        {"NAME=x\nMY_PRETTY_NAME=y", std::nullopt},
    };
    for (const Case& c : values)
        EXPECT_EQ(HostInfo::osReleaseValue(c.text, "PRETTY_NAME"), c.value) << c.text;
    EXPECT_EQ(HostInfo::osReleaseValue("PRETTY_NAME=\"" + QByteArray(5000, 'x') + '"', "PRETTY_NAME")->size(), 256);

    Fixture fx;
    EXPECT_EQ(HostInfo::modelIdentifier(), "");
    // At most 64 bytes, cut at the first zero byte.
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), QByteArray(70, 'M'));
    EXPECT_EQ(HostInfo::modelIdentifier(), QString(64, 'M'));
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), QByteArray("Box\0tail", 8));
    EXPECT_EQ(HostInfo::modelIdentifier(), "Box");
    EXPECT_GT(HostInfo::physicalMemory(), 0);

    // Without a pretty name, the name and version; without os-release, the kernel.
    EXPECT_TRUE(HostInfo::systemName().startsWith("Linux ")) << HostInfo::systemName().toStdString();
    Fixture::write(fx.inRoot("/usr/lib/os-release"), "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n");
    EXPECT_EQ(HostInfo::systemName(), "Debian GNU/Linux 12 (bookworm)");
    Fixture::write(fx.inRoot("/etc/os-release"), "PRETTY_NAME=\"Ubuntu 24.04 LTS\"\n");
    EXPECT_EQ(HostInfo::systemName(), "Ubuntu 24.04 LTS");
}

TEST(Diagnostics, TimestampHasNoColons)
{
    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30, 5, 750), Qt::UTC);
    EXPECT_EQ(Diagnostics::timestamp(at), "2024-05-01T08-30-05");
    EXPECT_EQ(Diagnostics::folderName(at), "QueldaToolkit-diagnostics-2024-05-01T08-30-05");
    EXPECT_EQ(Diagnostics::timestamp(at.toOffsetFromUtc(8 * 3600)), "2024-05-01T08-30-05");
}

TEST(Diagnostics, ArchiveHoldsSummaryLogAndOwnCrashReports)
{
    Fixture fx;
    const QString tmp = Fixture::mkdir(fx.base() + "/tmp");
    qputenv("TMPDIR", tmp.toUtf8());
    Fixture::write(fx.inHome("Library/Logs/QueldaToolkit.log"), "2024-05-01 launched fullDiskAccess=true\n");
    const QString reports = fx.inHome("Library/Logs/DiagnosticReports");
    Fixture::write(reports + "/QueldaToolkit-2024-04-30.ips", "crash");
    Fixture::write(reports + "/QueldaToolkit_helper.crash", "crash");
    Fixture::write(reports + "/OtherApp-2024-04-30.ips", "other");
    Fixture::write(reports + "/queldatoolkit-lower.ips", "case differs");
    Fixture::write(reports + "/Retired/QueldaToolkit-old.ips", "in a subfolder");
    Fixture::symlink(fx.inHome("secret.txt"), reports + "/QueldaToolkit-link.ips");
    Fixture::write(fx.inHome("secret.txt"), "not a report");

    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::UTC);
    const auto result = Diagnostics::writeArchive({"line one", "line two"}, at);
    const QString name = "QueldaToolkit-diagnostics-2024-05-01T08-30-05";
    EXPECT_EQ(result.archivePath, fx.inHome("Desktop/" + name + ".zip"));
    ASSERT_TRUE(result.written);
    EXPECT_EQ(zipListing(result.archivePath),
              (QStringList{name + "/", name + "/QueldaToolkit-2024-04-30.ips", name + "/QueldaToolkit.log",
                           name + "/QueldaToolkit_helper.crash", name + "/info.txt"}));
    const Process::Result info = Process::run("/usr/bin/unzip", {"-p", result.archivePath, name + "/info.txt"});
    EXPECT_EQ(info.out, "line one\nline two");
    // Nothing of the staging folder is left behind.
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // A second export in the same second replaces the archive instead of merging into it.
    QFile::remove(reports + "/QueldaToolkit_helper.crash");
    ASSERT_TRUE(Diagnostics::writeArchive({"again"}, at).written);
    EXPECT_EQ(zipListing(result.archivePath).size(), 4);
    qunsetenv("TMPDIR");
}

TEST(Diagnostics, ExportReportsAnArchiveThatWasNotWritten)
{
    Fixture fx;
    const QString tmp = Fixture::mkdir(fx.base() + "/tmp");
    qputenv("TMPDIR", tmp.toUtf8());
    // Without the logs the archive holds the summary only.
    auto result = Diagnostics::writeArchive({"only"}, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(result.written);
    EXPECT_EQ(zipListing(result.archivePath).size(), 2);

    // A zip tool that fails leaves no archive, and the export says so.
    fx.fakeTool("/usr/bin/zip", "echo broken >&2; exit 15");
    result = Diagnostics::writeArchive({"x"}, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(QFile::exists(result.archivePath));
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(fx.inHome("Desktop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    qunsetenv("TMPDIR");
}

TEST(Diagnostics, ArchiveGoesToTheDesktopTheSessionNames)
{
    Fixture fx;
    writeChineseUserDirs(fx);
    const QString tmp = Fixture::mkdir(fx.base() + "/tmp");
    qputenv("TMPDIR", tmp.toUtf8());
    const auto result = Diagnostics::writeArchive({"only"}, QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::UTC));
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.archivePath, fx.inHome("桌面/QueldaToolkit-diagnostics-2024-05-01T08-30-05.zip"));
    EXPECT_FALSE(QFile::exists(fx.inHome("Desktop")));
    qunsetenv("TMPDIR");
}
