/*
 * Tests how programs that start by themselves are found and judged, through the functions of
 * StartupManager. Tests that need files build a Fixture with its own root and home, and plant
 * property lists, unit files, package records and shell scripts that answer in place of launchctl,
 * systemctl, modinfo or dkms. They then call inspect for one item, or scan and scanExtensions for
 * a whole list, and compare the result. Everything has to be planted before that call. Warnings
 * and states are compared as exact text, and several lists in their full order, so a change of
 * wording or sorting shows up here.
 */
#include "CodeSigning.h"
#include "DpkgRecords.h"
#include "Fixture.h"
#include "Plist.h"
#include "StartupManager.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtConcurrent>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These must match the scanner's texts character for character. In order they say: no program is
// named, the file does not exist, it lies in a temporary or hidden folder, it uses Apple's name
// outside the system folders, it has no valid signature, and its signature is only ad hoc.
const QString noProgram = "没有指定要运行的程序";
const QString missing = "程序文件不存在（多半是应用卸载后的残留）";
const QString hidden = "程序放在临时或隐藏目录里";
const QString apple = "用了 Apple 的名字，但不在系统目录里";
const QString unsignedProgram = "没有有效的代码签名";
const QString adHoc = "只有临时签名，无法确认开发者";

// Only the label and the program are set; the other fields keep their defaults, so warnings or a
// signer found later come from the call under test.
LaunchItem item(const QString& label, std::optional<QString> program)
{
    LaunchItem i;
    i.label = label;
    i.program = std::move(program);
    return i;
}

// A launch-job property list with a label and a program, XML or binary.
void job(const QString& path, const QVariantMap& keys, bool binary = false)
{
    Fixture::writePlist(path, keys, binary);
}

} // namespace

// Each row gives a label and a program and lists the warnings in the order the checks run: place,
// then name, then signature. A missing program or file ends the checks early, so such a row has
// one warning even when its label or folder would earn more.
TEST(StartupInspect, WarningsAndSignerFollowTheChecksInOrder)
{
    Fixture fx;
    // "/tmpfoo" and "/opt/tmp" are near misses: they begin with or contain "tmp" but do not lie
    // under /tmp, so a plain text match on the path would wrongly report them as temporary.
    for (const char* p : {"/Users/Shared/agent", "/tmpfoo/agent", "/opt/tmp/agent", "/usr/bin/adhoc", "/usr/bin/signed",
                          "/usr/bin/plain", "/tmp/.cache/agent", "/usr/bin/broken"})
        Fixture::write(fx.inRoot(p), "#!/bin/sh\n");
    // The folder with the leading dot is what makes this program hidden; the same item has no
    // other reason for that warning.
    Fixture::write(fx.inHome(".hidden/agent"), "#!/bin/sh\n");
    // Nothing is ever written at "/gone", so the link dangles.
    Fixture::symlink(fx.inRoot("/gone"), fx.inRoot("/usr/bin/dangling"));
    // Signatures are recorded under the path as the item names it, without the fixture root.
    // Asserting here stops the test at once if a record cannot be made, since the rows below would
    // then fail for the wrong reason.
    ASSERT_TRUE(CodeSigning::record("/usr/bin/adhoc", CodeSigning::Kind::AdHoc));
    ASSERT_TRUE(CodeSigning::record("/usr/bin/signed", CodeSigning::Kind::Certificate,
                                    "Developer ID Application: Example (AB12)"));
    ASSERT_TRUE(CodeSigning::record("/usr/bin/broken", CodeSigning::Kind::Invalid));

    struct Case {
        QString label;
        std::optional<QString> program;
        QStringList warnings;
        std::optional<QString> signer;
    };
    // Traced for "/tmp/.cache/agent" labelled "com.apple.agent": the folder gives the first
    // warning, the name the second, the absent signature the third. "com.Apple.agent" gets no name
    // warning, so that comparison heeds case. An invalid signature reads the same as none, and
    // only a certificate fills in the signer; an ad hoc one leaves it empty.
    const QList<Case> cases = {
        {"com.apple.x", std::nullopt, {noProgram}, {}},
        {"com.apple.x", "/tmp/nothing-here", {missing}, {}},
        {"a.b", "/Users/Shared/agent", {hidden, unsignedProgram}, {}},
        {"a.b", fx.inHome(".hidden/agent"), {hidden, unsignedProgram}, {}},
        {"a.b", "/tmpfoo/agent", {unsignedProgram}, {}},
        {"a.b", "/opt/tmp/agent", {unsignedProgram}, {}},
        {"com.apple.agent", "/usr/bin/plain", {apple, unsignedProgram}, {}},
        {"com.Apple.agent", "/usr/bin/plain", {unsignedProgram}, {}},
        {"a.b", "/usr/bin/adhoc", {adHoc}, {}},
        {"a.b", "/usr/bin/broken", {unsignedProgram}, {}},
        {"a.b", "/usr/bin/signed", {}, "Developer ID Application: Example (AB12)"},
        // A link to nothing exists, but gives no code to check.
        {"com.apple.d", "/usr/bin/dangling", {apple}, {}},
        {"com.apple.agent", "/tmp/.cache/agent", {hidden, apple, unsignedProgram}, {}},
        // Spelled backwards behind a right-to-left override, it reads "com.apple.updaterd".
        {QStringLiteral("\u202Edretadpu.elppa.moc"), "/usr/bin/plain", {apple, unsignedProgram}, {}},
        // Characters that take no room hide nothing of the name either.
        {QStringLiteral("com.\u200Bapple.updaterd"), "/usr/bin/plain", {apple, unsignedProgram}, {}},
        {QStringLiteral("\u2060com.apple\u00AD.updaterd"), "/usr/bin/plain", {apple, unsignedProgram}, {}},
    };
    for (const Case& c : cases) {
        LaunchItem i = item(c.label, c.program);
        // The item is changed in place, so the loop works on a fresh one for each row.
        StartupManager::inspect(i);
        EXPECT_EQ(i.warnings, c.warnings) << c.program.value_or("none").toStdString();
        EXPECT_EQ(i.signer, c.signer) << c.program.value_or("none").toStdString();
    }
}

// Here a program's signer is the package that recorded it, given as "Debian: name version", and it
// counts only while the file's content still matches the record. A file that no package lists, or
// whose content differs, is reported as unsigned.
TEST(StartupInspect, PackagedProgramsAreSignedByTheirRecordedDigest)
{
    Fixture fx;
    // A merged-/usr system: /bin leads into /usr/bin.
    Fixture::mkdir(fx.inRoot("/usr/bin"));
    // The target is relative, so the link resolves inside the fixture root and not to the real
    // /usr/bin.
    Fixture::symlink("usr/bin", fx.inRoot("/bin"));
    // This also puts the listed files on disk with the given content, so later changes to them
    // must come after it.
    writeDpkg(fx,
              {
                  {"tool", "2.1-1", {{"/usr/bin/tool", "tool"}, {"/usr/bin/changed", "as shipped"}}},
                  // Recorded under the old name of the folder.
                  {"legacy", "5", {{"/bin/legacy", "legacy"}}},
                  {"multi", "3~b1", {{"/usr/lib/multi/helper", "helper"}}, {}, "installed", true},
                  {"vim", "9.0", {{"/usr/bin/vim.basic", "vim"}}},
                  {"initscripts", "1", {}, {{"/etc/init.d/svc", "#!/bin/sh\n"}}},
                  // Removed, its configuration kept: its old digests vouch for nothing.
                  {"gone", "1", {{"/usr/bin/gone", "gone"}}, {}, "config-files"},
              });
    // Overwrites a packaged file after its digest was recorded as "as shipped", which leaves the
    // record in place but no longer matching.
    Fixture::write(fx.inRoot("/usr/bin/changed"), "replaced");
    Fixture::write(fx.inRoot("/usr/local/bin/own"), "own");
    // The link itself is in no package; its target is, and so the signer is expected to be the vim
    // package.
    Fixture::symlink("vim.basic", fx.inRoot("/usr/bin/editor"));

    // The folder link has to work both ways: "/bin/tool" is recorded as "/usr/bin/tool", while
    // "/usr/bin/legacy" is recorded as "/bin/legacy". The init script shows that a package's
    // configuration files vouch for a program too.
    const struct {
        QString program;
        QStringList warnings;
        std::optional<QString> signer;
    } cases[] = {
        {"/usr/bin/tool", {}, "Debian: tool 2.1-1"}, {"/bin/tool", {}, "Debian: tool 2.1-1"},
        {"/usr/bin/legacy", {}, "Debian: legacy 5"}, {"/usr/lib/multi/helper", {}, "Debian: multi 3~b1"},
        {"/usr/bin/editor", {}, "Debian: vim 9.0"},  {"/etc/init.d/svc", {}, "Debian: initscripts 1"},
        {"/usr/bin/changed", {unsignedProgram}, {}}, {"/usr/local/bin/own", {unsignedProgram}, {}},
        {"/usr/bin/gone", {unsignedProgram}, {}},
    };
    for (const auto& c : cases) {
        LaunchItem i = item("a.b", c.program);
        StartupManager::inspect(i);
        EXPECT_EQ(i.warnings, c.warnings) << c.program.toStdString();
        EXPECT_EQ(i.signer, c.signer) << c.program.toStdString();
    }
    // One reading of the records for a run of programs gives the same answers.
    const Packages::FileRecords records =
        CodeSigning::packageRecords({fx.inRoot("/usr/bin/tool"), fx.inRoot("/usr/bin/changed")});
    // These calls take paths inside the fixture root, unlike the items above, which name programs
    // as the system would. The records were read for both files, yet the changed one is still not
    // valid: being listed is not enough, the content must match.
    EXPECT_EQ(CodeSigning::check(fx.inRoot("/usr/bin/tool"), records)->certificates, QStringList{"Debian: tool 2.1-1"});
    EXPECT_FALSE(CodeSigning::check(fx.inRoot("/usr/bin/changed"), records)->valid);
}

// Opening a FIFO for reading blocks until someone opens it for writing, so an inspection that
// tried to read this program's bytes would hang. The expected result is neither a warning nor a
// signer.
TEST(StartupInspect, AProgramThatIsAFifoIsNoCodeAndNeverWaitsForAWriter)
{
    Fixture fx;
    const QString fifo = fx.inRoot("/usr/bin/pipe");
    Fixture::mkdir(fx.inRoot("/usr/bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    LaunchItem i = item("a.b", "/usr/bin/pipe");
    // Runs on another thread so that a hang can be noticed here. The lambda holds the item by
    // reference, so the item may not be read, or go out of scope, before the run has finished.
    QFuture<void> inspected = QtConcurrent::run([&i] { StartupManager::inspect(i); });
    const bool finished = waitFor([&] { return inspected.isFinished(); });
    // Opening the write end wakes a reader blocked in open, and closing it gives that reader end
    // of file. O_NONBLOCK keeps this thread from blocking in turn if no reader is there.
    if (!finished) {
        // Let the stuck reader go before failing, so the test ends.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        inspected.waitForFinished();
    }
    // Comes after the wait above, because a failed assertion returns at once and would destroy the
    // item while the other thread still used it.
    ASSERT_TRUE(finished);
    EXPECT_TRUE(i.warnings.isEmpty()) << "no code object: no signature finding";
    EXPECT_EQ(i.signer, std::nullopt);
}

// The fake launchctl picks its answer by "$1 $2"; a plain "list" therefore matches with a trailing
// space. Lines of two or four fields must be ignored, so "com.user.four" is not running although a
// process number stands before it. In the disabled lists, "disabled" and "true" switch a job off,
// while "enabled" and "false" do not.
TEST(StartupScan, ReadsTheThreeFoldersWithLaunchdStateOwnersAndOrder)
{
    Fixture fx;
    // launchd as captured: a header, running and stopped jobs, lines of other shapes.
    fx.fakeTool(
        "/bin/launchctl",
        "case \"$1 $2\" in\n"
        "'list ') printf 'PID\\tStatus\\tLabel\\n'\n"
        "  printf '312\\t0\\tcom.user.running\\n-\\t0\\tcom.user.stopped\\n77\\tcom.user.twofields\\n'\n"
        "  printf '9\\t0\\tcom.user.four\\textra\\n' ;;\n"
        "'print-disabled gui/'*) printf 'disabled services = {\\n\\t\"com.user.stopped\" => disabled\\n"
        "\\t\"com.user.running\" => enabled\\n\\t\"com.global.agent\" => true\\n\\t\"com.user.four\" => false\\n}\\n' ;;\n"
        "'print-disabled system') printf '\\t\"com.sys.off\" => disabled\\n' ;;\n"
        "'print system/com.sys.on') printf 'system/com.sys.on = {\\n\\tstate = running\\n}\\n' ;;\n"
        "'print system/'*) printf 'system/x = {\\n\\tstate = not running\\n}\\n' ;;\n"
        "esac\n");
    Fixture::write(fx.inRoot("/usr/bin/tool"), "x");
    Fixture::write(fx.inRoot("/Applications/Foo.app/Contents/MacOS/foo"), "x");
    // The identifier is in mixed case on purpose: it has to match the lower-case label
    // "com.bar.app.helper.x" further down.
    Fixture::writePlist(fx.inRoot("/Applications/Bar.app/Contents/Info.plist"),
                        QVariantMap{{"CFBundleIdentifier", "COM.Bar.App"}});
    // Both programs get a certificate so that they raise no warning; otherwise their items would
    // move to the front of the sorted list.
    for (const char* signedProgram : {"/usr/bin/tool", "/Applications/Foo.app/Contents/MacOS/foo"})
        ASSERT_TRUE(
            CodeSigning::record(signedProgram, CodeSigning::Kind::Certificate, "Developer ID Application: Example"));
    const QString agents = fx.inHome("Library/LaunchAgents/");
    job(agents + "com.user.running.plist", {{"Label", "com.user.running"}, {"Program", "/usr/bin/tool"}});
    // A binary list without a Program key: the first of the arguments, "/usr/bin/tool", is the
    // program and "-x" is dropped.
    job(agents + "com.user.stopped.plist",
        {{"Label", "com.user.stopped"}, {"ProgramArguments", QVariantList{"/usr/bin/tool", "-x"}}}, true);
    // Without a label the item takes the file's name less its extension, here "nolabel".
    job(agents + "nolabel.plist", {{"ProgramArguments", QVariantList{"/usr/bin/tool"}}});
    // Neither 42 nor 7 is text, so both keys count as absent: the label comes from the file name
    // and the program from the arguments.
    job(agents + "numberlabel.plist",
        {{"Label", 42}, {"Program", 7}, {"ProgramArguments", QVariantList{"/usr/bin/tool"}}});
    // An empty argument list names no program. The item is still listed, with a warning.
    job(agents + "empty.plist", {{"Label", "com.user.empty"}, {"ProgramArguments", QVariantList{}}});
    // This file and the next must not appear in the result: the ending has to be ".plist" exactly,
    // in lower case and last.
    job(agents + "upper.PLIST", {{"Label", "com.user.upper"}});
    job(agents + "old.plist.bak", {{"Label", "com.user.bak"}});
    // The length is given so that the array holds the eight bytes of the header and the three
    // broken ones. The file cannot be read and is left out without disturbing the others.
    Fixture::write(agents + "corrupt.plist", QByteArray("bplist00\xff\xff\xff", 11));
    job(agents + "com.user.four.plist", {{"Label", "com.user.four"}, {"Program", "/usr/bin/tool"}});
    const QString global = fx.inRoot("/Library/LaunchAgents/");
    job(global + "com.global.agent.plist",
        {{"Label", "com.global.agent"}, {"Program", "/Applications/Foo.app/Contents/MacOS/foo"}});
    job(global + "com.bar.app.helper.x.plist", {{"Label", "com.bar.app.helper.x"}, {"Program", "/usr/bin/tool"}});
    // The folder on disk is "Foo.app", so on a file system that heeds case this program does not
    // exist.
    job(global + "upper.plist", {{"Label", "Zed.upper"}, {"Program", "/Applications/Foo.APP/Contents/MacOS/foo"}});
    const QString daemons = fx.inRoot("/Library/LaunchDaemons/");
    job(daemons + "on.plist", {{"Label", "com.sys.on"}, {"Program", "/usr/bin/tool"}});
    job(daemons + "off.plist", {{"Label", "com.sys.off"}, {"Program", "/usr/bin/tool"}});
    // Shares its label with a user agent that launchctl lists as running. The daemon must not pick
    // up that state.
    job(daemons + "running-in-list.plist", {{"Label", "com.user.running"}, {"Program", "/usr/bin/tool"}});

    const QList<LaunchItem> items = StartupManager::scan();
    // Folds label, scope and state into one string per item, so that a single comparison covers
    // them all and the sorting as well.
    QStringList order;
    for (const LaunchItem& i : items)
        order << i.label + "/" + LaunchItem::rawValue(i.scope) + (i.running ? "/running" : "")
                + (i.disabled ? "/disabled" : "");
    // Within each group the items go by label with capitals first, which puts "Zed.upper" ahead of
    // "com.user.empty". Of two items with the same label, the user's comes before the system's.
    EXPECT_EQ(
        order,
        (QStringList{// Warnings first: the one without program, the missing Foo.APP program.
                     "Zed.upper/global", "com.user.empty/user", "com.bar.app.helper.x/global",
                     "com.global.agent/global/disabled", "com.sys.off/system/disabled", "com.sys.on/system/running",
                     "com.user.four/user", "com.user.running/user/running",
                     // The daemon of the same label asks launchd about itself, not the list.
                     "com.user.running/system", "com.user.stopped/user/disabled", "nolabel/user", "numberlabel/user"}));

    // Returns the first item with the label, or an empty one if there is none, so a lost item
    // fails the expectation that follows instead of crashing. The label used twice is not looked
    // up this way.
    const auto find = [&](const QString& label) {
        for (const LaunchItem& i : items)
            if (i.label == label)
                return i;
        return LaunchItem();
    };
    EXPECT_EQ(find("com.user.stopped").program, "/usr/bin/tool");
    EXPECT_EQ(find("numberlabel").program, "/usr/bin/tool") << "a Program that is not text falls back to the arguments";
    EXPECT_EQ(find("com.user.empty").program, std::nullopt);
    EXPECT_EQ(find("com.global.agent").ownerApp, fx.inRoot("/Applications/Foo.app"))
        << "by the bundle holding the program";
    // Its program, "/usr/bin/tool", lies in no bundle, so the owner is found by shortening the
    // label: "com.bar.app.helper.x", "com.bar.app.helper", then "com.bar.app", which matches.
    EXPECT_EQ(find("com.bar.app.helper.x").ownerApp, fx.inRoot("/Applications/Bar.app")) << "by label, case folded";
    EXPECT_EQ(find("Zed.upper").ownerApp, std::nullopt)
        << "Foo.APP is not a bundle step, and no application is \"zed.upper\"";
    EXPECT_EQ(find("Zed.upper").warnings, QStringList{missing});
    EXPECT_EQ(find("nolabel").plist, agents + "nolabel.plist");
}

// The items have no program, so only the label can decide. The index contains "com" as a trap:
// "com.other.agent" is shortened to "com.other" and no further, and the bare label "com" finds
// nothing either.
TEST(StartupScan, OwnerByLabelTriesLongestPrefixesButNeverOneComponent)
{
    // Keys are lower-case bundle identifiers. Labels are folded to match, as
    // "ORG.Sample.Tool.agent" shows, and empty components are dropped, so "org..sample..tool" is
    // looked up as "org.sample.tool".
    const QHash<QString, QString> index{{"com", "/Applications/Com.app"},
                                        {"com.example", "/Applications/Example.app"},
                                        {"org.sample.tool", "/Applications/Tool.app"}};
    const struct {
        QString label;
        std::optional<QString> owner;
    } cases[] = {
        {"com.example.agent.helper", "/Applications/Example.app"},
        {"ORG.Sample.Tool.agent", "/Applications/Tool.app"},
        {"com.other.agent", std::nullopt},
        {"com", std::nullopt},
        {"org..sample..tool", "/Applications/Tool.app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupManager::ownerApp(item(c.label, std::nullopt), index), c.owner) << c.label.toStdString();
}

// A label counts only if it stands between two quotes and is followed by "disabled" or "true". The
// line without quotes and the one with an unclosed quote are passed over, and the reading goes on
// after them.
TEST(StartupScan, DisabledLabelsReadEveryMarker)
{
    const QString output = "disabled services = {\n"
                           "\t\"a.disabled\" => disabled\n\t\"a.enabled\" => enabled\n"
                           "\t\"b.true\" => true\n\t\"b.false\" => false\n"
                           "\tno quotes => disabled\n\t\"unclosed => disabled\n}\n";
    EXPECT_EQ(StartupManager::disabledLabels(output), (QSet<QString>{"a.disabled", "b.true"}));
    EXPECT_TRUE(StartupManager::disabledLabels("").isEmpty());
}

TEST(StartupScan, DamagedPropertyListsAreSkipped)
{
    Fixture fx;
    const QString agents = fx.inHome("Library/LaunchAgents/");
    const QByteArray good =
        Plist::serialize(QVariantMap{{"Label", "com.good"}, {"ProgramArguments", QVariantList{"/bin/true", "a", "b"}}});
    job(agents + "com.good.plist", {{"Label", "com.good"}, {"Program", "/bin/true"}}, true);
    // Half of a valid list, which must be rejected whole; no item may be made from the part that
    // is still readable.
    Fixture::write(agents + "truncated.plist", good.left(good.size() / 2));
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    QRandomGenerator random(21);
    for (int n = 0; n < 40; ++n) {
        QByteArray bytes = good;
        // Up to four bytes change, as a position may be drawn twice or a byte replaced by itself.
        // Some results may still be readable, so nothing is expected of these files except that
        // the scan gets past them.
        for (int k = 0; k < 4; ++k)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        Fixture::write(agents + QString("m%1.plist").arg(n), bytes);
    }
    const QList<LaunchItem> items = StartupManager::scan();
    // Compares paths and not labels, because a damaged copy that can still be read may carry the
    // label "com.good" as well.
    EXPECT_TRUE(std::any_of(items.cbegin(), items.cend(),
                            [&](const LaunchItem& i) { return i.plist == agents + "com.good.plist"; }));
    EXPECT_FALSE(std::any_of(items.cbegin(), items.cend(),
                             [&](const LaunchItem& i) { return i.plist == agents + "truncated.plist"; }));
}

// A row needs all its columns and a state in brackets. The row that begins with an empty mark and
// the one whose state has no brackets are dropped, and the two lines for "single", one of them
// without a team, give one row. The version in parentheses is cut from the identifier.
TEST(StartupExtensions, RowsFollowTheColumnRulesAndFindTheirHost)
{
    Fixture fx;
    fx.fakeTool("/usr/bin/systemextensionsctl",
                "printf '2 extension(s)\\n--- com.apple.system_extension.network_extension\\n'\n"
                "printf 'enabled\\tactive\\tteamID\\tbundleID (version)\\tname\\t[state]\\n'\n"
                "printf '*\\t*\\tAB12\\tcom.vpn.client.tunnel (1.2/3)\\tVPN Tunnel\\t[activated enabled]\\n'\n"
                "printf '*\\t*\\tCD34\\tio.proxy.app.helper.ext (2)\\tProxy\\t[activated enabled]\\n'\n"
                "printf '*\\t*\\tEF56\\tnet.gone.ext (1)\\tGone\\t[activated enabled]\\n'\n"
                "printf '\\t*\\tGH78\\tnet.empty.mark (1)\\tEmpty mark\\t[activated enabled]\\n'\n"
                "printf '*\\t*\\tIJ90\\tnet.nostate (1)\\tNo state\\tactivated\\n'\n"
                "printf '*\\t*\\tsingle (1)\\tSingle\\t[terminated waiting]\\n'\n"
                "printf '*\\t*\\tKL12\\tsingle (1)\\tSingle\\t[terminated waiting]\\n'\n");
    // Keeps every identifier the scan asks about, so the order and the number of lookups can be
    // checked, not just their outcome.
    QStringList asked;
    const auto lookup = [&](const QString& id) -> std::optional<QString> {
        asked << id;
        if (id == "com.vpn.client")
            return QString("/Applications/VPN.app");
        if (id == "io.proxy.app")
            return QString("/Applications/Proxy.app");
        return std::nullopt;
    };
    const QList<SystemExtensionInfo> rows = StartupManager::scanExtensions(lookup);
    EXPECT_EQ(rows,
              (QList<SystemExtensionInfo>{
                  {"com.vpn.client.tunnel", "VPN Tunnel", "activated enabled", "/Applications/VPN.app"},
                  {"io.proxy.app.helper.ext", "Proxy", "activated enabled", "/Applications/Proxy.app"},
                  {"net.gone.ext", "Gone", "activated enabled", std::nullopt},
                  {"single", "Single", "terminated waiting", std::nullopt},
              }));
    // The last component is cut off before the first question, and asking stops at the first
    // match: "io.proxy.app.helper.ext" asks for "io.proxy.app.helper", then "io.proxy.app". Unlike
    // the lookup by label, this one goes down to a single component, as "net" shows. "single" has
    // nothing to cut and asks nothing.
    EXPECT_EQ(asked, (QStringList{"com.vpn.client", "io.proxy.app.helper", "io.proxy.app", "net.gone", "net"}));
}

TEST(StartupExtensions, ThirdPartyKernelModulesStandInForExtensions)
{
    Fixture fx;
    // With neither a module list nor the tools in place, the answer is an empty list and not a
    // failure.
    EXPECT_TRUE(StartupManager::scanExtensions([](const QString&) { return std::nullopt; }).isEmpty());

    // The letters in parentheses are the kernel's taint flags: O marks a module built outside the
    // kernel tree, E an unsigned one, P a proprietary one. Only O gets a module listed, so "ext4"
    // and "proprietary" are left out. A name with a slash and a line with too few columns are
    // dropped as well.
    Fixture::write(fx.inRoot("/proc/modules"),
                   "ext4 1044480 1 - Live 0x0000000000000000\n"
                   "vboxdrv 696320 2 vboxnetadp,vboxnetflt, Live 0x0000000000000000 (OE)\n"
                   "zfs 5799936 6 zunicode,zzstd, Live 0x0000000000000000 (PO)\n"
                   "nvidia 56623104 10 - Live 0x0000000000000000 (POE)\n"
                   "proprietary 16384 0 - Live 0x0000000000000000 (P)\n"
                   "bad/name 16384 0 - Live 0x0000000000000000 (OE)\n"
                   "short (OE)\n");
    // The script fails unless "--" comes before the name, which keeps a module name from being
    // taken for an option. For zfs the first of two signers is kept. The signer given for nvidia
    // is ignored, since its flags already say it is unsigned.
    fx.fakeTool(
        "/usr/sbin/modinfo",
        "[ \"$1\" = -- ] || exit 1\n"
        "case \"$2\" in\n"
        "vboxdrv) printf 'filename:       /lib/modules/6.1.0/misc/vboxdrv.ko\\nversion:        7.0.10 r158379\\n"
        "description:    VirtualBox\\n' ;;\n"
        "zfs) printf 'filename:       /lib/modules/6.1.0/updates/dkms/zfs.ko\\nversion:        2.1.11-1\\n"
        "signer:         DKMS module signing key\\nsigner:         second\\n' ;;\n"
        "nvidia) printf 'filename: /lib/modules/6.1.0/updates/dkms/nvidia.ko\\nsigner: would be ignored\\n' ;;\n"
        "*) exit 1 ;;\n"
        "esac\n");
    // Modules already listed as loaded are not repeated, so zfs appears once. The two kernels of
    // v4l2loopback become one row that says "installed", not "built". Both spellings are read,
    // "name/version" and the older "name, version", and a line without a state is dropped.
    fx.fakeTool(
        "/usr/sbin/dkms",
        "[ \"$1\" = status ] || exit 1\n"
        "printf 'zfs/2.1.11, 6.1.0-10-amd64, x86_64: installed\\n'\n"
        "printf 'v4l2loopback/0.12.7, 6.1.0-10-amd64, x86_64: installed\\n'\n"
        "printf 'v4l2loopback/0.12.7, 6.1.0-9-amd64, x86_64: built\\n'\n"
        "printf 'acpi_call, 1.2.2, 5.10.0-8-amd64, x86_64: installed (WARNING! Diff between built and installed module!)\\n'\n"
        "printf 'evdi/1.14.1: added\\n'\n"
        "printf 'no state here\\n'\n");
    const auto module = [](const QString& name, const QString& state, const QString& file, const QString& version,
                           const QString& signer) {
        // A module has no separate identifier, so its name fills both places, and no application
        // owns it.
        SystemExtensionInfo m{name, name, state, std::nullopt};
        m.kernelModule = true;
        m.file = file;
        m.version = version;
        m.signer = signer;
        return m;
    };
    // Loaded modules come first, in the order of the module list, followed by those known only to
    // dkms. The state texts say loaded, built outside the tree and, where the E flag is set,
    // unsigned.
    EXPECT_EQ(
        StartupManager::scanExtensions([](const QString&) { return std::nullopt; }),
        (QList<SystemExtensionInfo>{
            module("vboxdrv", "已加载 · 树外模块 · 未签名", "/lib/modules/6.1.0/misc/vboxdrv.ko", "7.0.10 r158379", ""),
            module("zfs", "已加载 · 树外模块", "/lib/modules/6.1.0/updates/dkms/zfs.ko", "2.1.11-1",
                   "DKMS module signing key"),
            module("nvidia", "已加载 · 树外模块 · 未签名", "/lib/modules/6.1.0/updates/dkms/nvidia.ko", "", ""),
            module("v4l2loopback", "DKMS：installed", "", "0.12.7", ""),
            module("acpi_call", "DKMS：installed (WARNING! Diff between built and installed module!)", "", "1.2.2", ""),
            module("evdi", "DKMS：added", "", "1.14.1", ""),
        }));
}

namespace {

// systemctl as captured: the unit files and running units of each manager, and
// one `show` of everything either names.
void fakeSystemctl(const Fixture& fx)
{
    // The script turns a leading "--user" into "1", so system requests match with a leading space
    // and user requests with "1". "show" prints its whole block whichever units are asked for. The
    // quoted EOF keeps "$SSHD_OPTS" and the like as plain text, while "$HOME" in the user's answer
    // is expanded, so that path leads into the fixture's home.
    fx.fakeTool("/usr/bin/systemctl",
                "user=; [ \"$1\" = --user ] && { user=1; shift; }\n"
                "case \"$user $1\" in\n"
                "' list-unit-files') printf '%s\\n' 'ssh.service enabled enabled' 'sshd.service alias -' "
                "'cron.service enabled enabled' 'bluetooth.service disabled enabled' "
                "'debug-shell.service disabled disabled' 'getty@.service enabled enabled' 'dbus.service static -' "
                "'hwclock.service masked enabled' "
                "'sysstat.service enabled-runtime enabled' ;;\n"
                "' list-units') printf '%s\\n' 'ssh.service loaded active running OpenBSD Secure Shell server' "
                "'dbus.service loaded active running D-Bus System Message Bus' 'getty@tty1.service loaded active "
                "running Getty on tty1' ;;\n"
                "' show') cat <<'EOF'\n"
                "Id=bluetooth.service\nFragmentPath=/usr/lib/systemd/system/bluetooth.service\n"
                "UnitFileState=disabled\nUnitFilePreset=enabled\nActiveState=inactive\nSubState=dead\n"
                "ExecStart={ path=/usr/libexec/bluetooth/bluetoothd ; argv[]=/usr/libexec/bluetooth/bluetoothd ; "
                "ignore_errors=no ; start_time=[n/a] ; stop_time=[n/a] ; pid=0 ; code=(null) ; status=0/0 }\n\n"
                "Id=hwclock.service\nFragmentPath=\nUnitFileState=masked\nUnitFilePreset=enabled\n"
                "ActiveState=inactive\nSubState=dead\nExecStart=\n\n"
                "Id=cron.service\nFragmentPath=/usr/lib/systemd/system/cron.service\nUnitFileState=enabled\n"
                "UnitFilePreset=enabled\nActiveState=inactive\nSubState=dead\n"
                "ExecStart={ path=/usr/sbin/cron ; argv[]=/usr/sbin/cron -f $EXTRA_OPTS ; ignore_errors=no }\n\n"
                "Id=dbus.service\nFragmentPath=/usr/lib/systemd/system/dbus.service\nUnitFileState=static\n"
                "UnitFilePreset=\nActiveState=active\nSubState=running\n"
                "ExecStart={ path=/usr/bin/dbus-daemon ; argv[]=/usr/bin/dbus-daemon --system ; ignore_errors=no }\n\n"
                "Id=getty@tty1.service\nFragmentPath=/usr/lib/systemd/system/getty@.service\nUnitFileState=enabled\n"
                "UnitFilePreset=enabled\nActiveState=active\nSubState=running\n"
                "ExecStart={ path=/sbin/agetty ; argv[]=/sbin/agetty -o -p -- \\\\u --noclear - $TERM ; }\n\n"
                "Id=ssh.service\nFragmentPath=/usr/lib/systemd/system/ssh.service\nUnitFileState=enabled\n"
                "UnitFilePreset=enabled\nActiveState=active\nSubState=running\n"
                "ExecStart={ path=/usr/sbin/sshd ; argv[]=/usr/sbin/sshd -D $SSHD_OPTS ; ignore_errors=no }\n\n"
                "Id=sysstat.service\nFragmentPath=/etc/systemd/system/sysstat.service\nUnitFileState=enabled-runtime\n"
                "UnitFilePreset=enabled\nActiveState=active\nSubState=exited\n"
                "ExecStart={ path=/usr/lib/sysstat/debian-sa1 ; argv[]=/usr/lib/sysstat/debian-sa1 --boot ; }\n"
                "EOF\n;;\n"
                "'1 list-unit-files') printf '%s\\n' 'pipewire.service enabled enabled' "
                "'sync.service enabled enabled' 'dbus.service static -' ;;\n"
                "'1 list-units') printf '%s\\n' 'pipewire.service loaded active running PipeWire' ;;\n"
                "'1 show') printf 'Id=pipewire.service\\nFragmentPath=/usr/lib/systemd/user/pipewire.service\\n"
                "UnitFileState=enabled\\nUnitFilePreset=enabled\\nActiveState=active\\nSubState=running\\n"
                "ExecStart={ path=/usr/bin/pipewire ; argv[]=/usr/bin/pipewire ; }\\n\\n"
                "Id=sync.service\\nFragmentPath=%s\\nUnitFileState=enabled\\nUnitFilePreset=enabled\\n"
                "ActiveState=failed\\nSubState=failed\\nExecStart=\\n' \"$HOME/.config/systemd/user/sync.service\" ;;\n"
                "*) exit 1 ;;\n"
                "esac\n");
}

// Gives "label/scope", then "/running" and "/disabled" where they apply, then the program, or "-"
// if there is none.
QStringList describe(const QList<LaunchItem>& items)
{
    QStringList out;
    for (const LaunchItem& i : items)
        out << i.label + "/" + LaunchItem::rawValue(i.scope) + (i.running ? "/running" : "")
                + (i.disabled ? "/disabled" : "") + " " + i.program.value_or("-");
    return out;
}

} // namespace

TEST(StartupScan, ServicesSystemdStartsAreTheAgentsAndDaemons)
{
    Fixture fx;
    fakeSystemctl(fx);
    // Makes sshd the one program here with a signer; the files written next belong to no package.
    writeDpkg(fx, {{"openssh-server", "1:9.2p1-2", {{"/usr/sbin/sshd", "sshd"}}}});
    for (const char* p : {"/usr/libexec/bluetooth/bluetoothd", "/usr/sbin/cron", "/usr/bin/dbus-daemon", "/sbin/agetty",
                          "/usr/lib/sysstat/debian-sa1", "/usr/bin/pipewire"})
        Fixture::write(fx.inRoot(p), "x");
    const QList<LaunchItem> items = StartupManager::scan();
    // bluetooth is listed because it is off although its preset is on, whereas debug-shell is off
    // in both. "getty@tty1" comes from the running units and not from its template. sysstat is
    // active but has exited, so it is not marked as running.
    EXPECT_EQ(describe(items),
              (QStringList{
                  // Unsigned programs lead, as any item with a warning does.
                  "bluetooth.service/system/disabled /usr/libexec/bluetooth/bluetoothd",
                  "cron.service/system /usr/sbin/cron",
                  "dbus.service/system/running /usr/bin/dbus-daemon",
                  "getty@tty1.service/system/running /sbin/agetty",
                  "pipewire.service/user/running /usr/bin/pipewire",
                  "sync.service/user -",
                  "sysstat.service/system /usr/lib/sysstat/debian-sa1",
                  "ssh.service/system/running /usr/sbin/sshd",
              }))
        << "no alias, template, masked unit or unit disabled by its preset; a running static unit counts";
    // ssh comes last because it alone has no warning. This and the index below rely on the order
    // just checked.
    const LaunchItem ssh = items.last();
    EXPECT_TRUE(ssh.unit);
    // The manager names the unit file without the fixture root; the item must have it with the
    // root in front.
    EXPECT_EQ(ssh.plist, fx.inRoot("/usr/lib/systemd/system/ssh.service"));
    EXPECT_EQ(ssh.signer, "Debian: openssh-server 1:9.2p1-2");
    EXPECT_EQ(items[5].plist, fx.inHome(".config/systemd/user/sync.service"));
    EXPECT_EQ(items[5].warnings, QStringList{noProgram});
}

// A user service the administrator enabled for every user (pulseaudio, linked in
// /etc/systemd/user) is a machine-wide agent, not the user's own; masked by this
// user it stays in view, switched off, shown by the administrator's file. So with
// the manager's answer, and from the files where the manager does not answer.
TEST(StartupScan, UserServicesEnabledForEveryUserAreMachineWide)
{
    Fixture fx;
    fx.fakeTool(
        "/usr/bin/systemctl",
        "case \"$*\" in\n"
        "'--global list-unit-files'*) printf '%s\\n' 'pulseaudio.service enabled enabled' "
        "'pipewire.service disabled enabled' 'dbus.service static -' ;;\n"
        "'--user list-unit-files'*) printf '%s\\n' 'pulseaudio.service masked enabled' "
        "'pipewire.service enabled enabled' ;;\n"
        "'--user show'*) [ -e \"$QUELDA_SYSTEM_ROOT/no-manager\" ] && exit 1\n"
        "  printf 'Id=pipewire.service\\nFragmentPath=/usr/lib/systemd/user/pipewire.service\\n"
        "UnitFileState=enabled\\nUnitFilePreset=enabled\\nActiveState=active\\nSubState=running\\n"
        "ExecStart={ path=/usr/bin/pipewire ; argv[]=/usr/bin/pipewire ; }\\n\\n"
        "Id=pulseaudio.service\\nFragmentPath=%s\\nUnitFileState=masked\\nUnitFilePreset=enabled\\n"
        "ActiveState=inactive\\nSubState=dead\\nExecStart=\\n' \"$HOME/.config/systemd/user/pulseaudio.service\" ;;\n"
        "*) exit 1 ;;\n"
        "esac\n");
    // A link to /dev/null is how systemd masks a unit. The item must not be shown by this file,
    // but by the one written next.
    Fixture::symlink("/dev/null", fx.inHome(".config/systemd/user/pulseaudio.service"));
    const QString pulse = Fixture::write(fx.inRoot("/usr/lib/systemd/user/pulseaudio.service"),
                                         "[Service]\nExecStart=/usr/bin/pulseaudio --daemonize=no\n");
    Fixture::write(fx.inRoot("/usr/lib/systemd/user/pipewire.service"), "[Service]\nExecStart=/usr/bin/pipewire\n");
    // The run with the manager must come first, because the marker file that silences it stays in
    // place once written.
    for (const bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "the manager answers" : "from the files");
        if (!manager)
            Fixture::write(fx.inRoot("/no-manager"));
        QList<LaunchItem> items = StartupManager::scan();
        // Sorting by label fixes which item stands at which index in both runs.
        std::sort(items.begin(), items.end(),
                  [](const LaunchItem& a, const LaunchItem& b) { return a.label < b.label; });
        ASSERT_EQ(items.size(), 2);
        // The running state is left out here, as it is known only while the manager answers.
        EXPECT_EQ(items[0].label + "/" + LaunchItem::rawValue(items[0].scope), "pipewire.service/user");
        // The program is read from the ExecStart of the administrator's file, as the manager's own
        // answer for the masked unit leaves it empty.
        EXPECT_EQ(describe({items[1]}), QStringList{"pulseaudio.service/global/disabled /usr/bin/pulseaudio"});
        EXPECT_EQ(items[1].plist, pulse);
    }
}

// An answer past the manager's bound is cut off and counts as none: the units are
// listed from their files, as for a manager that does not answer.
TEST(StartupScan, AnOversizedAnswerOfTheManagerCountsAsNone)
{
    Fixture fx;
    // "show" sends twenty million line breaks and only then a valid record that calls the unit
    // running. If that record were read, the result would be "late.service/running"; without the
    // mark it must have come from the unit file.
    fx.fakeTool("/usr/bin/systemctl",
                "case \"$1\" in\n"
                "list-unit-files) echo 'late.service enabled enabled' ;;\n"
                "show) head -c 20000000 /dev/zero | tr '\\0' '\\n'\n"
                "  printf 'Id=late.service\\nUnitFileState=enabled\\nActiveState=active\\nSubState=running\\n' ;;\n"
                "*) exit 1 ;; esac\n");
    Fixture::write(fx.inRoot("/usr/lib/systemd/system/late.service"), "[Service]\nExecStart=/bin/true\n");
    QStringList found;
    for (const LaunchItem& i : StartupManager::scan())
        found << i.label + (i.running ? "/running" : "");
    EXPECT_EQ(found, QStringList{"late.service"});
}

TEST(StartupScan, WithoutTheServiceManagerEnabledUnitsComeFromTheirFiles)
{
    Fixture fx;
    // systemd is not this machine's init: only the unit files can be listed.
    fx.fakeTool("/usr/bin/systemctl",
                "case \"$1\" in list-unit-files) printf '%s\\n' "
                "'postgresql.service enabled enabled' 'gone.service enabled enabled' "
                "'networkd.service disabled enabled' 'rc.service masked enabled' "
                "'tmpfiles.service enabled enabled' ;;\n"
                "*) echo 'System has not been booted with systemd' >&2; exit 1 ;; esac\n");
    // Only an ExecStart in the Service section counts, so "/not/this" under Unit is ignored. The
    // "-" before the path is a systemd prefix and is not part of the program: "-/bin/true" gives
    // "/bin/true".
    Fixture::write(fx.inRoot("/usr/lib/systemd/system/postgresql.service"),
                   "[Unit]\nDescription=x\nExecStart=/not/this\n[Service]\nType=oneshot\n"
                   "ExecStart=-/bin/true\nExecReload=/bin/true\n");
    // The file in /etc wins over the one of the same name in /usr/lib, so "/wrong" must not show
    // up. The "@" is a prefix too, and the program ends at the first space.
    Fixture::write(fx.inRoot("/etc/systemd/system/networkd.service"), "[Service]\nExecStart=@/usr/lib/networkd x\n");
    Fixture::write(fx.inRoot("/usr/lib/systemd/system/networkd.service"), "[Service]\nExecStart=/wrong\n");
    Fixture::symlink("/dev/null", fx.inRoot("/etc/systemd/system/rc.service"));
    // A bare program name is found where systemd looks for it.
    Fixture::write(fx.inRoot("/usr/lib/systemd/system/tmpfiles.service"),
                   "[Service]\nExecStart=systemd-tmpfiles --create\n");
    // The file has to exist for the bare name to be resolved to "/usr/bin/systemd-tmpfiles".
    Fixture::write(fx.inRoot("/usr/bin/systemd-tmpfiles"), "x");
    QStringList found;
    for (const LaunchItem& i : StartupManager::scan())
        found << i.label + (i.running ? "/running" : "") + (i.disabled ? "/disabled" : "") + " " + i.plist + " "
                + i.program.value_or("-");
    // Sorted as text, so the comparison does not depend on which of these items carry warnings.
    found.sort();
    EXPECT_EQ(
        found,
        (QStringList{
            "networkd.service/disabled " + fx.inRoot("/etc/systemd/system/networkd.service") + " /usr/lib/networkd",
            "postgresql.service " + fx.inRoot("/usr/lib/systemd/system/postgresql.service") + " /bin/true",
            "tmpfiles.service " + fx.inRoot("/usr/lib/systemd/system/tmpfiles.service") + " /usr/bin/systemd-tmpfiles",
        }))
        << "neither a unit without a file nor a masked one";
}
