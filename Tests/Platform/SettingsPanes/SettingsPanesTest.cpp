/*
 * Checks how a macOS settings URL is turned into a page of the running Linux desktop. A table of
 * desktops, installed programs and URLs goes through the command lookup without starting anything;
 * a second test really opens two URLs and follows them to a fake control centre or to the
 * presenter callback. The presenter and the list of opened URLs belong to the class and not to an
 * object, so that test sets and clears them itself.
 */
#include "SettingsPanes.h"
#include "FakeDesktopSettings.h"
#include "Fixture.h"

#include <gtest/gtest.h>

namespace {

const QString users = "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension";
const QString firewall = "x-apple.systempreferences:com.apple.Network-Settings.extension";
const QString loginItems = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
const QString camera = SettingsPanes::securityPaneURL("Privacy_Camera");
const QString allFiles = SettingsPanes::securityPaneURL("Privacy_AllFiles");

// The program's name and arguments, or "-" when the desktop has no page.
QString pageOf(const QString& url)
{
    const auto line = SettingsPanes::command(url);
    // No value means that no page was found, which is kept apart from a command without arguments,
    // such as the XFCE one.
    if (!line)
        return "-";
    QStringList words = *line;
    // Only the text after the last slash is compared, since the folder the program is found in
    // depends on the fixture.
    words.first() = words.first().section('/', -1);
    return words.join(' ');
}

} // namespace

TEST(SettingsPanes, EachDesktopsOwnPageWhereItHasOne)
{
    // The expected page depends on three things at once: the desktop's name, the installed program
    // and the URL. The same users URL gives a page on GNOME with its program present, but "-"
    // without the program or with an empty desktop name.
    const struct {
        QByteArray desktop;
        QStringList programs;
        QString url;
        QString page;
    } cases[] = {
        {"ubuntu:GNOME", {"gnome-control-center"}, users, "gnome-control-center user-accounts"},
        {"GNOME", {"gnome-control-center"}, camera, "gnome-control-center camera"},
        {"GNOME", {"gnome-control-center"}, firewall, "-"},
        {"GNOME", {"gnome-control-center"}, allFiles, "-"},
        {"GNOME", {}, users, "-"},
        {"KDE", {"systemsettings"}, users, "systemsettings kcm_users"},
        {"KDE", {"systemsettings5"}, loginItems, "systemsettings5 kcm_autostart"},
        {"KDE", {"systemsettings"}, firewall, "-"},
        {"XFCE", {"xfce4-session-settings"}, loginItems, "xfce4-session-settings"},
        {"XFCE", {}, loginItems, "-"},
        {"XFCE", {"xfce4-session-settings"}, users, "-"},
        {"", {"gnome-control-center"}, users, "-"},
        {"GNOME", {"gnome-control-center"}, "x-apple.systempreferences:com.apple.Unknown", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.toStdString() + " " + c.url.toStdString());
        // Each case gets a fresh root, so programs and modules of one row cannot satisfy the next.
        Fixture fx;
        FakeDesktopSettings desktop(fx, c.desktop, c.programs);
        // Plasma's modules that are installed, except the firewall's.
        for (const char* module : {"kcm_users", "kcm_autostart"})
            Fixture::write(fx.inRoot(QString("/usr/lib/x86_64-linux-gnu/qt5/plugins/plasma/kcms/systemsettings/")
                                     + module + ".so"));
        EXPECT_EQ(pageOf(c.url), c.page);
    }
    EXPECT_EQ(SettingsPanes::settingName(firewall), "防火墙");
    EXPECT_EQ(SettingsPanes::settingName("x-apple.systempreferences:com.apple.Unknown"), "");
}

TEST(SettingsPanes, OpeningStartsTheDesktopsPageElseThePresenterShowsIt)
{
    Fixture fx;
    FakeDesktopSettings desktop(fx, "GNOME", {"gnome-control-center"});
    QStringList presented;
    SettingsPanes::setPresenter([&presented](const QString& url) {
        presented << url;
        return true;
    });
    // The presenter holds a reference to the local list, so it must be removed before that list
    // goes, even when an ASSERT leaves the test early.
    const struct Forget {
        ~Forget() { SettingsPanes::setPresenter({}); }
    } forget;
    SettingsPanes::clear();
    SettingsPanes::open(users);
    SettingsPanes::open(allFiles);
    // The page is opened by a separate program, whose call may be recorded only after open() has
    // returned.
    ASSERT_TRUE(waitFor([&] { return !desktop.calls().isEmpty(); }));
    EXPECT_EQ(desktop.calls(), QStringList{"gnome-control-center user-accounts"});
    EXPECT_EQ(presented, QStringList{allFiles});
    // Both URLs are recorded in the order of the calls, whichever way they were shown.
    EXPECT_EQ(SettingsPanes::opened(), (QStringList{users, allFiles}));
}
