#include "DesktopPreferences.h"
#include "DefaultsTool.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "PreferenceDomain.h"

#include <gtest/gtest.h>

namespace {
const QString iface = QStringLiteral("org.gnome.desktop.interface");
} // namespace

// `defaults` reads and writes what the desktop keeps; other keys stay in the
// emulated domains.
TEST(DesktopPreferences, DefaultsReachesTheDesktop)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    GioSettings::set("org.gtk.Settings.FileChooser", "show-hidden", true);
    EXPECT_EQ(DefaultsTool::run({"read", "com.apple.finder", "AppleShowAllFiles"}).out, "1\n");
    EXPECT_EQ(DefaultsTool::run({"write", "com.apple.finder", "AppleShowAllFiles", "-bool", "false"}).status, 0);
    EXPECT_EQ(GioSettings::get("org.gtk.Settings.FileChooser", "show-hidden"), QVariant(false));
    EXPECT_FALSE(PreferenceDomain::named("com.apple.finder").exists()) << "nothing of it is emulated";

    EXPECT_EQ(DefaultsTool::run({"write", "-g", "AppleInterfaceStyle", "Dark"}).status, 0);
    EXPECT_EQ(GioSettings::get(iface, "color-scheme"), QVariant(QStringLiteral("prefer-dark")));
    EXPECT_EQ(DefaultsTool::run({"delete", "-g", "AppleInterfaceStyle"}).status, 0);
    EXPECT_EQ(GioSettings::get(iface, "color-scheme"), QVariant(QStringLiteral("default")));

    // A value the desktop has no place for is an error, not a quiet success.
    const auto refused = DefaultsTool::run({"write", "NSGlobalDomain", "AppleShowAllExtensions", "-bool", "false"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(DefaultsTool::run({"read", "NSGlobalDomain", "AppleShowAllExtensions"}).out, "1\n");

    EXPECT_EQ(DefaultsTool::run({"write", "com.apple.dock", "magnification", "-bool", "true"}).status, 0);
    EXPECT_TRUE(PreferenceDomain::named("com.apple.dock").boolValue("magnification"));
}

// The scroll bars' three values stay here while the desktop shows the one overlay
// setting they stand for; a change made on the desktop wins.
TEST(DesktopPreferences, ScrollBarsKeepTheirThreeValues)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    const QString global = QString::fromLatin1(PreferenceDomain::globalDomain);
    const QString key = QStringLiteral("AppleShowScrollBars");
    struct Step {
        const char* written;             // through the domain, or nothing
        std::optional<bool> desktopSets; // the desktop's own change afterwards
        bool overlay;
        const char* read;
    };
    const Step steps[] = {
        {"WhenScrolling", std::nullopt, true, "WhenScrolling"},
        {"Always", std::nullopt, false, "Always"},
        {nullptr, true, true, "Automatic"},
        {"WhenScrolling", std::nullopt, true, "WhenScrolling"},
        {nullptr, false, false, "Always"},
        {nullptr, true, true, "WhenScrolling"},
    };
    for (const Step& s : steps) {
        if (s.written) {
            EXPECT_TRUE(DesktopPreferences::setValue(global, key, QString::fromLatin1(s.written)));
        }
        if (s.desktopSets)
            GioSettings::set(iface, "overlay-scrolling", *s.desktopSets);
        EXPECT_EQ(GioSettings::get(iface, "overlay-scrolling"), QVariant(s.overlay)) << s.read;
        EXPECT_EQ(DesktopPreferences::value(global, key), QVariant(QString::fromLatin1(s.read)));
    }
}
