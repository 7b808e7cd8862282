/*
 * Drives the battery page and its cards as widgets and compares the texts, colours and visibility
 * they end up with. BatteryPage wires a BatteryView to a monitor whose battery and clock the test
 * owns: a test edits those fields, calls refresh() on the monitor and reads the tiles back. The
 * charge limit tests instead prepare the setting file, the installed marker and a fake power
 * supply before they build a controller and its card. Program and peripheral lists arrive later,
 * so those tests wait for them.
 */
#include "AdminRecorder.h"
#include "BatteryMonitor.h"
#include "BatteryView.h"
#include "ChargeLimit.h"
#include "ChargeLimitCard.h"
#include "FakeProc.h"
#include "Fixture.h"
#include "PeripheralBatteries.h"
#include "PeripheralBatteryCard.h"
#include "PowerSupply.h"
#include "PreferenceDomain.h"
#include "ProcessStatus.h"
#include "StatTile.h"
#include "Style.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The mode is set outright by chmod, so it does not depend on the umask in force when the file was
// created.
void writeLimit(const QByteArray& text)
{
    Fixture::write(ChargeLimit::settingFile(), text);
    chmod(QFile::encodeName(ChargeLimit::settingFile()).constData(), 0644);
}

void markInstalled()
{
    Fixture::write(ChargeLimit::installedPlist(), "<plist/>");
}

// Matches the whole text of a label, not a part of it. A label with the right text that is hidden,
// itself or through a parent, does not count, which lets the tests check that a message has gone
// away.
bool shows(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(root->window()))
            return true;
    return false;
}

// A battery page over a battery the test describes and a clock it moves.
struct BatteryPage {
    Fixture fx;
    std::optional<BatteryInfo> battery;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<BatteryMonitor> monitor;
    PeripheralBatteries peripherals{{[] { return QList<PeripheralBattery>(); },
                                     [] { return QList<PeripheralBattery>(); },
                                     [] { return QList<PeripheralBattery>(); }, [](auto&&...) {}, nullptr}};
    std::unique_ptr<ChargeLimit> limit;
    // Declared last so that the view is destroyed before the monitor, the peripherals and the
    // limit it was built on.
    std::unique_ptr<BatteryView> view;
    explicit BatteryPage(std::optional<BatteryInfo> info)
        : battery(info)
    {
        monitor = std::make_unique<BatteryMonitor>(BatteryMonitor::Environment{
            [this] { return battery; }, [this] { return now; }, [](const QString&, const QString&) {}, [] {}});
        // Refreshing before the view exists gives the page a reading to show from the start and
        // puts the first sample into the history, which the chart test counts on.
        monitor->refresh();
        limit = std::make_unique<ChargeLimit>();
        view = std::make_unique<BatteryView>(*monitor, peripherals, *limit);
    }
    QStringList tile(int i) const
    {
        // Tiles are found in the order they were added: 0 is the charge, 1 the health, 2 the cycle
        // count and 3 the temperature with voltage and power. The index is not checked here, so a
        // removed or reordered tile breaks the tests that use it.
        const StatTile* t = view->findChildren<StatTile*>()[i];
        return {t->value(), t->detail()};
    }
    QColor tileColor(int i) const { return view->findChildren<StatTile*>()[i]->color(); }
};

BatteryInfo laptop()
{
    BatteryInfo b;
    b.percent = 64;
    b.pluggedIn = true;
    b.cycleCount = 212;
    b.designCapacity = 5000;
    b.maxCapacity = 4000;
    b.temperature = 31.46;
    b.voltage = 12;
    b.amperage = -2.5;
    return b;
}

} // namespace

TEST(ChargeLimitCard, ShowsTheLimitInForce)
{
    Fixture fx;
    // The "auto" argument is what gives this battery a way to hold a limit; the next test writes
    // the same battery without it and is offered none.
    PowerSupply::battery(fx, "BAT0", 60, "auto\n");
    markInstalled();
    // The slider covers 50 to 95, while the text can show a limit beyond it: 99 puts the slider at
    // 95 but still reads 99%. A stored 30 is below the range and is treated like 0, as switched
    // off.
    const struct {
        const char* file;
        int slider;
        const char* text;
        bool on;
    } cases[] = {
        {"0\n", 50, "50%", false}, {"99\n", 95, "99%", true}, {"30\n", 50, "50%", false}, {"75\n", 75, "75%", true}};
    for (const auto& c : cases) {
        writeLimit(c.file);
        ChargeLimit controller;
        ChargeLimitCard card(controller);
        EXPECT_TRUE(card.showsLimit());
        EXPECT_EQ(card.noteText(), QString());
        EXPECT_EQ(card.sliderValue(), c.slider) << c.file;
        EXPECT_EQ(card.valueText(), c.text) << c.file;
        EXPECT_EQ(card.enabledSwitchOn(), c.on) << c.file;
    }
}

// The card offers a limit only where something holds the battery at it, and says
// what the battery's firmware holds until the helper has handed it a new limit.
TEST(ChargeLimitCard, ShowsNoLimitThatNothingHolds)
{
    Fixture fx;
    const QString cannot = "这块电池不能限制充电：它的驱动既没有提供充电阈值，也不能暂停充电。";
    PowerSupply::battery(fx, "BAT0", 60);
    {
        ChargeLimit controller;
        ChargeLimitCard card(controller);
        const auto* install = card.findChild<QPushButton*>("installButton");
        EXPECT_FALSE(install->isEnabled());
        EXPECT_EQ(install->toolTip(), cannot);
        EXPECT_EQ(card.noteText(), cannot);
    }
    markInstalled();
    // A stored limit of 80 does not help when the battery has neither thresholds nor a way to
    // pause charging: the limit stays hidden and the note gives the reason.
    writeLimit("80\n");
    {
        ChargeLimit controller;
        ChargeLimitCard card(controller);
        EXPECT_TRUE(card.showsControls()) << "the uninstall button stays";
        EXPECT_FALSE(card.showsLimit());
        EXPECT_EQ(card.noteText(), cannot);
    }
    // Thresholds make the limit possible, but the firmware still holds 100 while the file says 80,
    // so the note names the 100 and announces the change.
    PowerSupply::thresholds(fx, "BAT0", 100, 0);
    ChargeLimit controller;
    ChargeLimitCard card(controller);
    EXPECT_TRUE(card.showsLimit());
    EXPECT_EQ(card.noteText(), "电池固件现在保持的上限是 100%，新的设置会在一分钟内交给它。");
    // The firmware's 85 is in place before the same limit is set, so the two agree when the note
    // is read and it is empty.
    PowerSupply::thresholds(fx, "BAT0", 85, 80);
    controller.setLimit(85);
    EXPECT_EQ(card.noteText(), QString()) << "the firmware holds what the card shows";
}

TEST(ChargeLimitCard, ControlsSetTheLimit)
{
    Fixture fx;
    markInstalled();
    writeLimit("99\n");
    ChargeLimit controller;
    ChargeLimitCard card(controller);
    auto* slider = card.findChild<QSlider*>("limitSlider");
    slider->setValue(67);
    EXPECT_EQ(controller.limit(), 65) << "the slider stops at multiples of 5";
    EXPECT_EQ(card.valueText(), "65%");
    auto* enabled = card.findChild<QAbstractButton*>("limitEnabled");
    enabled->click();
    EXPECT_EQ(controller.limit(), 0);
    EXPECT_EQ(card.valueText(), "50%");
    // Switching on again starts from 80, not from the 65 that was set before, because switching
    // off stored 0 in its place.
    enabled->click();
    EXPECT_EQ(controller.limit(), 80);
    slider->setValue(90);
    // readLimit() is called without the controller, so this shows that the slider's value was
    // stored and not just kept in the object.
    EXPECT_EQ(ChargeLimit::readLimit(), 90);
    EXPECT_TRUE(card.enabledSwitchOn());
}

TEST(ChargeLimitCard, CancelledInstallStaysOnTheInstallForm)
{
    Fixture fx;
    RecorderScope admin;
    // Makes the request for administrator rights end as cancelled. The outcome is read straight
    // after the click, so it has to reach the card before click() returns.
    admin.runner->cancel = true;
    PowerSupply::battery(fx, "BAT0", 60, "auto\n");
    const QString bundle = fx.base() + "/bundle";
    Fixture::write(bundle + "/" + ChargeLimit::label(), "#!/bin/sh\n");
    ChargeLimit controller({bundle, {}});
    ChargeLimitCard card(controller);
    EXPECT_FALSE(card.showsControls());
    EXPECT_EQ(card.errorText(), QString());
    card.findChild<QPushButton*>("installButton")->click();
    EXPECT_FALSE(card.showsControls());
    EXPECT_EQ(card.errorText(), "已取消");
    EXPECT_EQ(card.findChild<QLabel*>("limitError")->palette().color(QPalette::WindowText),
              Style::tint(Style::Tint::red));
}

TEST(BatteryView, ChargeStates)
{
    // While charging, just the time to full is told: the first row has 40 minutes remaining and no
    // time to full, so no time appears. On battery the remaining minutes are split into hours, 135
    // giving 2 h 15 min.
    const struct {
        bool charging, plugged;
        std::optional<int> minutes;
        std::optional<int> toFull;
        const char* text;
    } cases[] = {
        {true, true, 40, std::nullopt, "充电中"},
        {true, true, std::nullopt, 75, "充电中，约 1 小时 15 分充满"},
        {false, true, std::nullopt, std::nullopt, "已接电源，未充电"},
        {false, false, 135, std::nullopt, "约可用 2 小时 15 分"},
        {false, false, std::nullopt, std::nullopt, "使用电池"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatteryView::chargeState(c.charging, c.plugged, c.minutes, c.toFull), c.text);
}

TEST(BatteryView, TilesHealthAndAdapter)
{
    BatteryPage page(laptop());
    EXPECT_EQ(page.tile(0), (QStringList{"64%", "已接电源，未充电"}));
    EXPECT_EQ(page.tile(1), (QStringList{"80%", "满电 4000 / 设计 5000 mAh"}));
    EXPECT_NE(page.tileColor(1), Style::tint(Style::Tint::orange));
    EXPECT_EQ(page.tile(2), (QStringList{"212", "累计完整充放电次数"}));
    EXPECT_EQ(page.tile(3), (QStringList{"31.5°C", "12.00 V · 30.0 W"}));
    EXPECT_TRUE(page.view->findChild<QWidget*>("healthWarning")->isHidden());
    EXPECT_TRUE(page.view->findChild<QLabel*>("adapterLine")->isHidden());

    // The test does not touch the view: the edited fields reach the tiles through the monitor's
    // refresh().
    page.battery->maxCapacity = 3990;
    page.battery->adapterWatts = 96;
    page.monitor->refresh();
    EXPECT_EQ(page.tile(1)[0], "80%") << "0.798 is shown rounded";
    EXPECT_EQ(page.tileColor(1), Style::tint(Style::Tint::orange)) << "but it is below 80 %";
    EXPECT_FALSE(page.view->findChild<QWidget*>("healthWarning")->isHidden());
    for (const QLabel* label : page.view->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("Apple")) << label->text().toStdString();
    EXPECT_EQ(page.view->findChild<QLabel*>("adapterLine")->text(), "电源适配器：96 W");
    page.battery->adapterName = "USB-C";
    page.monitor->refresh();
    EXPECT_EQ(page.view->findChild<QLabel*>("adapterLine")->text(), "电源适配器：96 W · USB-C");

    // Most batteries report no temperature to the kernel: no figure, not 0 °C.
    page.battery->temperature = {};
    page.monitor->refresh();
    EXPECT_EQ(page.tile(3)[0], "—");
}

TEST(BatteryView, EnergyCardListsTheBusiestPrograms)
{
    BatteryPage page(laptop());
    ProcessStatus::resetBaselines();
    // Nothing moves between the page's two readings, since its wait is an empty function. The
    // expected 50.0 matches the share of the uptime: 50,000 ticks at 100 a second are 500 s, about
    // half of 1001 s.
    writeUptime(page.fx, 1001);
    for (const auto& [pid, name, ticks] : {std::tuple{10, "compiler", 50'000}, std::tuple{11, "idle", 0}}) {
        FakeProcess p;
        p.pid = pid;
        p.comm = name;
        p.userTicks = ticks;
        p.arguments = {name};
        writeProcess(page.fx, p);
    }
    page.view->show(); // lists the processes
    ASSERT_TRUE(waitFor([&] { return shows(page.view.get(), "compiler"); }));
    EXPECT_TRUE(shows(page.view.get(), "50.0"));
    // This tells something only after the wait above, when the list has been filled; a program
    // without processor time gets no row.
    EXPECT_FALSE(shows(page.view.get(), "idle"));
    EXPECT_TRUE(shows(page.view.get(), "数值是各程序最近 1 秒占用的处理器时间（100 为占满一个核心），越大越耗电。"));
}

TEST(BatteryView, HistoryChartFromTheSecondSample)
{
    BatteryPage page(laptop());
    page.view->show();
    EXPECT_EQ(page.view->findChild<QWidget*>("historyChart"), nullptr);
    EXPECT_TRUE(shows(page.view.get(), "每 5 分钟记录一次，过一阵子再来看。"));
    // The constructor took the first sample, and 300 seconds is the least distance at which a
    // second one is stored. Until then the chart widget does not exist at all.
    page.now = page.now.addSecs(300);
    page.monitor->refresh();
    EXPECT_NE(page.view->findChild<QWidget*>("historyChart"), nullptr);
    EXPECT_FALSE(shows(page.view.get(), "每 5 分钟记录一次，过一阵子再来看。"));
}

TEST(BatteryView, WithoutABattery)
{
    BatteryPage page(std::nullopt);
    page.view->show();
    EXPECT_TRUE(shows(page.view.get(), "这台电脑没有内置电池。在笔记本电脑上会显示电池健康度、循环次数和电量历史。"));
    // The limit card and the tiles are still created without a battery, so they are found but must
    // be hidden. The peripheral card stays in use and shows its note for an empty list.
    EXPECT_FALSE(page.view->findChild<ChargeLimitCard*>()->isVisibleTo(page.view.get()));
    EXPECT_FALSE(page.view->findChildren<StatTile*>().first()->isVisibleTo(page.view.get()));
    EXPECT_TRUE(page.view->findChild<PeripheralBatteryCard*>()->showsNote());
}

TEST(PeripheralBatteryCard, RowsFollowTheItems)
{
    Fixture fx;
    // Read by reference through the first callback, so it has to outlive the batteries object. A
    // change here reaches the card after the next refresh(), and the card may follow later, hence
    // the waits.
    QList<PeripheralBattery> hid;
    PeripheralBatteries batteries{{[&] { return hid; }, [] { return QList<PeripheralBattery>(); },
                                   [] { return QList<PeripheralBattery>(); }, [](auto&&...) {}, nullptr}};
    PeripheralBatteryCard card(batteries, Style::Text::body);
    EXPECT_TRUE(card.showsNote());
    EXPECT_TRUE(card.rowTexts().isEmpty());
    hid = {{"<b>Magic</b> Keyboard", 18, false, "keyboard"}, {"MX", 64, true, "magicmouse"}};
    batteries.refresh();
    ASSERT_TRUE(waitFor([&] { return card.rowTexts().size() == 2; }));
    EXPECT_EQ(card.rowTexts(), (QStringList{"<b>Magic</b> Keyboard 18%", "MX 64% ⚡"})) << "names as plain text";
    EXPECT_FALSE(card.showsNote());
    hid = {};
    batteries.refresh();
    ASSERT_TRUE(waitFor([&] { return card.showsNote(); }));
    EXPECT_TRUE(card.rowTexts().isEmpty());
}
