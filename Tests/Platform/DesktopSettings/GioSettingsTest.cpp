#include "GioSettings.h"
#include "FakeDesktop.h"

#include <gtest/gtest.h>

namespace {
const QString dock = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");
const QString background = QStringLiteral("org.gnome.desktop.background");
} // namespace

// Values cross in their own types, texts whole whatever they hold; what does not fit
// a key is refused and leaves the key as it was.
TEST(GioSettings, TypedValuesCrossWholeAndMisfitsAreRefused)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"), FakeDesktop::gnomeWithExtensions());

    const QString uri = QStringLiteral("file:///home/u/it's a \"壁纸\" \\ picture.jpg");
    EXPECT_TRUE(GioSettings::set(background, "picture-uri", uri));
    EXPECT_EQ(GioSettings::get(background, "picture-uri"), QVariant(uri));
    EXPECT_TRUE(GioSettings::set(dock, "dash-max-icon-size", 64));
    EXPECT_EQ(GioSettings::get(dock, "dash-max-icon-size"), QVariant(qint64(64)));
    EXPECT_TRUE(GioSettings::set(dock, "show-delay", 0.0));
    EXPECT_EQ(GioSettings::get(dock, "show-delay"), QVariant(0.0));
    EXPECT_TRUE(GioSettings::set(dock, "dock-fixed", true));
    EXPECT_EQ(GioSettings::get(dock, "dock-fixed"), QVariant(true));
    const QStringList apps{"a.desktop", "b c.desktop"};
    EXPECT_TRUE(GioSettings::set("org.gnome.shell", "favorite-apps", apps));
    EXPECT_EQ(GioSettings::get("org.gnome.shell", "favorite-apps"), QVariant(apps));

    struct Misfit {
        const char* schema;
        const char* key;
        QVariant value;
    };
    const Misfit misfits[] = {
        {"org.gnome.desktop.interface", "color-scheme", QStringLiteral("purple")},        // not one of its choices
        {"org.gnome.desktop.peripherals.mouse", "speed", 2.0},                            // beyond its range
        {"org.gnome.shell.extensions.dash-to-dock", "dock-fixed", QStringLiteral("yes")}, // a text for a Boolean
        {"org.gnome.shell.extensions.dash-to-dock", "dash-max-icon-size", QStringLiteral("64")},
        {"org.gnome.shell.extensions.dash-to-dock", "no-such-key", true},
        {"org.example.missing", "key", true}, // opening a missing schema would end the process
    };
    for (const Misfit& m : misfits) {
        SCOPED_TRACE(std::string(m.schema) + " " + m.key);
        const auto before = GioSettings::get(m.schema, m.key);
        EXPECT_FALSE(GioSettings::set(m.schema, m.key, m.value));
        EXPECT_EQ(GioSettings::get(m.schema, m.key), before);
    }
    EXPECT_FALSE(GioSettings::has("org.example.missing"));
    EXPECT_TRUE(GioSettings::has(dock, "autohide"));
    EXPECT_FALSE(GioSettings::has(dock, "magnification"));

    EXPECT_TRUE(GioSettings::reset(dock, "dash-max-icon-size"));
    EXPECT_EQ(GioSettings::get(dock, "dash-max-icon-size"), QVariant(qint64(48)));
}

// A test's store stands alone: a folder without schemas is no store at all, never the
// machine's own.
TEST(GioSettings, AFolderWithoutSchemasIsNoStore)
{
    Fixture fx;
    FakeDesktop desktop(fx, QStringLiteral("GNOME"));
    EXPECT_FALSE(GioSettings::has(background));
    EXPECT_FALSE(GioSettings::set(background, "picture-uri", QStringLiteral("file:///x.jpg")));
}
