/*
 * Checks how default applications are looked up in and written to mimeapps.list files, and how the
 * Exec line of a desktop entry is quoted. System files lie in the fixture's root and the user's
 * data in its home, while the user's configuration has a temporary folder of its own, set through
 * the environment by Desktop.
 */
#include "DefaultApps.h"
#include "Fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The user's configuration folder and the current desktop, for one test.
struct Desktop {
    QTemporaryDir config;
    Desktop(const char* desktop)
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        // Unset so that folders named in the environment of whoever runs the tests cannot add
        // lists of their own.
        qunsetenv("XDG_CONFIG_DIRS");
        qunsetenv("XDG_DATA_DIRS");
    }
    ~Desktop()
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
};

QByteArray list(const char* type, const char* ids)
{
    return QByteArray("[Default Applications]\n") + type + '=' + ids + '\n';
}

} // namespace

TEST(DefaultApps, LookupFollowsTheListOrderAndSkipsWhatIsNotInstalled)
{
    Fixture fx;
    Desktop desktop("ubuntu:GNOME");
    // An id counts as installed when its entry exists, so gone.desktop is left out here.
    for (const char* app : {"sys.desktop", "data.desktop", "gnome.desktop", "user.desktop"})
        Fixture::write(fx.inRoot(QStringLiteral("/usr/share/applications/") + app), "[Desktop Entry]\n");

    // The lists are added from the weakest to the strongest, so each new one must change the
    // answer.
    Fixture::write(fx.inRoot("/usr/share/applications/mimeapps.list"), list("application/zip", "sys.desktop;"));
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "sys.desktop");
    EXPECT_EQ(DefaultApps::defaultFor("application/x-tar"), "");

    // User data before system data; an id that is not installed is passed over.
    Fixture::write(fx.inHome(".local/share/applications/mimeapps.list"),
                   list("application/zip", "gone.desktop;data.desktop;"));
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "data.desktop");
    // System configuration before any data folder, the desktop's own list first.
    Fixture::write(fx.inRoot("/etc/xdg/mimeapps.list"), list("application/zip", "sys.desktop"));
    Fixture::write(fx.inRoot("/etc/xdg/gnome-mimeapps.list"), list("application/zip", "gnome.desktop"));
    // The list is named after the desktop in lower case. "ubuntu" comes first in the setting but
    // has no list here, so GNOME's is used.
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "gnome.desktop");
    // The user's configuration before everything; other groups do not count.
    Fixture::write(desktop.config.path() + "/mimeapps.list",
                   "[Added Associations]\napplication/zip=sys.desktop;\n" + list("application/zip", "user.desktop;"));
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "user.desktop");

    // A file too large to be a list is not read (and not rewritten).
    Fixture::writeSized(desktop.config.path() + "/mimeapps.list", 2 << 20);
    // 2 << 20 bytes are 2 MiB. The lookup passes on to the next list, where gnome.desktop is the
    // answer.
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "gnome.desktop");
    EXPECT_FALSE(DefaultApps::setDefault({"application/zip"}, "user.desktop"));
}

TEST(DefaultApps, SettingAndRemovingEditOnlyTheirTypes)
{
    Fixture fx;
    Desktop desktop("");
    const QString path = desktop.config.path() + "/mimeapps.list";
    Fixture::write(path,
                   "# mine\n[Default Applications]\ntext/plain=kate.desktop;\napplication/zip=ark.desktop;\n\n"
                   "[Removed Associations]\nimage/png=gimp.desktop;\n");
    ASSERT_TRUE(DefaultApps::setDefault({"application/zip", "application/x-xz"}, "q.desktop"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new id goes in front of ark.desktop, which stays as the next choice. The type that had
    // no line gets one at the end of the group, before the blank line, and all else is kept byte
    // for byte.
    EXPECT_EQ(file.readAll(),
              "# mine\n[Default Applications]\ntext/plain=kate.desktop;\napplication/zip=q.desktop;ark.desktop;\n"
              "application/x-xz=q.desktop;\n\n[Removed Associations]\nimage/png=gimp.desktop;\n");
    file.close();
    ASSERT_TRUE(DefaultApps::removeDefault({"application/zip", "application/x-xz"}, "q.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Removing restores the starting text: ark.desktop leads again, and the application/x-xz line
    // goes altogether because no id is left on it.
    EXPECT_EQ(file.readAll(),
              "# mine\n[Default Applications]\ntext/plain=kate.desktop;\napplication/zip=ark.desktop;\n\n"
              "[Removed Associations]\nimage/png=gimp.desktop;\n");
}

TEST(DefaultApps, ExecLineQuotesThePath)
{
    // %F takes the files to open. A path with a space or a shell character is put in quotes, and a
    // dollar sign is escaped twice, once for the quotes and once for the entry's string: $ becomes
    // \$ and then \\$ in the file. A percent sign is doubled, or it would start a field code.
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/q/QueldaToolkit", "/opt/q/QueldaToolkit %F"},
        {"/opt/my apps/Q", "\"/opt/my apps/Q\" %F"},
        {"/opt/$x`y\"z/Q", "\"/opt/\\\\$x\\\\`y\\\\\"z/Q\" %F"},
        {"/opt/100%/Q", "/opt/100%%/Q %F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultApps::execLine(c.program), c.exec) << c.program;
    // A line break would start a line of its own in the entry.
    EXPECT_FALSE(DefaultApps::installEntry("q.desktop", "Q", "/opt/q\nExec=evil", {"application/zip"}));
}
