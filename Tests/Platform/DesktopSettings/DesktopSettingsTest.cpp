#include "DesktopSettings.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "SessionDesktop.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

using Why = DesktopSettings::Availability::Why;

const QString dash = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");

} // namespace

TEST(SessionDesktop, EntriesAreTriedInOrder)
{
    struct Case {
        const char* variable;
        SessionDesktop::Kind kind;
        const char* name;
        bool shell = false; // GNOME Shell itself
    };
    const Case cases[] = {
        {"ubuntu:GNOME", SessionDesktop::Kind::gnome, "GNOME", true},
        {"GNOME-Classic:GNOME", SessionDesktop::Kind::gnome, "GNOME", true},
        {"Budgie:GNOME", SessionDesktop::Kind::gnome, "Budgie"},
        {"GNOME-Flashback:GNOME", SessionDesktop::Kind::gnome, "GNOME Flashback"},
        {"Unity:Unity7:ubuntu", SessionDesktop::Kind::gnome, "Unity"},
        {"X-Cinnamon", SessionDesktop::Kind::cinnamon, "Cinnamon"},
        {"KDE", SessionDesktop::Kind::kde, "KDE Plasma"},
        {"XFCE", SessionDesktop::Kind::xfce, "Xfce"},
        {"sway", SessionDesktop::Kind::other, "sway"},
        {"i3\x1b[31m", SessionDesktop::Kind::other, "i331m"},
        {"", SessionDesktop::Kind::none, ""},
    };
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    for (const Case& c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.variable);
        EXPECT_EQ(SessionDesktop::kind(), c.kind) << c.variable;
        EXPECT_EQ(SessionDesktop::name(), QString::fromUtf8(c.name)) << c.variable;
        EXPECT_EQ(SessionDesktop::gnomeShell(), c.shell) << c.variable;
    }
    qputenv("XDG_CURRENT_DESKTOP", saved);
}

// Each key reaches its GNOME setting in the setting's own terms, and reads back in
// the domain's.
TEST(DesktopSettings, GnomeKeysReachTheirSettings)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("ubuntu:GNOME"), FakeDesktop::gnomeWithExtensions());
    struct Case {
        const char* domain;
        const char* key;
        QVariant value;
        const char* schema;
        const char* setting;
        QVariant there;
    };
    const Case cases[] = {
        {"NSGlobalDomain", "AppleInterfaceStyle", QStringLiteral("Dark"), "org.gnome.desktop.interface", "color-scheme",
         QStringLiteral("prefer-dark")},
        {"NSGlobalDomain", "AppleShowScrollBars", QStringLiteral("Always"), "org.gnome.desktop.interface",
         "overlay-scrolling", false},
        {"com.apple.finder", "AppleShowAllFiles", true, "org.gtk.Settings.FileChooser", "show-hidden", true},
        {"com.apple.dock", "tilesize", qint64(64), "org.gnome.shell.extensions.dash-to-dock", "dash-max-icon-size",
         qint64(64)},
        {"com.apple.dock", "orientation", QStringLiteral("left"), "org.gnome.shell.extensions.dash-to-dock",
         "dock-position", QStringLiteral("LEFT")},
        {"com.apple.dock", "autohide-delay", qint64(0), "org.gnome.shell.extensions.dash-to-dock", "show-delay", 0.0},
        {"com.apple.screencapture", "disable-shadow", false, "org.gnome.gnome-screenshot", "border-effect",
         QStringLiteral("shadow")},
        {"com.apple.screencapture", "disable-shadow", true, "org.gnome.gnome-screenshot", "border-effect",
         QStringLiteral("none")},
        {"NSGlobalDomain", "com.apple.mouse.scaling", -1.0, "org.gnome.desktop.peripherals.mouse", "accel-profile",
         QStringLiteral("flat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.domain) + " " + c.key);
        EXPECT_TRUE(DesktopSettings::availability(c.domain, c.key).bridged());
        EXPECT_TRUE(DesktopSettings::write(c.domain, c.key, c.value));
        EXPECT_EQ(GioSettings::get(c.schema, c.setting), c.there);
        const auto back = DesktopSettings::read(c.domain, c.key);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toString(), c.value.toString());
    }

    // Light is GNOME's default scheme, which reads as no dark style.
    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QVariant()));
    EXPECT_EQ(GioSettings::get("org.gnome.desktop.interface", "color-scheme"), QVariant(QStringLiteral("default")));
    EXPECT_FALSE(DesktopSettings::read("NSGlobalDomain", "AppleInterfaceStyle"));
    // Values the desktop has no place for are refused.
    EXPECT_FALSE(DesktopSettings::write("com.apple.dock", "orientation", QStringLiteral("top")));
    EXPECT_FALSE(DesktopSettings::write("com.apple.finder", "AppleShowAllFiles", QStringLiteral("1")));
}

// Settings that take more than one key of the desktop: the Dock hides when it is not
// fixed and hides itself; the desktop's icons are an extension GNOME Shell enables.
TEST(DesktopSettings, GnomeSettingsOfSeveralKeys)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), FakeDesktop::gnomeWithExtensions());
    GioSettings::set(dash, "autohide", false);
    EXPECT_EQ(DesktopSettings::read("com.apple.dock", "autohide"), QVariant(false));
    EXPECT_TRUE(DesktopSettings::write("com.apple.dock", "autohide", true));
    EXPECT_EQ(GioSettings::get(dash, "dock-fixed"), QVariant(false));
    EXPECT_EQ(GioSettings::get(dash, "autohide"), QVariant(true));
    EXPECT_TRUE(DesktopSettings::write("com.apple.dock", "autohide", false));
    EXPECT_EQ(GioSettings::get(dash, "dock-fixed"), QVariant(true));
    EXPECT_EQ(DesktopSettings::read("com.apple.dock", "autohide"), QVariant(false));

    const QString shell = QStringLiteral("org.gnome.shell");
    GioSettings::set(shell, "enabled-extensions", QStringList{"a@b", "ding@rastersoft.com"});
    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "CreateDesktop"), QVariant(true));
    EXPECT_TRUE(DesktopSettings::write("com.apple.finder", "CreateDesktop", false));
    EXPECT_EQ(GioSettings::get(shell, "enabled-extensions"), QVariant(QStringList{"a@b"}));
    EXPECT_EQ(GioSettings::get(shell, "disabled-extensions"), QVariant(QStringList{"ding@rastersoft.com"}));
    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "CreateDesktop"), QVariant(false));
    EXPECT_TRUE(DesktopSettings::write("com.apple.finder", "CreateDesktop", true));
    EXPECT_EQ(GioSettings::get(shell, "enabled-extensions"), QVariant(QStringList{"a@b", "ding@rastersoft.com"}));
    EXPECT_EQ(GioSettings::get(shell, "disabled-extensions"), QVariant(QStringList{}));
}

// GNOME 43 as Debian ships it, without the Dock and desktop-icon extensions: each
// key says why it does nothing.
TEST(DesktopSettings, WhatGnome43Lacks)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    struct Case {
        const char* domain;
        const char* key;
        Why why;
        const char* component;
    };
    const Case cases[] = {
        {"NSGlobalDomain", "AppleInterfaceStyle", Why::bridged, ""},
        {"NSGlobalDomain", "AppleShowScrollBars", Why::bridged, ""},
        {"com.apple.finder", "AppleShowAllFiles", Why::bridged, ""},
        {"NSGlobalDomain", "AppleAccentColor", Why::desktop, ""},
        {"NSGlobalDomain", "AppleInterfaceStyleSwitchesAutomatically", Why::desktop, ""},
        {"NSGlobalDomain", "NSTableViewDefaultSizeMode", Why::desktop, ""},
        {"NSGlobalDomain", "AppleShowAllExtensions", Why::alwaysOn, ""},
        {"com.apple.dock", "magnification", Why::desktop, ""},
        {"com.apple.dock", "mineffect", Why::desktop, ""},
        {"com.apple.dock", "show-recents", Why::desktop, ""},
        {"com.apple.dock", "autohide", Why::component, "Dash to Dock"},
        {"com.apple.dock", "tilesize", Why::component, "Dash to Dock"},
        {"com.apple.finder", "CreateDesktop", Why::component, "Desktop Icons NG"},
        {"com.apple.screencapture", "disable-shadow", Why::desktop, ""},
    };
    for (const Case& c : cases) {
        const auto a = DesktopSettings::availability(c.domain, c.key);
        EXPECT_EQ(a.why, c.why) << c.domain << " " << c.key;
        EXPECT_EQ(a.component, QString::fromLatin1(c.component)) << c.domain << " " << c.key;
    }
    EXPECT_EQ(DesktopSettings::read("NSGlobalDomain", "AppleShowAllExtensions"), QVariant(true));
    EXPECT_FALSE(DesktopSettings::write("NSGlobalDomain", "AppleShowAllExtensions", false));
    EXPECT_FALSE(DesktopSettings::write("com.apple.dock", "magnification", true));
}

// Budgie reads GNOME's settings, but GNOME Shell's extensions are not its dock or
// its desktop, even where their schemas are installed.
TEST(DesktopSettings, BudgieHasGnomesSettingsButNotItsShell)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("Budgie:GNOME"), FakeDesktop::gnomeWithExtensions());
    EXPECT_TRUE(DesktopSettings::availability("NSGlobalDomain", "AppleInterfaceStyle").bridged());
    for (const auto& [domain, key] : {std::pair{"com.apple.dock", "autohide"},
                                      {"com.apple.dock", "tilesize"},
                                      {"com.apple.finder", "CreateDesktop"}}) {
        EXPECT_EQ(DesktopSettings::availability(domain, key).why, Why::desktop) << key;
        EXPECT_FALSE(DesktopSettings::write(domain, key, true)) << key;
    }
}

TEST(DesktopSettings, Gnome47AccentColours)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), {QStringLiteral("gnome47:org.gnome.desktop.interface")});
    const QString iface = QStringLiteral("org.gnome.desktop.interface");
    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleAccentColor", qint64(-1)));
    EXPECT_EQ(GioSettings::get(iface, "accent-color"), QVariant(QStringLiteral("slate")));
    EXPECT_EQ(DesktopSettings::read("NSGlobalDomain", "AppleAccentColor"), QVariant(qint64(-1)));
    GioSettings::set(iface, "accent-color", QStringLiteral("teal")); // no such accent in the domain's list
    EXPECT_FALSE(DesktopSettings::read("NSGlobalDomain", "AppleAccentColor"));
    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleAccentColor", QVariant()));
    EXPECT_EQ(GioSettings::get(iface, "accent-color"), QVariant(QStringLiteral("blue")));
    // GNOME has hidden files; without GTK's file chooser settings nothing keeps them.
    EXPECT_EQ(DesktopSettings::availability("com.apple.finder", "AppleShowAllFiles").component, "GTK");
}

// XFCE keeps its settings in xfconf; a dark look is the theme's dark variant where
// one is installed.
TEST(DesktopSettings, XfceWritesReachXfconf)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("XFCE"));
    QDir().mkpath(fx.inHome(".themes/Greybird"));
    QDir().mkpath(fx.inHome(".themes/Greybird-dark"));
    desktop.setXfconf("xsettings", "/Net/ThemeName", "Greybird");

    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QStringLiteral("Dark")));
    EXPECT_EQ(desktop.xfconf("xsettings", "/Net/ThemeName"), "Greybird-dark");
    EXPECT_EQ(DesktopSettings::read("NSGlobalDomain", "AppleInterfaceStyle"), QVariant(QStringLiteral("Dark")));
    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QVariant()));
    EXPECT_EQ(desktop.xfconf("xsettings", "/Net/ThemeName"), "Greybird");

    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "AppleShowAllFiles"), QVariant(false));
    EXPECT_TRUE(DesktopSettings::write("com.apple.finder", "AppleShowAllFiles", true));
    EXPECT_EQ(desktop.xfconf("thunar", "/last-show-hidden"), "true");

    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "CreateDesktop"), QVariant(true));
    EXPECT_TRUE(DesktopSettings::write("com.apple.finder", "CreateDesktop", false));
    EXPECT_EQ(desktop.xfconf("xfce4-desktop", "/desktop-icons/style"), "0");
    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "CreateDesktop"), QVariant(false));

    EXPECT_EQ(DesktopSettings::availability("com.apple.dock", "autohide").why, Why::desktop);
    EXPECT_EQ(DesktopSettings::availability("com.apple.screencapture", "disable-shadow").why, Why::desktop);
}

// Dark and back gives the user's own theme again, whichever way its dark variant is
// spelt, and also where it has none and GTK's dark theme stood in for it.
TEST(DesktopSettings, DarkAndBackKeepsTheUsersTheme)
{
    struct Case {
        const char* theme;
        QStringList installed;
        const char* darkTheme;
    };
    const Case cases[] = {
        {"Mint-Y", {"Mint-Y", "Mint-Y-Dark"}, "Mint-Y-Dark"},
        {"Greybird", {"Greybird"}, "Adwaita-dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        Fixture fx;
        FakeDesktop desktop(fx, QStringLiteral("XFCE"));
        for (const QString& t : c.installed)
            QDir().mkpath(fx.inHome(".themes/" + t));
        desktop.setXfconf("xsettings", "/Net/ThemeName", c.theme);
        EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QStringLiteral("Dark")));
        EXPECT_EQ(desktop.xfconf("xsettings", "/Net/ThemeName"), c.darkTheme);
        EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QVariant()));
        EXPECT_EQ(desktop.xfconf("xsettings", "/Net/ThemeName"), c.theme);
    }
}

// Plasma's colour scheme is applied by Plasma's own tool; its file dialogs' hidden
// files are a key of kdeglobals.
TEST(DesktopSettings, PlasmaWritesReachItsConfiguration)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("KDE"));
    EXPECT_FALSE(DesktopSettings::read("NSGlobalDomain", "AppleInterfaceStyle"));
    EXPECT_TRUE(DesktopSettings::write("NSGlobalDomain", "AppleInterfaceStyle", QStringLiteral("Dark")));
    EXPECT_TRUE(desktop.log().contains("plasma-apply-colorscheme BreezeDark"));
    EXPECT_EQ(desktop.kconfig("kdeglobals", "/General", "ColorScheme"), "BreezeDark");
    EXPECT_EQ(DesktopSettings::read("NSGlobalDomain", "AppleInterfaceStyle"), QVariant(QStringLiteral("Dark")));

    EXPECT_TRUE(DesktopSettings::write("com.apple.finder", "AppleShowAllFiles", true));
    EXPECT_EQ(desktop.kconfig("kdeglobals", "/KFileDialog Settings", "Show hidden files"), "true");
    EXPECT_EQ(DesktopSettings::read("com.apple.finder", "AppleShowAllFiles"), QVariant(true));
    EXPECT_EQ(DesktopSettings::availability("com.apple.finder", "CreateDesktop").why, Why::desktop);
}

// Without a desktop nothing is bridged and nothing is written anywhere but the
// emulated domains.
TEST(DesktopSettings, NoDesktopNoCounterparts)
{
    Fixture fx;
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");
    for (const char* key : {"AppleInterfaceStyle", "AppleShowScrollBars"}) {
        EXPECT_EQ(DesktopSettings::availability("NSGlobalDomain", key).why, Why::noDesktop);
        EXPECT_FALSE(DesktopSettings::write("NSGlobalDomain", key, QStringLiteral("Dark")));
    }
    EXPECT_FALSE(DesktopSettings::appliesLive("Dock"));
    qputenv("XDG_CURRENT_DESKTOP", saved);
}
