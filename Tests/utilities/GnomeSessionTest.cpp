#include "DesktopPicture.h"
#include "FakeDesktop.h"
#include "KeyboardMirror.h"
#include "Process.h"
#include "QuickToggles.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr auto childFlag = "QUELDA_GNOME_SESSION_CHILD";

} // namespace

// A GNOME session as the desktop's own settings library runs it, with its key-file
// store (GSETTINGS_BACKEND=keyfile) rather than a test's: dark mode, a picture whose
// path holds an apostrophe, and Caps Lock as Escape all land in GNOME's settings.
// The work runs in a child process, since the library takes its store from the
// environment once per process.
TEST(GnomeSession, TheSwitchesLandInGnomesOwnStore)
{
    Fixture fx;
    QString schemas;
    {
        FakeDesktop gnome(fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
        schemas = fx.base() + QStringLiteral("/desktop/schemas");
    }
    const QString picture = Fixture::write(fx.inHome(QStringLiteral("Pictures/it's mine.jpg")), "x");
    Process::Options options;
    options.captureErr = true;
    options.timeLimitMs = 120000;
    options.extraEnv = {{QString::fromLatin1(childFlag), picture},
                        {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
                        {QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile")},
                        {QStringLiteral("GSETTINGS_SCHEMA_DIR"), schemas},
                        {QStringLiteral("XDG_CONFIG_HOME"), fx.inHome(QStringLiteral(".config"))}};
    const Process::Result child = Process::run(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--gtest_filter=GnomeSession.Child")}, options);
    ASSERT_EQ(child.exitStatus, 0) << child.out.toStdString() << child.err.toStdString();
    ASSERT_TRUE(child.out.contains("[  PASSED  ] 1 test")) << child.out.toStdString();

    QFile keyFile(fx.inHome(QStringLiteral(".config/glib-2.0/settings/keyfile")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(keyFile.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("xkb-options=['caps:escape']"))) << text.toStdString();
    // GVariant's text form quotes a string holding an apostrophe with double quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("picture-uri=\"file://") + picture.toUtf8().replace(" ", "%20") + "\"\n"))
        << text.toStdString();
}

TEST(GnomeSession, Child)
{
    const QString picture = qEnvironmentVariable(childFlag);
    if (picture.isEmpty())
        GTEST_SKIP() << "runs only as the child of TheSwitchesLandInGnomesOwnStore";
    for (const QuickToggle& t : QuickToggles::all()) {
        if (t.id == u"darkMode")
            t.write(true);
    }
    const DesktopPicture::Backend desktop = DesktopPicture::backend();
    EXPECT_FALSE(desktop.write(picture).has_value());
    EXPECT_EQ(desktop.read(), picture);
    KeyboardMirror keyboards([] { return QList<KeyboardMirror::XDevice>(); });
    EXPECT_EQ(keyboards.reach(), KeyboardMirror::Reach::everyKeyboard);
    keyboards.apply({{1, 1, QStringLiteral("K"), QList<QPair<qint64, qint64>>{{0x700000039, 0x700000029}}}});
}
