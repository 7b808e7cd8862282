#include "EmulatedHidEventSystem.h"
#include "FakeHidManager.h"
#include "Fixture.h"
#include "Plist.h"
#include "PointerMirror.h"

#include <gtest/gtest.h>

namespace {

QVariantMap device(qint64 vendor, qint64 product, qint64 usage)
{
    return {{"VendorID", vendor}, {"ProductID", product}, {"PrimaryUsagePage", qint64(1)}, {"PrimaryUsage", usage}};
}

} // namespace

// The emulated service clients follow the devices; settings are kept by numbers and
// usage in a property list a user can read, and outlive the program.
TEST(EmulatedHidEventSystem, SettingsAreKeptByNumbersAndUsage)
{
    Fixture fx;
    FakeHidManager hid;
    hid.plug(1, device(1133, 49291, 2));
    hid.plug(2, device(1133, 49291, 6));
    hid.plug(3, device(1133, 49291, 2)); // a second interface of the same mouse
    const QString file = EmulatedHidEventSystem::defaultStateFile();
    EXPECT_EQ(file, fx.inHome("Library/Application Support/QueldaToolkit/HIDEventSystem.plist"));
    {
        EmulatedHidEventSystem events(hid, file, DeferredWriter::Mode::immediate);
        EXPECT_EQ(events.services(), (QList<HidEventSystem::Service>{1, 2, 3}));
        EXPECT_EQ(events.property(2, "PrimaryUsage"), QVariant(qint64(6)));
        EXPECT_FALSE(events.property(1, "HIDMouseAcceleration"));

        events.setProperty(1, "HIDMouseAcceleration", qint64(98304));
        events.setProperty(1, "VendorID", qint64(7)); // the device's own: not writable
        EXPECT_EQ(events.property(1, "HIDMouseAcceleration"), QVariant(qint64(98304)));
        EXPECT_EQ(events.property(3, "HIDMouseAcceleration"), QVariant(qint64(98304)));
        EXPECT_FALSE(events.property(2, "HIDMouseAcceleration"));
        EXPECT_EQ(events.property(1, "VendorID"), QVariant(qint64(1133)));
    }
    const auto stored = Plist::readDictionary(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("1133:49291:1:2").toMap().value("HIDMouseAcceleration"), QVariant(qint64(98304)));

    EmulatedHidEventSystem again(hid, file, DeferredWriter::Mode::immediate);
    EXPECT_EQ(again.property(3, "HIDMouseAcceleration"), QVariant(qint64(98304)));

    Fixture::write(file, "not a property list");
    EmulatedHidEventSystem damaged(hid, file, DeferredWriter::Mode::immediate);
    EXPECT_FALSE(damaged.property(1, "HIDMouseAcceleration"));
}

// In the background, the file ends up with the last of many quick changes.
TEST(EmulatedHidEventSystem, BackgroundWritesEndWithTheLastValue)
{
    Fixture fx;
    FakeHidManager hid;
    hid.plug(1, device(1, 2, 2));
    EmulatedHidEventSystem events(hid);
    for (qint64 v = 0; v <= 200; ++v)
        events.setProperty(1, "HIDMouseAcceleration", v * 1000);
    events.flush();
    const auto stored = Plist::readDictionary(EmulatedHidEventSystem::defaultStateFile());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("1:2:1:2").toMap().value("HIDMouseAcceleration"), QVariant(qint64(200000)));
}

TEST(PointerMirror, ScalingMapsOntoLibinputSpeed)
{
    struct Case {
        double scaling;
        float speed;
        bool flat;
    };
    const Case cases[] = {{-1, 0, true},         {0, -1, false}, {0.34375, -0.5, false}, {0.6875, 0, false},
                          {3.34375, 0.5, false}, {6, 1, false},  {40, 1, false},         {std::nan(""), 0, true}};
    for (const Case& c : cases) {
        const auto s = PointerMirror::mapping(c.scaling);
        EXPECT_FLOAT_EQ(s.speed, c.speed) << c.scaling;
        EXPECT_EQ(s.flat, c.flat) << c.scaling;
    }
}

// Only governed mice are touched; each device gets back what it had before the first
// change once its mouse is no longer governed.
TEST(PointerMirror, TouchesOnlyGovernedMiceAndGivesTheirValuesBack)
{
    FakeLibinputPointers pointers;
    const QByteArray adaptive("\1\0", 2), flat3("\0\1\0", 3);
    pointers.add({10, 1133, 49291, 0.2f, adaptive});
    pointers.add({11, 1133, 49291, -0.5f, flat3}); // the same mouse's second interface
    pointers.add({12, 1452, 617, 0.7f, adaptive});
    PointerMirror mirror(pointers);

    mirror.apply(1452, 617, std::nullopt);
    EXPECT_EQ(pointers.writes(), 0);

    mirror.apply(1133, 49291, 1.5);
    const float mapped = PointerMirror::mapping(1.5).speed;
    EXPECT_FLOAT_EQ(pointers.find(10)->speed, mapped);
    EXPECT_EQ(pointers.find(10)->profile, adaptive);
    EXPECT_EQ(pointers.find(11)->profile, QByteArray("\1\0\0", 3)); // keeps its three profiles
    EXPECT_EQ(pointers.writes(), 2);
    mirror.apply(1133, 49291, 1.5);
    EXPECT_EQ(pointers.writes(), 2); // nothing drifted

    pointers.set(10, 0.9f, adaptive); // the desktop changed it meanwhile
    mirror.apply(1133, 49291, -1);
    EXPECT_EQ(pointers.find(10)->profile, QByteArray("\0\1", 2));
    EXPECT_EQ(pointers.find(12)->speed, 0.7f);

    const int before = pointers.writes();
    mirror.apply(1133, 49291, std::nullopt);
    EXPECT_EQ(pointers.writes(), before + 2);
    EXPECT_FLOAT_EQ(pointers.find(10)->speed, 0.2f); // what it had before the first change
    EXPECT_EQ(pointers.find(10)->profile, adaptive);
    EXPECT_FLOAT_EQ(pointers.find(11)->speed, -0.5f);
    EXPECT_EQ(pointers.find(11)->profile, flat3);
    mirror.apply(1133, 49291, std::nullopt);
    EXPECT_EQ(pointers.writes(), before + 2); // given back once
}

// A pointer that went away while governed has nothing to give back; one that came
// later is noted when first changed.
TEST(PointerMirror, FollowsPointersThatComeAndGo)
{
    FakeLibinputPointers pointers;
    const QByteArray adaptive("\1\0", 2);
    pointers.add({10, 1, 2, 0.1f, adaptive});
    PointerMirror mirror(pointers);
    mirror.apply(1, 2, 2.0);
    pointers.removeAll();
    pointers.add({14, 1, 2, -0.3f, adaptive});
    mirror.apply(1, 2, 2.0);
    EXPECT_FLOAT_EQ(pointers.find(14)->speed, PointerMirror::mapping(2.0).speed);
    mirror.apply(1, 2, std::nullopt);
    EXPECT_FLOAT_EQ(pointers.find(14)->speed, -0.3f);
    EXPECT_EQ(pointers.writes(), 3); // set on 10, set on 14, 14 given back
}
