#include "DesktopRequests.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// KWin's global shortcuts as KDE's shortcut service offers them on D-Bus.
class FakeKWinShortcuts : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kglobalaccel.Component")
public:
    QStringList invoked;
public slots:
    void invokeShortcut(const QString& name) { invoked.append(name); }
};

} // namespace

// GNOME's overview is its overlay key, pressed through the event tap's device; it
// has no view of one application's windows.
TEST(DesktopRequests, GnomesOverviewIsItsOverlayKey)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnome());
    DesktopRequests requests;
    EXPECT_FALSE(requests.available({})) << "no device to press the key with";
    QList<int> pressed;
    requests.setKeyPresser([&pressed](int key) {
        pressed.append(key);
        return true;
    });
    EXPECT_TRUE(requests.available({}));
    EXPECT_FALSE(requests.available({"2"}));
    requests.open({});
    EXPECT_EQ(pressed, QList<int>{125});
    GioSettings::set("org.gnome.mutter", "overlay-key", QStringLiteral("Super_R"));
    requests.open({});
    EXPECT_EQ(pressed, (QList<int>{125, 126}));
    EXPECT_TRUE(requests.journal().isEmpty());

    GioSettings::set("org.gnome.mutter", "overlay-key", QString());
    EXPECT_FALSE(requests.available({}));
    requests.open({});
    requests.open({"2"});
    EXPECT_EQ(requests.journal(), (QStringList{"missionControl", "appWindows"}));
    EXPECT_EQ(pressed.size(), 2);
}

TEST(DesktopRequests, PlasmaAsksKWinForItsViews)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon";
    Fixture fx;
    FakeDesktop plasma(fx, "KDE");
    QDBusConnection kde = bus.connect(QStringLiteral("kde"));
    QDBusConnection ours = bus.connect(QStringLiteral("ours"));
    DesktopRequests requests([ours] { return ours; });
    EXPECT_FALSE(requests.available({})) << "no shortcut service yet";

    FakeKWinShortcuts kwin;
    ASSERT_TRUE(kde.registerObject(QStringLiteral("/component/kwin"), &kwin, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kde.registerService(QStringLiteral("org.kde.kglobalaccel")));
    EXPECT_TRUE(requests.available({}));
    EXPECT_TRUE(requests.available({"2"}));
    requests.open({});
    requests.open({"2"});
    ASSERT_TRUE(waitFor([&] { return kwin.invoked.size() == 2; }));
    EXPECT_EQ(kwin.invoked, (QStringList{"Overview", "ExposeClass"}));
    EXPECT_TRUE(requests.journal().isEmpty());
}

// Budgie reads GNOME's settings, but its overlay key opens its menu, not an overview.
TEST(DesktopRequests, ElsewhereTheViewsAreNotAvailable)
{
    for (const char* desktop : {"XFCE", "Budgie:GNOME"}) {
        SCOPED_TRACE(desktop);
        Fixture fx;
        FakeDesktop d(fx, desktop, FakeDesktop::gnome());
        DesktopRequests requests;
        requests.setKeyPresser([](int) { return true; });
        EXPECT_FALSE(requests.available({}));
        EXPECT_FALSE(requests.available({"2"}));
        EXPECT_TRUE(requests.available({"1"}));
    }
}

#include "DesktopRequestsTest.moc"
