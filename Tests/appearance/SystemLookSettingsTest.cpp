/*
 * Checks that SystemLook reads and writes the look settings of macOS as stored in the global and
 * Dock preference domains. Each test puts raw values into a domain or calls a setter, then looks
 * at the domain, the notifications posted or the tool requests recorded. These are shared between
 * tests, so the fixture clears them before each one and empties both domains again afterwards.
 */
#include "SystemLookSettings.h"

#include "CleanPreferences.h"
#include "DistributedNotifications.h"
#include "Fixture.h"
#include "PreferenceDomain.h"
#include "Tools.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct LookTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    PreferenceDomain& global = PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
    PreferenceDomain& dock = PreferenceDomain::named(QStringLiteral("com.apple.dock"));
    LookTest()
    {
        global.setPersistentDomain({});
        dock.setPersistentDomain({});
        DistributedNotifications::clear();
        Tools::clearRecordedRequests();
    }
    ~LookTest() override
    {
        global.setPersistentDomain({});
        dock.setPersistentDomain({});
    }
    // The order counts, because the tests compare the posted list as a whole.
    static QStringList four()
    {
        return {QStringLiteral("AppleColorPreferencesChangedNotification"),
                QStringLiteral("AppleAquaColorVariantChanged"),
                QStringLiteral("AppleInterfaceThemeChangedNotification"),
                QStringLiteral("AppleShowScrollBarsSettingChanged")};
    }
};

} // namespace

TEST_F(LookTest, ReadsTakeOnlyTheirTypes)
{
    struct Case {
        QVariantMap stored;
        SystemLook::Mode mode;
        std::optional<int> accent;
        int sidebar;
        QString scrollBars;
    };
    // A value of the wrong type counts as absent and gives the default. The number 1 is not the
    // boolean true, so the third case falls through to Dark; the lower-case dark of the fourth is
    // no match and leaves light; the text 4 is no accent, and big gives the default size 2.
    const QList<Case> cases = {
        {{}, SystemLook::Mode::light, std::nullopt, 2, QStringLiteral("Automatic")},
        {{{"AppleInterfaceStyleSwitchesAutomatically", true}, {"AppleInterfaceStyle", "Dark"}},
         SystemLook::Mode::automatic,
         std::nullopt,
         2,
         QStringLiteral("Automatic")},
        {{{"AppleInterfaceStyleSwitchesAutomatically", 1}, {"AppleInterfaceStyle", "Dark"}, {"AppleAccentColor", 4}},
         SystemLook::Mode::dark,
         4,
         2,
         QStringLiteral("Automatic")},
        {{{"AppleInterfaceStyle", "dark"},
          {"AppleAccentColor", "4"},
          {"NSTableViewDefaultSizeMode", 3},
          {"AppleShowScrollBars", "Always"}},
         SystemLook::Mode::light,
         std::nullopt,
         3,
         QStringLiteral("Always")},
        {{{"AppleAccentColor", -1}, {"NSTableViewDefaultSizeMode", "big"}, {"AppleShowScrollBars", 1}},
         SystemLook::Mode::light,
         -1,
         2,
         QStringLiteral("Automatic")},
    };
    for (const Case& c : cases) {
        global.setPersistentDomain(c.stored);
        EXPECT_EQ(SystemLook::mode(), c.mode);
        EXPECT_EQ(SystemLook::accent(), c.accent);
        EXPECT_EQ(SystemLook::sidebarSize(), c.sidebar);
        EXPECT_EQ(SystemLook::scrollBars(), c.scrollBars);
    }
}

TEST_F(LookTest, AccentsStoreTheirNumberAndHighlight)
{
    const auto& accents = SystemLook::accents();
    ASSERT_EQ(accents.size(), 9);
    SystemLook::setAccent(accents.last());
    // -1 is a real accent, Graphite, and must stay distinct from a missing key, which accent()
    // reports as no value.
    EXPECT_EQ(global.object(QStringLiteral("AppleAccentColor")), QVariant(qint64(-1)));
    EXPECT_EQ(global.string(QStringLiteral("AppleHighlightColor")),
              QStringLiteral("0.847059 0.847059 0.862745 Graphite"));
    EXPECT_EQ(SystemLook::accent(), -1);

    // The first accent stands for no stored choice: setting it removes both keys.
    SystemLook::setAccent(accents.first());
    EXPECT_FALSE(global.object(QStringLiteral("AppleAccentColor")));
    EXPECT_FALSE(global.object(QStringLiteral("AppleHighlightColor")));
    // Each of the two calls announces all four in order; the read between them adds none.
    EXPECT_EQ(DistributedNotifications::posted(), four() + four());
}

TEST_F(LookTest, ModesAutomaticAnnouncesLightAndDarkScript)
{
    SystemLook::setMode(SystemLook::Mode::automatic);
    EXPECT_EQ(global.object(QStringLiteral("AppleInterfaceStyleSwitchesAutomatically")), QVariant(true));
    EXPECT_EQ(DistributedNotifications::posted(), four());

    DistributedNotifications::clear();
    SystemLook::setMode(SystemLook::Mode::dark);
    // The switch has to go off as well, since a true one would win over Dark, as in the second
    // case of the read test.
    EXPECT_EQ(global.object(QStringLiteral("AppleInterfaceStyleSwitchesAutomatically")), QVariant(false));
    EXPECT_EQ(SystemLook::mode(), SystemLook::Mode::dark);
    SystemLook::setMode(SystemLook::Mode::light);
    EXPECT_EQ(SystemLook::mode(), SystemLook::Mode::light);
    // For dark and light, setMode posts none of the four itself.
    EXPECT_TRUE(DistributedNotifications::posted().isEmpty());
}

TEST_F(LookTest, DockValuesInOneWriteAndOneRestart)
{
    // persistent-apps is a bystander that must outlive both writes.
    dock.setPersistentDomain({{"tilesize", 64.7}, {"autohide-delay", 0}, {"persistent-apps", QVariantList{1}}});
    SystemLook::setDock(
        {{QStringLiteral("autohide-delay"), qint64(0)}, {QStringLiteral("autohide-time-modifier"), 0.25}});
    EXPECT_EQ(dock.object(QStringLiteral("autohide-time-modifier")), QVariant(0.25));
    EXPECT_EQ(Tools::recordedRequests(), QStringList{QStringLiteral("killall Dock")});

    QList<QPair<QString, QVariant>> reset;
    // An invalid QVariant removes its key. Six of the nine keys were not stored at all, and naming
    // them must change nothing.
    for (const char* key : {"tilesize", "magnification", "largesize", "orientation", "autohide", "autohide-delay",
                            "autohide-time-modifier", "mineffect", "show-recents"})
        reset.append({QString::fromLatin1(key), QVariant()});
    Tools::clearRecordedRequests();
    // The spy starts after the first write, so its single count covers the whole reset: nine keys,
    // one write, one Dock restart.
    QSignalSpy writes(&dock, &PreferenceDomain::changed);
    SystemLook::setDock(reset);
    EXPECT_EQ(dock.persistentDomain(), (QVariantMap{{"persistent-apps", QVariantList{1}}}));
    EXPECT_EQ(writes.size(), 1);
    EXPECT_EQ(Tools::recordedRequests(), QStringList{QStringLiteral("killall Dock")});
}
