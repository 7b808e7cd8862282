#include "QuickToggles.h"
#include "FakeDesktop.h"
#include "Fixture.h"
#include "GioSettings.h"
#include "PreferenceDomain.h"
#include "SystemAppearance.h"
#include "Tools.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QuickToggle& toggle(const QString& id)
{
    for (const QuickToggle& t : QuickToggles::all()) {
        if (t.id == id)
            return t;
    }
    throw std::out_of_range(id.toStdString());
}

// A `defaults` that records its arguments, one line per run, and prints `output`.
QString recordingDefaults(const Fixture& fx, const QByteArray& output = {})
{
    const QString log = fx.inHome("defaults.log");
    fx.fakeTool("/usr/bin/defaults", "echo \"$@\" >> '" + log.toUtf8() + "'\nprintf '" + output + "'");
    return log;
}

} // namespace

TEST(QuickToggles, TheSixInOrder)
{
    QStringList ids;
    for (const QuickToggle& t : QuickToggles::all())
        ids.append(t.id);
    EXPECT_EQ(ids, (QStringList{"darkMode", "hideDesktop", "hiddenFiles", "extensions", "dockAutohide", "shotShadow"}));
    EXPECT_EQ(toggle("dockAutohide").title, "自动隐藏程序坞");
    EXPECT_EQ(toggle("hideDesktop").icon, "eye.slash");
}

TEST(QuickToggles, DefaultsBoolIsTrueOnlyForOne)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"1\\n", true}, {"0\\n", false}, {"", false}, {"true\\n", false}, {"  1 \\n", true}};
    for (const auto& [output, expected] : cases) {
        SCOPED_TRACE(output.toStdString());
        Fixture fx;
        const QString log = recordingDefaults(fx, output);
        EXPECT_EQ(QuickToggles::defaultsBool("com.apple.dock", "autohide"), expected);
        EXPECT_EQ(Fixture::lines(log), QStringList{"read com.apple.dock autohide"});
    }
}

TEST(QuickToggles, EveryWriteRunsDefaultsThenRestartsItsProgram)
{
    struct Case {
        const char* id;
        bool on;
        const char* command;
        const char* restart;
    };
    const Case cases[] = {
        {"hideDesktop", true, "write com.apple.finder CreateDesktop -bool false", "killall Finder"},
        {"hideDesktop", false, "write com.apple.finder CreateDesktop -bool true", "killall Finder"},
        {"hiddenFiles", true, "write com.apple.finder AppleShowAllFiles -bool true", "killall Finder"},
        {"hiddenFiles", false, "write com.apple.finder AppleShowAllFiles -bool false", "killall Finder"},
        {"extensions", true, "write NSGlobalDomain AppleShowAllExtensions -bool true", "killall Finder"},
        {"extensions", false, "write NSGlobalDomain AppleShowAllExtensions -bool false", "killall Finder"},
        {"dockAutohide", true, "write com.apple.dock autohide -bool true", "killall Dock"},
        {"dockAutohide", false, "write com.apple.dock autohide -bool false", "killall Dock"},
        {"shotShadow", true, "write com.apple.screencapture disable-shadow -bool true", "killall SystemUIServer"},
        {"shotShadow", false, "write com.apple.screencapture disable-shadow -bool false", "killall SystemUIServer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.on ? " on" : " off"));
        Fixture fx;
        const QString log = recordingDefaults(fx);
        Tools::clearRecordedRequests();
        toggle(c.id).write(c.on);
        EXPECT_EQ(Fixture::lines(log), QStringList{c.command});
        EXPECT_EQ(Tools::recordedRequests(), QStringList{c.restart});
    }
}

TEST(QuickToggles, DesktopIconsAreHiddenWhenFinderDrawsNoDesktop)
{
    const std::pair<QByteArray, bool> cases[] = {{"", false}, {"0\\n", true}, {"1\\n", false}};
    for (const auto& [output, on] : cases) {
        SCOPED_TRACE(output.toStdString());
        Fixture fx;
        recordingDefaults(fx, output);
        EXPECT_EQ(toggle("hideDesktop").read(), on);
    }
}

TEST(QuickToggles, WritesGoIntoTheDomainsAndASameStateWriteStillRestarts)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    const QuickToggle& hide = toggle("hideDesktop");
    EXPECT_FALSE(hide.read());
    hide.write(true);
    EXPECT_TRUE(PreferenceDomain::named("com.apple.finder").isBool("CreateDesktop"));
    EXPECT_FALSE(PreferenceDomain::named("com.apple.finder").boolValue("CreateDesktop"));
    EXPECT_TRUE(hide.read());
    hide.write(true);
    EXPECT_EQ(Tools::recordedRequests(), (QStringList{"killall Finder", "killall Finder"}));

    // File managers here always show extensions: the switch reads on and a write
    // changes nothing.
    EXPECT_TRUE(toggle("extensions").read());
    toggle("extensions").write(false);
    EXPECT_FALSE(PreferenceDomain::named(PreferenceDomain::globalDomain).object("AppleShowAllExtensions"));
    EXPECT_TRUE(toggle("extensions").read());
}

// On GNOME the switches are GNOME's settings: dark mode is its colour scheme, hidden
// files the file chooser's, and nothing of it lands in an emulated domain.
TEST(QuickToggles, GnomeSwitchesAreGnomesSettings)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnomeWithExtensions());
    const QString iface = QStringLiteral("org.gnome.desktop.interface");
    EXPECT_FALSE(toggle("darkMode").read());
    toggle("darkMode").write(true);
    EXPECT_EQ(GioSettings::get(iface, "color-scheme"), QVariant(QStringLiteral("prefer-dark")));
    EXPECT_TRUE(toggle("darkMode").read());
    EXPECT_TRUE(SystemAppearance::dark());

    toggle("hiddenFiles").write(true);
    EXPECT_EQ(GioSettings::get("org.gtk.Settings.FileChooser", "show-hidden"), QVariant(true));
    toggle("shotShadow").write(true);
    EXPECT_EQ(GioSettings::get("org.gnome.gnome-screenshot", "border-effect"), QVariant(QStringLiteral("none")));
    toggle("dockAutohide").write(true);
    EXPECT_TRUE(toggle("dockAutohide").read());
    for (const char* domain : {"com.apple.finder", "com.apple.screencapture", "com.apple.dock", "NSGlobalDomain"})
        EXPECT_FALSE(PreferenceDomain::named(domain).exists()) << domain;
    for (const QuickToggle& t : QuickToggles::all())
        EXPECT_EQ(t.unavailable(),
                  t.id == u"extensions" ? QStringLiteral("Linux 的文件管理器总是显示文件扩展名。") : QString())
            << t.id.toStdString();
}

TEST(QuickToggles, DarkModeGoesThroughTheAppearanceScriptAndRestartsNothing)
{
    EXPECT_EQ(QuickToggles::darkModeScript(true),
              "tell application \"System Events\" to tell appearance preferences to set dark mode to true");
    Fixture fx;
    Tools::clearRecordedRequests();
    const QuickToggle& dark = toggle("darkMode");
    EXPECT_FALSE(dark.read());
    dark.write(true);
    EXPECT_EQ(PreferenceDomain::named(PreferenceDomain::globalDomain).string("AppleInterfaceStyle"), "Dark");
    EXPECT_TRUE(dark.read());
    dark.write(false);
    EXPECT_FALSE(PreferenceDomain::named(PreferenceDomain::globalDomain).object("AppleInterfaceStyle"));
    EXPECT_FALSE(SystemAppearance::dark());
    EXPECT_TRUE(Tools::recordedRequests().isEmpty());
}
