/*
 * Looks up application bundles by identifier in folder trees the tests write themselves: each test
 * sets up a Fixture, puts Info.plist files below its root or home, and compares the path
 * LaunchServices returns with the folder written. A bundle outside the application folders is
 * found only once it is registered, either in process through registerBundle or by running the
 * registration tool as a child process. What such a child stores has to be visible to lookups in
 * the test process. A fake can stand in front of the folders, and they answer again when it is
 * destroyed.
 */
#include "LaunchServices.h"
#include "FakeLaunchServices.h"
#include "Fixture.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Returns the folder it was given so that a test can keep it as the expected answer. A second call
// on the same folder replaces the identifier, which the test of a changed file relies on.
QString app(const QString& folder, const QString& identifier)
{
    Fixture::writePlist(folder + "/Contents/Info.plist", QVariantMap{{"CFBundleIdentifier", identifier}});
    return folder;
}

Process::Result lsregister(const QStringList& args)
{
    Process::Options options;
    // The refusal checks read the tool's message from err, so its error output has to be captured.
    options.captureErr = true;
    return Tools::run(QString::fromLatin1(Tools::lsregisterPath), args, options);
}

// Runs the registration tool once for each bundle, all at the same time; true when
// every run succeeded.
bool lsregisterAtOnce(const QString& flag, const QStringList& bundles)
{
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& bundle : bundles) {
        runs.push_back(std::make_unique<QProcess>());
        // start returns without waiting for the end, which lets the runs overlap. The path is an
        // argument of its own, so the blank in "App 3.app" does not split it.
        runs.back()->start(Tools::executable(QString::fromLatin1(Tools::lsregisterPath)), {flag, bundle});
    }
    bool ok = true;
    // ok stands last in the condition: after one failure the remaining runs are still waited for,
    // and none is destroyed while it may be running.
    for (const auto& run : runs)
        ok =
            run->waitForFinished(patienceMs) && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0 && ok;
    return ok;
}

} // namespace

TEST(LaunchServices, FindsInstalledApplicationsByIdentifier)
{
    Fixture fx;
    const QString system = app(fx.inRoot("/Applications/Editor.app"), "com.example.Editor");
    // Same identifier as the system's copy but for case, so the lookup has two candidates to
    // choose from.
    app(fx.inHome("Applications/Editor Copy.app"), "com.example.editor");
    const QString nested = app(fx.inRoot("/Applications/Tools/Viewer.app"), "com.example.viewer");
    // A bundle inside another bundle is not found, while the plain folder Tools above is searched.
    app(fx.inRoot("/Applications/Suite.app/Contents/Helper.app"), "com.example.helper");
    app(fx.inRoot("/Applications/.Hidden.app"), "com.example.hidden");
    Fixture::write(fx.inRoot("/Applications/Broken.app/Contents/Info.plist"), "not a property list");
    // The identifier is a number here. Asking for "7" below shows that it is not converted to text
    // and matched.
    Fixture::writePlist(fx.inRoot("/Applications/Typed.app/Contents/Info.plist"),
                        QVariantMap{{"CFBundleIdentifier", 7}});

    EXPECT_EQ(LaunchServices::urlForApplication("COM.EXAMPLE.EDITOR"), system)
        << "identifiers compare without case; the system folder comes first";
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.viewer"), nested);
    for (const char* unknown : {"com.example.helper", "com.example.hidden", "7", "", "com.example.none"})
        EXPECT_EQ(LaunchServices::urlForApplication(unknown), std::nullopt) << unknown;
}

TEST(LaunchServices, ReadsAnInformationFileAgainWhenItChanges)
{
    Fixture fx;
    const QString bundle = app(fx.inRoot("/Applications/Mover.app"), "com.example.before");
    ASSERT_EQ(LaunchServices::urlForApplication("com.example.before"), bundle);
    // The new identifier is longer, so the file differs in size even if both writes get the same
    // modification time.
    app(bundle, "com.example.after.with.a.longer.name");
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.before"), std::nullopt);
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.after.with.a.longer.name"), bundle);
}

TEST(LaunchServices, RegistrationToolAddsAndForgetsBundles)
{
    Fixture fx;
    // The apostrophe and the blank have to survive both the tool's arguments and the stored list.
    const QString placeholder = app(fx.inHome("Stubs/it's here.app"), "com.example.gone");
    ASSERT_EQ(LaunchServices::urlForApplication("com.example.gone"), std::nullopt) << "outside the application folders";

    const auto added = lsregister({"-f", placeholder});
    ASSERT_EQ(added.exitStatus, 0) << added.err.constData();
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.gone"), placeholder);
    EXPECT_EQ(LaunchServices::registeredBundles(), QStringList{placeholder});
    EXPECT_TRUE(QFile::exists(LaunchServices::registrationsFile())) << "the state is a file a user can read";
    EXPECT_EQ(lsregister({"-f", placeholder}).exitStatus, 0);
    EXPECT_EQ(LaunchServices::registeredBundles(), QStringList{placeholder}) << "registered once";

    EXPECT_EQ(lsregister({"-u", placeholder}).exitStatus, 0);
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.gone"), std::nullopt);
    EXPECT_TRUE(LaunchServices::registeredBundles().isEmpty());

    // Three kinds of refusal: a bundle that does not exist, a flag without a path, and an unknown
    // flag. Each must fail with a message.
    for (const QStringList& refused :
         {QStringList{"-f", fx.inHome("missing.app")}, QStringList{"-f"}, QStringList{"-x", placeholder}}) {
        const auto r = lsregister(refused);
        EXPECT_NE(r.exitStatus, 0) << refused.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// Every run reads the list, changes it and writes it back; runs at the same time
// must not write over each other's changes.
TEST(LaunchServices, RegistrationsMadeAtOnceAreAllKept)
{
    Fixture fx;
    QStringList bundles;
    for (int i = 0; i < 12; ++i)
        bundles << app(fx.inHome(QString("Stubs/App %1.app").arg(i)), QString("com.example.app%1").arg(i));

    ASSERT_TRUE(lsregisterAtOnce("-f", bundles));
    // Which run reaches the list first is up to the scheduler, so both lists are sorted before
    // they are compared.
    QStringList registered = LaunchServices::registeredBundles();
    registered.sort();
    QStringList expected = bundles;
    expected.sort();
    EXPECT_EQ(registered, expected);

    // App 0 to App 5 are taken out at once; App 6 to App 11 must remain.
    ASSERT_TRUE(lsregisterAtOnce("-u", bundles.mid(0, 6)));
    registered = LaunchServices::registeredBundles();
    registered.sort();
    expected = bundles.mid(6);
    expected.sort();
    EXPECT_EQ(registered, expected);
}

TEST(LaunchServices, RegisteredBundleThatWasDeletedNoLongerResolves)
{
    Fixture fx;
    // Neither folder is an application folder, so the answers below come from the registrations
    // alone.
    const QString first = app(fx.inHome("a/One.app"), "com.example.same");
    const QString second = app(fx.inHome("b/Two.app"), "com.example.same");
    ASSERT_TRUE(LaunchServices::registerBundle(first));
    ASSERT_TRUE(LaunchServices::registerBundle(second));
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.same"), second) << "the most recent registration";
    // The folder goes without being unregistered, so the lookup has to pass over it and fall back
    // to the older registration.
    QDir(second).removeRecursively();
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.same"), first);
}

TEST(LaunchServices, FakeAnswersInsteadOfTheFolders)
{
    Fixture fx;
    app(fx.inRoot("/Applications/Real.app"), "com.example.real");
    {
        // The inner block ends the fake's life before the last lookup. While it lives, even a
        // bundle that is on disk is not found.
        FakeLaunchServices fake;
        fake.add("com.example.Fake", "/Applications/Fake.app");
        EXPECT_EQ(LaunchServices::urlForApplication("com.example.fake"), "/Applications/Fake.app");
        EXPECT_EQ(LaunchServices::urlForApplication("com.example.real"), std::nullopt);
    }
    EXPECT_EQ(LaunchServices::urlForApplication("com.example.real"), fx.inRoot("/Applications/Real.app"));
}
