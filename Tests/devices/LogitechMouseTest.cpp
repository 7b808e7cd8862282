/*
 * Checks LogitechMouse against an emulated HID++ mouse: the pure decoders first, then loading,
 * refreshing and changing settings. A test fills in the emulated Mouse, builds a rig around it,
 * loads it, and compares both the values read and the requests the device logged. Scripted answers
 * are used up one per request, so those tests depend on the order of requests: seven feature
 * lookups, the name, then a refresh with ping, battery, DPI and rate. Features the mouse lacks
 * drop out of the later steps, but their lookups are still made. Settings go through Defaults
 * under keys that contain the mouse's name.
 */
#include "HidppRig.h"

#include <QSignalSpy>

namespace {

using Mouse = EmulatedHidppDevice::Mouse;
using Answer = EmulatedHidppDevice::Answer;

// fromHex skips characters that are not hex digits, so a blank may be used to group the bytes.
QByteArray bytesOf(const char* text)
{
    return QByteArray::fromHex(text);
}

// The values behind a removed feature stay set in the Mouse. A test can thus show that they are
// not reported when the feature is missing.
Mouse withFeatures(QList<quint16> features)
{
    Mouse m = Mouse::full();
    m.features = std::move(features);
    return m;
}

// Includes the end when the steps hit it.
QList<int> range(int from, int to, int step)
{
    QList<int> out;
    for (int v = from; v <= to; v += step)
        out.append(v);
    return out;
}

} // namespace

TEST(LogitechMouse, PercentFromMillivolts)
{
    // Readings beyond either end are clamped to 100 and 0. The pair 4186 and 4185 pins the step
    // from full to 99.
    const std::pair<int, int> cases[] = {{5000, 100}, {4186, 100}, {4185, 99}, {4067, 90}, {4000, 81}, {3811, 50},
                                         {3800, 46},  {3600, 2},   {3579, 2},  {3540, 1},  {3500, 0},  {3499, 0}};
    for (const auto& [mv, percent] : cases)
        EXPECT_EQ(LogitechMouse::percentFromMillivolts(mv), percent) << mv;
}

TEST(LogitechMouse, DecodesDpiListsWithRanges)
{
    // After the sensor byte come big-endian words. A word from 0xE000 up is a step: it joins the
    // value before it and the word after it into a range. In 0190 e0fa 03e8 the step is 0xFA =
    // 250, so 400 runs to 650 and 900. A range that cannot be walked keeps its start and drops its
    // end.
    const struct {
        const char* reply;
        QList<int> dpis;
    } cases[] = {
        {"0000c8e0320fa00000", range(200, 4000, 50)}, // sensor 0, 200, step 50, 4000, end: 77 values
        {"00019003200640 0000", {400, 800, 1600}},
        {"000190e0fa03e80000", {400, 650, 900}}, // the end 1000 is not hit and not added
        {"00e0320190", {0xE032, 400}},           // a step word first is a value
        {"000190e032", {400}},                   // a range cut short by the report's end
        {"000190e0000fa0", {400}},               // step 0
        {"000fa0e0320190", {4000}},              // end below the last value
        {"0001", {}},                            // a lone byte after the sensor
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogitechMouse::decodeDpiList(bytesOf(c.reply)), c.dpis) << c.reply;
    // Counted apart from the table, whose expected list comes from the helper above: (4000 - 200)
    // / 50 + 1 = 77.
    EXPECT_EQ(LogitechMouse::decodeDpiList(bytesOf("0000c8e0320fa00000")).size(), 77);
}

TEST(LogitechMouse, LoadReadsEveryFeature)
{
    HidppRig rig(Mouse::full());
    auto mouse = rig.loaded();
    EXPECT_EQ(mouse->features().size(), 7u);
    EXPECT_EQ(mouse->name(), "MX Emulated");
    EXPECT_EQ(mouse->battery(), 80);
    EXPECT_FALSE(mouse->charging());
    EXPECT_EQ(mouse->dpi(), 800);
    EXPECT_EQ(mouse->dpiChoices(), (QList<int>{400, 800, 1600, 3200}));
    EXPECT_EQ(mouse->reportRate(), 1000); // extended index 3
    EXPECT_EQ(mouse->rateChoices(), (QList<int>{125, 250, 500, 1000}));
    EXPECT_FALSE(mouse->asleep());
    // Lists once read are not asked again.
    rig.device->clearLog();
    // On this feature function 1 reads the DPI list and function 2 the current DPI, so a refresh
    // repeats just the second.
    rig.run(mouse->refresh());
    EXPECT_TRUE(rig.sent(0x2201, 1).isEmpty());
    EXPECT_TRUE(rig.sent(0x8061, 0).isEmpty());
    EXPECT_EQ(rig.sent(0x2201, 2).size(), 1);
}

TEST(LogitechMouse, Battery)
{
    const struct {
        const char* name;
        QList<quint16> features;
        quint8 status;
        // Bit 0x80 means charging in the voltage reply.
        quint8 flags;
        // Goes to whichever battery feature is asked first: unified battery 0x1004 if the mouse
        // has it, otherwise voltage 0x1001.
        Answer first; // the answer to the first battery request
        std::optional<int> battery;
        bool charging;
    } cases[] = {
        {"discharging", {0x1004}, 0, 0, Answer::normal, 80, false},
        {"charging", {0x1004}, 1, 0, Answer::normal, 80, true},
        {"slow charging", {0x1004}, 2, 0, Answer::normal, 80, true},
        {"full is not charging", {0x1004}, 3, 0, Answer::normal, 80, false},
        {"voltage when unified battery is missing", {0x1001}, 0, 0x80, Answer::normal, 60, true},
        {"voltage after a unified reply too short", {0x1004, 0x1001}, 1, 0x00, Answer::truncated, 60, false},
        {"a short voltage reply is absent", {0x1001}, 0, 0x80, Answer::truncated, std::nullopt, false},
        {"no battery feature", {0x2201}, 1, 0x80, Answer::normal, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse m = withFeatures(c.features);
        m.chargingStatus = c.status;
        // The voltage gives 60 and the unified level 80, so the result tells which feature it came
        // from. Charging must come from the same one: in the fallback case the unified status says
        // charging, but the voltage flags do not, and false is expected.
        m.millivolts = 3859; // 60 %
        m.voltageFlags = c.flags;
        HidppRig rig(m);
        // Seven feature lookups and the ping go first; then the first battery request.
        for (int i = 0; i < 8; ++i)
            rig.device->script(Answer::normal);
        rig.device->script(c.first);
        auto mouse = rig.loaded();
        EXPECT_EQ(mouse->battery(), c.battery);
        EXPECT_EQ(mouse->charging(), c.charging);
    }
}

TEST(LogitechMouse, NameInChunks)
{
    const struct {
        const char* name;
        QByteArray bytes;
        // Used in the order length, chunk at 0, chunk at 16. Two normal answers and an error
        // therefore fail the second chunk, and "Wireless Mouse M" is exactly the 16 bytes of the
        // first.
        QList<EmulatedHidppDevice::Script> scripts; // after the feature lookups
        // An empty name that was really read stays empty. "Logitech" remains when the length could
        // not be read at all.
        QString expected;
        int chunks;
    } cases[] = {
        {"20 bytes in two chunks", "Wireless Mouse M720X", {}, "Wireless Mouse M720X", 2},
        {"a failed second chunk keeps the first 16 bytes",
         "Wireless Mouse M720X",
         {{Answer::normal}, {Answer::normal}, {Answer::error20}},
         "Wireless Mouse M",
         2},
        {"zero padding is trimmed", QByteArray("M325", 4) + QByteArray(12, '\0'), {}, "M325", 1},
        {"only control characters give the empty name", QByteArray("\x01\x02\x00", 3), {}, "", 1},
        {"invalid UTF-8 is replaced",
         "G\xff"
         "Pro",
         {},
         QString("G") + QChar(0xFFFD) + "Pro",
         1},
        {"no length reply keeps Logitech", "Anything", {{Answer::silent}}, "Logitech", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse m = Mouse::full();
        m.name = c.bytes;
        HidppRig rig(m);
        // These cover the feature lookups, so that the case's own scripts begin at the name length
        // request.
        for (int i = 0; i < 7; ++i)
            rig.device->script(Answer::normal);
        for (const auto& s : c.scripts)
            rig.device->script(s);
        auto mouse = rig.loaded();
        EXPECT_EQ(mouse->name(), c.expected);
        QList<QByteArray> offsets;
        // Each chunk is requested by its byte offset, so two chunks mean 0 and 16. A failed chunk
        // is in the log once, as it is not asked again, and without a length no chunk is asked.
        for (int i = 0; i < c.chunks; ++i)
            offsets.append(QByteArray(1, char(16 * i)));
        EXPECT_EQ(rig.sent(0x0005, 1), offsets);
    }
}

TEST(LogitechMouse, ReportRates)
{
    const struct {
        const char* name;
        QList<quint16> features;
        // Bit n stands for an interval of n + 1 ms. 0x0B has bits 0, 1 and 3, so 1, 2 and 4 ms,
        // which are 1000, 500 and 250 Hz, listed in ascending order.
        quint8 mask;
        // Bit n stands for entry n of 125, 250, 500, 1000, 2000, 4000, 8000. 0x0070 has bits 4 to
        // 6, the last three.
        quint16 extendedMask;
        // In milliseconds, so 2 is 500 Hz. 0 gives no rate, as it cannot be divided by.
        quint8 interval;
        // An entry of the same seven-rate list, so 7 is past its end and the rate stays unknown.
        quint8 index;
        std::optional<int> rate;
        QList<int> choices;
    } cases[] = {
        {"mask 0x0B on 0x8060", {0x8060}, 0x0B, 0, 2, 0, 500, {250, 500, 1000}},
        {"mask 0x000F on 0x8061", {0x8061}, 0, 0x000F, 0, 1, 250, {125, 250, 500, 1000}},
        {"0x8061 is preferred", {0x8060, 0x8061}, 0xFF, 0x0070, 1, 6, 8000, {2000, 4000, 8000}},
        {"current interval 0 leaves the rate", {0x8060}, 0x0B, 0, 0, 0, std::nullopt, {250, 500, 1000}},
        {"current index 7 leaves the rate", {0x8061}, 0, 0x000F, 0, 7, std::nullopt, {125, 250, 500, 1000}},
        {"no rate feature", {0x2201}, 0x0B, 0x000F, 1, 1, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse m = withFeatures(c.features);
        m.rateMask = c.mask;
        m.extendedMask = c.extendedMask;
        m.interval = c.interval;
        m.rateIndex = c.index;
        HidppRig rig(m);
        auto mouse = rig.loaded();
        EXPECT_EQ(mouse->reportRate(), c.rate);
        EXPECT_EQ(mouse->rateChoices(), c.choices);
    }
}

TEST(LogitechMouse, SetRateSendsTheRightRequest)
{
    const struct {
        const char* name;
        QList<quint16> features;
        int value;
        // The interval is 1000 divided by the rate, at least 1: 333 gives 3, and 2000 gives 0,
        // which is raised to 1. For 3 Hz the result 333 is above 255 and nothing is sent.
        QList<QByteArray> intervals; // sent on 0x8060
        // Used when the rate is in the extended list. 333 is not, so it goes out as an interval
        // even on a mouse that has both features.
        QList<QByteArray> indices;   // sent on 0x8061
        std::optional<int> rateAfter;
    } cases[] = {
        {"1000 on 0x8060 is interval 1", {0x8060}, 1000, {bytesOf("01")}, {}, 1000},
        {"2000 on 0x8060 is interval 1 too", {0x8060}, 2000, {bytesOf("01")}, {}, 1000},
        {"500 on 0x8061 is index 2", {0x8061}, 500, {}, {bytesOf("02")}, 500},
        {"333 goes to 0x8060", {0x8060, 0x8061}, 333, {bytesOf("03")}, {}, 1000},
        {"3 Hz does not fit an interval byte", {0x8060}, 3, {}, {}, 1000},
        {"0 is not sent", {0x8060}, 0, {}, {}, 1000},
        {"a negative rate is not sent", {0x8060}, -4, {}, {}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse m = withFeatures(c.features);
        m.rateMask = 0x0F;
        m.interval = 1;
        HidppRig rig(m);
        auto mouse = rig.loaded();
        // Drops the requests of the load, so that what follows belongs to setRate.
        rig.device->clearLog();
        rig.run(mouse->setRate(c.value));
        EXPECT_EQ(rig.sent(0x8060, 2), c.intervals);
        EXPECT_EQ(rig.sent(0x8061, 2), c.indices);
        // Read back through 0x8061 where the device has it, which still says 1000 Hz
        // after an interval was set through 0x8060.
        EXPECT_EQ(mouse->reportRate(), c.rateAfter);
        // Remembered in every case, also when nothing was sent.
        EXPECT_EQ(Defaults::standard().integer(LogitechMouse::rateKey(mouse->name())), c.value);
    }
}

TEST(LogitechMouse, SettingsWithoutTheirFeature)
{
    HidppRig rig(withFeatures({0x0005}));
    auto mouse = rig.loaded();
    rig.run(mouse->setDPI(1600));
    rig.run(mouse->setRate(500));
    // The two setters differ here: a DPI is not remembered on a mouse without the DPI feature,
    // while a rate is remembered all the same.
    EXPECT_FALSE(Defaults::standard().object("logitech:MX Emulated:dpi"));
    EXPECT_EQ(Defaults::standard().integer("logitech:MX Emulated:rate"), 500);
    EXPECT_FALSE(mouse->dpi());
    EXPECT_FALSE(mouse->reportRate());
}

TEST(LogitechMouse, HostModeOnlyFromOnboard)
{
    // Mode 1 is onboard and mode 2 is host. Changes are made in host mode, so a mouse found in
    // mode 1 is switched first.
    for (quint8 mode : {quint8(1), quint8(2)}) {
        SCOPED_TRACE(int(mode));
        Mouse m = Mouse::full();
        m.mode = mode;
        HidppRig rig(m);
        auto mouse = rig.loaded();
        rig.device->clearLog();
        rig.run(mouse->setDPI(1600));
        rig.run(mouse->setRate(500));
        // The mode is read before each of the two changes. After the first switch it reads 2, so
        // the second change sends no further switch.
        EXPECT_EQ(rig.sent(0x8100, 2).size(), 2);
        EXPECT_EQ(rig.sent(0x8100, 1), mode == 1 ? QList<QByteArray>{bytesOf("02")} : QList<QByteArray>{});
        // The switch comes before the first change.
        if (mode == 1) {
            const auto& log = rig.device->log();
            const auto firstSet = std::find_if(log.begin(), log.end(),
                                               [](const auto& r) { return r.featureId == 0x2201 && r.function == 3; });
            const auto host = std::find_if(log.begin(), log.end(),
                                           [](const auto& r) { return r.featureId == 0x8100 && r.function == 1; });
            // If no switch was logged, host is the end of the log and this fails too.
            EXPECT_LT(host - log.begin(), firstSet - log.begin());
        }
        EXPECT_EQ(mouse->dpi(), 1600);
        EXPECT_EQ(mouse->reportRate(), 500);
    }
}

TEST(LogitechMouse, SetDpiSendsRemembersAndReadsBack)
{
    HidppRig rig(Mouse::full());
    auto mouse = rig.loaded();
    // Attached after the load, so the single signal counted below covers both the change and its
    // read back.
    QSignalSpy changed(mouse.get(), &LogitechMouse::changed);
    rig.device->clearLog();
    rig.run(mouse->setDPI(3200));
    // Sensor 0 followed by the DPI as a big-endian word: 0x0C80 is 3200.
    EXPECT_EQ(rig.sent(0x2201, 3, 3), QList<QByteArray>{bytesOf("000c80")});
    EXPECT_EQ(mouse->dpi(), 3200);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Defaults::standard().integer("logitech:MX Emulated:dpi"), 3200);

    // Out of the 16-bit range: remembered, not sent.
    rig.device->clearLog();
    // Cut to 16 bits this would become 4464, a DPI nobody asked for, so it must not reach the
    // device.
    rig.run(mouse->setDPI(70000));
    EXPECT_TRUE(rig.sent(0x2201, 3).isEmpty());
    EXPECT_EQ(mouse->dpi(), 3200);
}

TEST(LogitechMouse, RemembersAcrossObjectsAndSendsNothingWhenEqual)
{
    HidppRig rig(Mouse::full());
    // Stored before the load, because it is the load that puts remembered settings back.
    Defaults::standard().set("logitech:MX Emulated:dpi", qint64(800));  // what the device has
    Defaults::standard().set("logitech:MX Emulated:rate", qint64(500)); // not what it has
    auto mouse = rig.loaded();
    EXPECT_TRUE(rig.sent(0x2201, 3).isEmpty());
    // The device stands at 1000 Hz, so the stored 500 is sent, as index 2. The DPI is already
    // equal and needs no request.
    EXPECT_EQ(rig.sent(0x8061, 2), QList<QByteArray>{bytesOf("02")});
    EXPECT_EQ(mouse->reportRate(), 500);

    // Stored values that are not integers are not put back.
    Defaults::standard().set("logitech:MX Emulated:dpi", QStringLiteral("1600"));
    // A boolean must not pass for the integer 1, nor the text above for the number it spells.
    Defaults::standard().set("logitech:MX Emulated:rate", true);
    rig.device->clearLog();
    // A second LogitechMouse on the same device, so the stored values are looked at afresh.
    auto again = rig.loaded();
    EXPECT_TRUE(rig.sent(0x2201, 3).isEmpty());
    EXPECT_TRUE(rig.sent(0x8061, 2).isEmpty());
}

TEST(LogitechMouse, AsleepKeepsValuesUntilItAnswers)
{
    HidppRig rig(Mouse::full());
    auto mouse = rig.loaded();
    rig.device->mouse(0xFF)->asleep = true;
    // Changed while asleep, so that 80 below shows a kept value and not a new reading.
    rig.device->mouse(0xFF)->level = 20;
    rig.run(mouse->refresh());
    EXPECT_TRUE(mouse->asleep());
    EXPECT_EQ(mouse->battery(), 80);
    EXPECT_EQ(mouse->dpi(), 800);
    rig.device->mouse(0xFF)->asleep = false;
    rig.run(mouse->refresh());
    EXPECT_FALSE(mouse->asleep());
    // The first refresh that gets an answer picks up the change.
    EXPECT_EQ(mouse->battery(), 20);
}

TEST(LogitechMouse, ShortRepliesCountAsAbsent)
{
    HidppRig rig(Mouse::full());
    auto mouse = rig.loaded();
    // Changed behind the loaded object's back. The old values 800 and 1000 then mean "kept", and
    // new ones mean "read".
    rig.device->mouse(0xFF)->dpi = 1600;
    rig.device->mouse(0xFF)->rateIndex = 2;
    // A refresh does not repeat lookups, name or lists, so the four scripts meet exactly these
    // four requests. A request added to refresh before them would shift each answer to the wrong
    // one.
    rig.device->script(Answer::normal);    // ping
    rig.device->script(Answer::normal);    // battery
    rig.device->script(Answer::truncated); // current DPI: one byte where three are needed
    rig.device->script(Answer::truncated); // extended current rate: one byte is enough
    rig.run(mouse->refresh());
    EXPECT_EQ(mouse->dpi(), 800);
    // The rate needs just the index byte, which survives the cut: 2 is 500 Hz. The DPI before it
    // lacks its two value bytes and stays as it was.
    EXPECT_EQ(mouse->reportRate(), 500);
}
