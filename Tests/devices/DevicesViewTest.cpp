/*
 * Checks which banners and cards the devices page shows, and in what order, as permissions and
 * hardware change. The fixture joins both device rigs, fake permissions and an empty battery
 * source, and `sections()` flattens the visible page into prefixed strings that a test can compare
 * in one step. Launching the device manager does not start it; each test calls `start()` itself,
 * because the page differs before and after. `open()` must come before `sections()`, which reads
 * the view it creates.
 */
#include "DevicesView.h"
#include "DeviceRigs.h"
#include "KeyboardCard.h"
#include "LogitechCard.h"
#include "MouseCard.h"
#include "PeripheralBatteries.h"
#include "PeripheralBatteryCard.h"
#include "Permissions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// `view` is declared last because it refers to the managers, batteries and permissions above it
// and so has to be destroyed before them.
struct DevicesPageFixture {
    DeviceRig devices;
    LogitechRig logitech;
    // A kind that is absent counts as not granted. The permission callback reads this map when it
    // is called, so a change reaches `perms` at its next `refresh()`.
    QHash<Permissions::Kind, bool> granted;
    Permissions perms{{[] { return false; }, [this] { return granted.value(Permissions::Kind::accessibility); },
                       [] { return false; }, [] { return false; }, [] { return true; }}};
    PeripheralBatteries batteries{{[] { return QList<PeripheralBattery>(); }, [] { return QList<PeripheralBattery>(); },
                                   [] { return QList<PeripheralBattery>(); }, [](auto&&...) {}, nullptr}};
    std::unique_ptr<DevicesView> view;
    DevicesPageFixture() { devices.launch(); }
    DevicesView& open()
    {
        view = std::make_unique<DevicesView>(*devices.dm, *logitech.manager, batteries, perms);
        return *view;
    }
    // The banners and cards above the battery card, top to bottom.
    QStringList sections()
    {
        // Queued events run first, so that updates the view has posted but not yet carried out are
        // part of the result.
        QCoreApplication::processEvents();
        QStringList out;
        QWidget* cards = view->findChild<QWidget*>("deviceCards");
        for (QObject* o : cards->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // `isVisibleTo` asks whether the widget would show if the view were shown. The view
            // never is, so `isVisible()` would be false throughout.
            if (!w || !w->isVisibleTo(view.get()))
                continue;
            if (auto* c = qobject_cast<MouseCard*>(w))
                out.append("mouse:" + c->device().name);
            else if (auto* k = qobject_cast<KeyboardCard*>(w))
                out.append("keyboard:" + k->device().name);
            else if (auto* l = qobject_cast<LogitechCard*>(w))
                out.append("logitech:" + l->title());
            else if (auto* card = qobject_cast<Card*>(w))
                out.append("card:" + card->title());
            else
                out.append("banner:" + w->findChildren<QLabel*>().at(1)->text());
        }
        return out;
    }
};

} // namespace

TEST(DevicesView, NothingConnected)
{
    DevicesPageFixture p;
    p.open();
    EXPECT_EQ(p.sections(),
              (QStringList{"banner:滚轮方向、平滑滚动和侧键映射需要“辅助功能”权限。",
                           "banner:同时连接多只鼠标时，需要“输入监控”权限来区分正在用的是哪一只。", "card:鼠标"}))
        << "before the first permission check the accessibility banner shows";
    bool noMouseText = false;
    for (const QLabel* l : p.view->findChildren<QLabel*>())
        noMouseText |= l->text() == "没有检测到鼠标";
    EXPECT_TRUE(noMouseText);
    EXPECT_TRUE(p.view->findChild<PeripheralBatteryCard*>()->showsNote());

    auto* warn = p.view->findChild<QCheckBox*>("warnLowBattery");
    EXPECT_TRUE(warn->isChecked()) << "on while the key was never written";
    warn->click();
    // The click must store an explicit false. Checking the value alone would not tell that from a
    // key that was never written, which also reads as false.
    EXPECT_TRUE(Defaults::standard().isBool("warnLowBattery"));
    EXPECT_FALSE(Defaults::standard().boolValue("warnLowBattery"));

    // Granting changes nothing until `refresh()` asks again; the manager also has to be started
    // before both banners are gone.
    p.granted[Permissions::Kind::accessibility] = true;
    p.perms.refresh();
    p.devices.dm->start();
    EXPECT_EQ(p.sections(), QStringList{"card:鼠标"});
}

TEST(DevicesView, MouseCardsBeforeLogitechCardsBeforeKeyboards)
{
    DevicesPageFixture p;
    p.devices.dm->start();
    p.devices.plug(1, qint64(1452), qint64(591), keyboardUsage, "Magic Keyboard");
    p.logitech.attach(1, {{0xFF, LogitechRig::named("MX Direct")}}, false);
    p.logitech.manager->start();
    // Gives the Logitech manager ten virtual seconds to find the device and read its name, which
    // the card title below depends on.
    p.logitech.clock.advance(10000);
    p.open();
    EXPECT_EQ(p.sections(),
              (QStringList{"banner:滚轮方向、平滑滚动和侧键映射需要“辅助功能”权限。", "card:鼠标",
                           "logitech:MX Direct · 罗技硬件设置", "keyboard:Magic Keyboard"}))
        << "only keyboards: the mouse card stays above them";
    // Plugged in while the page is open: the placeholder card has to give way to a real mouse card
    // without reopening the view. The Logitech card of the same name stays, as the two come from
    // different managers.
    p.devices.plug(2, qint64(1133), qint64(50475), mouseUsage, "MX Direct");
    EXPECT_EQ(p.sections(),
              (QStringList{"banner:滚轮方向、平滑滚动和侧键映射需要“辅助功能”权限。", "mouse:MX Direct",
                           "logitech:MX Direct · 罗技硬件设置", "keyboard:Magic Keyboard"}));
}
