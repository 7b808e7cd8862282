/*
 * Tests the hardware settings card of a Logitech mouse against an emulated device, from the
 * widgets down to the bytes sent. `CardRig` adds the loaded mouse and its card to `HidppRig`; a
 * test sets up the emulated mouse first, calls `make()`, works the widgets and advances the clock
 * so that requests and replies can pass. Widgets are found by object name, and visibility is
 * judged relative to the card because no window is opened. Rows appear when their values were
 * read, and the rate selection moves after the device has accepted a change.
 */
#include "LogitechCard.h"
#include "HidppRig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace {

using Mouse = EmulatedHidppDevice::Mouse;
using Answer = EmulatedHidppDevice::Answer;

// Building the rig creates neither mouse nor card, which leaves room to script answers or set a
// latency before `make()` sends the loading requests.
struct CardRig : HidppRig {
    std::shared_ptr<LogitechMouse> mouse;
    std::unique_ptr<LogitechCard> card;

    explicit CardRig(const Mouse& m)
        : HidppRig(m)
    {
    }
    void make()
    {
        mouse = loaded();
        card = std::make_unique<LogitechCard>(mouse);
    }
    // The card goes before the mouse it shows, and before the base destructor closes the channel.
    ~CardRig() { card.reset(); }

    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return card->findChild<T*>(QLatin1String(name));
    }
    QSlider* slider() const { return find<QSlider>("dpiSlider"); }
    QString dpiNumber() const { return find<QLabel>("dpiNumber")->text(); }
    bool shows(const char* name) const
    {
        const QWidget* w = find(name);
        // A widget that does not exist counts as not shown, so tests need not tell a missing row
        // from a hidden one.
        return w && w->isVisibleTo(card.get());
    }
    QStringList segments() const
    {
        QStringList out;
        // The checked segment gets a star, so one list comparison covers the labels, their order
        // and the selection.
        for (auto* b : find("rateSegments")->findChildren<QAbstractButton*>())
            out.append(b->text() + (b->isChecked() ? "*" : ""));
        return out;
    }
    // The first three parameter bytes of each DPI write: a zero byte, then the DPI with its high
    // byte first. 3200 is 0x0C80 and gives 00 0C 80.
    QList<QByteArray> dpiSent() const { return sent(0x2201, 3, 3); }
};

// `listHex` holds 16-bit values, high byte first: 0190 is 400 and 0320 is 800. A closing 0000 ends
// the list and is not a choice.
Mouse withDpi(const char* listHex, quint16 dpi)
{
    Mouse m = Mouse::full();
    m.dpiList = QByteArray::fromHex(listHex);
    m.dpi = dpi;
    return m;
}

} // namespace

TEST(LogitechCard, SliderRestsOnTheCurrentChoiceAndSendsOnRelease)
{
    CardRig rig(withDpi("0190032006400c800000", 1600)); // 400 800 1600 3200
    rig.make();
    EXPECT_EQ(rig.card->title(), "MX Emulated · 罗技硬件设置");
    // Slider positions are places in the list of choices, not DPI values: four choices give 0 to
    // 3, and 1600 is the third, at position 2.
    EXPECT_EQ(rig.slider()->minimum(), 0);
    EXPECT_EQ(rig.slider()->maximum(), 3);
    EXPECT_EQ(rig.slider()->value(), 2);
    EXPECT_EQ(rig.dpiNumber(), "1600");

    // While the slider is held down, a move changes just the draft and the number shown. Nothing
    // is sent even after time has passed, which keeps a drag from writing each step to the mouse.
    rig.slider()->setSliderDown(true);
    rig.slider()->setValue(3);
    EXPECT_EQ(rig.dpiNumber(), "3200");
    EXPECT_EQ(rig.card->dpiDraft(), 3);
    rig.clock.advance(100);
    EXPECT_TRUE(rig.dpiSent().isEmpty());

    rig.slider()->setSliderDown(false); // released
    // The draft is dropped at release, before the device has answered; afterwards the number comes
    // from the mouse's own value again.
    EXPECT_FALSE(rig.card->dpiDraft());
    rig.clock.advance(100);
    EXPECT_EQ(rig.dpiSent(), QList<QByteArray>{QByteArray::fromHex("000c80")});
    EXPECT_EQ(rig.mouse->dpi(), 3200);
    EXPECT_EQ(rig.slider()->value(), 3);
    EXPECT_EQ(rig.dpiNumber(), "3200");
}

TEST(LogitechCard, TitleFollowsTheName)
{
    CardRig rig(Mouse::full());
    // Built by hand instead of with `make()`, which would load the mouse first and never show the
    // fallback title.
    rig.mouse = std::make_shared<LogitechMouse>(rig.channel, 0xFF, Defaults::standard());
    rig.card = std::make_unique<LogitechCard>(rig.mouse);
    EXPECT_EQ(rig.card->title(), "Logitech · 罗技硬件设置");
    rig.run(rig.mouse->load());
    EXPECT_EQ(rig.card->title(), "MX Emulated · 罗技硬件设置");
}

TEST(LogitechCard, DpiOutsideTheListAndASingleChoice)
{
    {
        CardRig rig(withDpi("019003200640", 1000)); // 400 800 1600
        rig.make();
        // 1000 matches none of the choices, so the slider rests at the start while the label still
        // tells the true value.
        EXPECT_EQ(rig.slider()->value(), 0);
        EXPECT_EQ(rig.dpiNumber(), "1000");
    }
    {
        CardRig rig(withDpi("03200000", 800));
        rig.make();
        EXPECT_EQ(rig.slider()->maximum(), 1); // one choice still spans 0 to 1
        EXPECT_EQ(rig.slider()->value(), 0);
        rig.slider()->setSliderDown(true);
        // Both positions stand for the single choice, so moving to 1 still shows 800, and the
        // release writes it although the mouse already has that value.
        rig.slider()->setValue(1);
        EXPECT_EQ(rig.dpiNumber(), "800");
        rig.slider()->setSliderDown(false);
        rig.clock.advance(100);
        EXPECT_EQ(rig.dpiSent(), QList<QByteArray>{QByteArray::fromHex("000320")});
    }
}

TEST(LogitechCard, RowsShownOnlyWithTheirValues)
{
    // Each case switches features on by their ids and states which rows may appear. A rate row
    // needs more than one rate: mask 0x000F offers four, while 0x0008 offers one and hides the
    // row.
    const struct {
        const char* name;
        QList<quint16> features;
        QList<EmulatedHidppDevice::Script> scripts; // after the lookups
        quint16 extendedMask;
        quint8 chargingStatus;
        bool battery, dpi, rate;
        QString batteryText;
    } cases[] = {
        {"everything", {0x1004, 0x2201, 0x8061}, {}, 0x000F, 1, true, true, true, "80%（充电中）"},
        {"not charging", {0x1004}, {}, 0x000F, 3, true, false, false, "80%"},
        {"one report rate", {0x8061}, {}, 0x0008, 0, false, false, false, ""},
        // The list request fails, the current value comes: no row without choices.
        {"DPI known, list never read",
         {0x2201},
         {{Answer::normal}, {Answer::error20}},
         0x000F,
         0,
         false,
         false,
         false,
         ""},
        {"nothing at all", {}, {}, 0x000F, 0, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse m = Mouse::full();
        m.features = c.features;
        m.extendedMask = c.extendedMask;
        m.chargingStatus = c.chargingStatus;
        CardRig rig(m);
        // Seven normal answers cover the lookups, so the scripts of a case begin with the eighth
        // request. In the unread-list case that one succeeds and the ninth, the list request,
        // fails.
        for (int i = 0; i < 7; ++i)
            rig.device->script(Answer::normal);
        for (const auto& s : c.scripts)
            rig.device->script(s);
        rig.make();
        EXPECT_EQ(rig.shows("batteryValue"), c.battery);
        EXPECT_EQ(rig.shows("dpiSlider"), c.dpi);
        EXPECT_EQ(rig.shows("rateSegments"), c.rate);
        // The caption stays even when the mouse offers nothing, since missing features must not be
        // mistaken for sleep.
        EXPECT_TRUE(rig.shows("caption"));
        EXPECT_FALSE(rig.shows("asleepText"));
        // Known DPI and a visible slider are separate things: with the list unread the value is
        // present although the row is hidden.
        EXPECT_EQ(rig.mouse->dpi().has_value(), c.features.contains(0x2201));
        if (c.battery) {
            EXPECT_EQ(rig.find<QLabel>("batteryValue")->text(), c.batteryText);
        }
    }
}

TEST(LogitechCard, RateSegmentsFollowTheMouseNotTheClick)
{
    Mouse m = Mouse::full();
    // Bits 0 to 3 stand for 125, 250, 500 and 1000 Hz, and `rateIndex` is the bit number, so 3
    // selects 1000 Hz.
    m.extendedMask = 0x000F;
    m.rateIndex = 3;
    CardRig rig(m);
    // The delay leaves a gap between click and reply in which the old selection can be observed.
    rig.device->setLatency(50);
    rig.make();
    EXPECT_EQ(rig.segments(), (QStringList{"125 Hz", "250 Hz", "500 Hz", "1000 Hz*"}));

    rig.find("rateSegments")->findChildren<QAbstractButton*>()[2]->click();
    // The reply is still on its way, so the click by itself must not have moved the selection.
    EXPECT_EQ(rig.segments(), (QStringList{"125 Hz", "250 Hz", "500 Hz", "1000 Hz*"}));
    rig.clock.advance(1000);
    // The write carries the rate's index, 2 for 500 Hz, not the frequency.
    EXPECT_EQ(rig.sent(0x8061, 2), QList<QByteArray>{QByteArray::fromHex("02")});
    EXPECT_EQ(rig.segments(), (QStringList{"125 Hz", "250 Hz", "500 Hz*", "1000 Hz"}));

    // A rate the device refuses leaves the selection where it was.
    rig.device->mouse(0xFF)->extendedMask = 0x0004;
    // Mask 0x0004 leaves just index 2, so the device turns down index 0, though the card still
    // offers the button from its earlier read.
    rig.find("rateSegments")->findChildren<QAbstractButton*>()[0]->click();
    rig.clock.advance(1000);
    EXPECT_EQ(rig.segments(), (QStringList{"125 Hz", "250 Hz", "500 Hz*", "1000 Hz"}));
}

TEST(LogitechCard, AsleepTextAndTheWayBack)
{
    CardRig rig(Mouse::full());
    rig.make();
    // The mouse falls asleep after a successful load, so the card holds values it could still
    // show; it must hide those rows instead of presenting old readings.
    rig.device->mouse(0xFF)->asleep = true;
    rig.find<QToolButton>("refresh")->click();
    rig.clock.advance(1000);
    EXPECT_TRUE(rig.shows("asleepText"));
    EXPECT_EQ(rig.find<QLabel>("asleepText")->text(), "鼠标处于休眠状态，晃动一下鼠标后点右上角刷新。");
    EXPECT_FALSE(rig.shows("batteryValue"));
    EXPECT_FALSE(rig.shows("dpiSlider"));
    EXPECT_FALSE(rig.shows("caption"));

    // The same refresh button leads back: once the mouse answers again, the text goes and the rows
    // return on the existing card.
    rig.device->mouse(0xFF)->asleep = false;
    rig.find<QToolButton>("refresh")->click();
    rig.clock.advance(1000);
    EXPECT_FALSE(rig.shows("asleepText"));
    EXPECT_TRUE(rig.shows("batteryValue"));
    EXPECT_TRUE(rig.shows("dpiSlider"));
}
