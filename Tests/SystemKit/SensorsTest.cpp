/*
 * Checks the path from raw controller bytes to temperatures: the record's wire layout, the
 * decoding of each data type, reads and writes through the key table, and the choice among
 * temperature sources. Keys, chips and thermal zones are small text files that each test writes
 * into its own fixture before it asks for a value. A value that cannot be had is NaN rather than
 * zero, so these cases are tested with isnan, as NaN equals nothing.
 */
#include "sensors.h"
#include "Fixture.h"
#include "smc.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Replaces the whole table, so all keys a test needs go into one call.
void writeKeys(const Fixture& fx, const QByteArray& lines)
{
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"), lines);
}

// Adds one temperature in thousandths of a degree to a chip's folder. Calls with the same hwmon
// number add to the same chip and rewrite its name. A null label leaves out the label file, which
// makes the reader fall back to a name such as temp2.
void sensor(const Fixture& fx, int hwmon, const char* chip, int index, const char* label, const char* milli)
{
    const QString dir = fx.inRoot(QStringLiteral("/sys/class/hwmon/hwmon%1").arg(hwmon));
    Fixture::write(dir + "/name", QByteArray(chip) + "\n");
    Fixture::write(dir + QStringLiteral("/temp%1_input").arg(index), QByteArray(milli) + "\n");
    if (label)
        Fixture::write(dir + QStringLiteral("/temp%1_label").arg(index), QByteArray(label) + "\n");
}

} // namespace

TEST(SmcRecord, LayoutAndCodecRoundTrip)
{
    sk_smc_record r;
    // The memcmp below compares the whole struct, padding included, so no byte may be left
    // undefined.
    std::memset(&r, 0, sizeof r);
    r.key = sk_smc_pack("TC0P");
    r.vers_release = 0x1234;
    r.plimit_mem = 7;
    r.data_size = 2;
    r.data_type = sk_smc_pack("sp78");
    r.data_attributes = 0xd0;
    r.result = 0x84;
    r.command = SK_SMC_CMD_READ_BYTES;
    r.data32 = 0xdeadbeef;
    // The first and last of the 32 data bytes, which must land at 48 and 79 on the wire.
    r.bytes[0] = 0x2a;
    r.bytes[31] = 0xff;
    uint8_t wire[SK_SMC_RECORD_SIZE];
    sk_smc_encode(&r, wire);
    uint32_t key;
    // The key is stored as a host-order integer, and memcpy reads it without needing the buffer to
    // be aligned.
    std::memcpy(&key, wire, 4);
    EXPECT_EQ(key, 0x54433050u); // "TC0P", first character most significant
    EXPECT_EQ(wire[42], SK_SMC_CMD_READ_BYTES);
    EXPECT_EQ(wire[40], 0x84);
    EXPECT_EQ(wire[36], 0xd0);
    EXPECT_EQ(wire[48], 0x2a);
    EXPECT_EQ(wire[79], 0xff);
    sk_smc_record back;
    sk_smc_decode(wire, &back);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    // Four characters and the terminating zero.
    char name[5];
    sk_smc_unpack(back.data_type, name);
    EXPECT_STREQ(name, "sp78");
}

TEST(SmcRecord, DecodesEachDataType)
{
    // 1234.5 has an exact float form, so the comparison needs no tolerance. Its bytes are taken in
    // host order, unlike the integer types, which are big-endian.
    const float f = 1234.5f;
    uint8_t fb[4];
    std::memcpy(fb, &f, 4);
    struct Case {
        const char* type;
        uint32_t size;
        std::vector<uint8_t> bytes;
        double expected; // NaN: not a number expected
    } cases[] = {
        {"flt ", 4, {fb[0], fb[1], fb[2], fb[3]}, 1234.5},
        {"flt ", 2, {0, 0}, NAN},
        {"fpe2", 2, {0x1f, 0x40}, 2000.0}, // 8000 / 4
        {"sp78", 2, {0x28, 0x80}, 40.5},
        {"sp78", 2, {0xff, 0x00}, -1.0}, // signed
        {"ui8 ", 1, {200}, 200.0},
        {"ui16", 2, {0x01, 0x02}, 258.0}, // big-endian
        {"ui32", 4, {0x00, 0x01, 0x00, 0x00}, 65536.0},
        {"ch8*", 4, {1, 2, 3, 4}, NAN},
    };
    // sp78 is a signed 16-bit number divided by 256: 0x2880 is 10368 and gives 40.5, while 0xff00
    // is -256 and gives -1. A float of the wrong size and a text type have no numeric value.
    for (const Case& c : cases) {
        const double v = sk_smc_decode_value(sk_smc_pack(c.type), c.size, c.bytes.data());
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << c.type << " size " << c.size;
        else
            EXPECT_DOUBLE_EQ(v, c.expected) << c.type;
    }
}

TEST(SmcValue, ReadsTheKeyTableAndWritesBack)
{
    Fixture fx;
    // Values are hexadecimal: 32 is 50, and 3700 as sp78 is 14080 / 256 = 55. The line starting
    // with # is skipped.
    writeKeys(fx, "# keys\nKPST:ui8 :32\nTC0D:sp78:3700\n");
    EXPECT_DOUBLE_EQ(sk_smc_value("KPST"), 50);
    EXPECT_DOUBLE_EQ(sk_smc_value("TC0D"), 55);
    // Names of the wrong length and a well-formed name that is not in the table give the same
    // answer.
    for (const char* bad : {"BCL", "KPSTX", "", "ZZZZ"})
        EXPECT_TRUE(std::isnan(sk_smc_value(bad))) << bad;

    sk_smc_record in, out;
    // Fields not set below are then zero rather than stack contents.
    std::memset(&in, 0, sizeof in);
    in.key = sk_smc_pack("KPST");
    in.command = SK_SMC_CMD_WRITE_BYTES;
    in.data_size = 1;
    in.bytes[0] = 80;
    EXPECT_EQ(sk_smc_call(&in, &out), 0);
    EXPECT_DOUBLE_EQ(sk_smc_value("KPST"), 80);
    EXPECT_DOUBLE_EQ(sk_smc_value("TC0D"), 55); // other keys kept
    in.data_size = 2;                           // wrong size is refused and changes nothing
    EXPECT_NE(sk_smc_call(&in, &out), 0);
    in.key = sk_smc_pack("NOPE");
    in.data_size = 1;
    EXPECT_NE(sk_smc_call(&in, &out), 0);
    EXPECT_EQ(out.result, SK_SMC_RESULT_KEY_NOT_FOUND);
    // Neither refused call touched the value written before them.
    EXPECT_DOUBLE_EQ(sk_smc_value("KPST"), 80);
}

TEST(SmcValue, FansComeFromHwmon)
{
    Fixture fx;
    // Without any fan the count is NaN, not 0.
    EXPECT_TRUE(std::isnan(sk_smc_value("FNum")));
    const QString dir = fx.inRoot("/sys/class/hwmon/hwmon2");
    Fixture::write(dir + "/name", "thinkpad\n");
    Fixture::write(dir + "/fan1_input", "2400\n");
    Fixture::write(dir + "/fan2_input", "1800\n");
    Fixture::write(dir + "/fan2_max", "5000\n");
    // Keys count fans from 0 and the files from 1: F0Ac reads fan1_input and F1Mx reads fan2_max.
    // There is no fan1_max, so F0Mx has no value.
    EXPECT_DOUBLE_EQ(sk_smc_value("FNum"), 2);
    EXPECT_DOUBLE_EQ(sk_smc_value("F0Ac"), 2400);
    EXPECT_TRUE(std::isnan(sk_smc_value("F0Mx")));
    EXPECT_DOUBLE_EQ(sk_smc_value("F1Mx"), 5000);
}

TEST(CpuTemperature, SourcesInOrder)
{
    struct Sensor {
        int hwmon;
        const char* chip;
        const char* label;
        const char* milli;
    };
    struct Case {
        const char* what;
        std::vector<Sensor> sensors;
        QByteArray keys;
        double expected;
    } cases[] = {
        {"processor sensors win over the hottest",
         {{0, "coretemp", "Package id 0", "40000"}, {1, "nvme", "Composite", "60000"}},
         "",
         40},
        {"mean of processor sensors", {{0, "k10temp", "Tdie", "40000"}, {0, "k10temp", "Tccd1", "50000"}}, "", 45},
        {"hottest of other sensors", {{0, "acpitz", nullptr, "30000"}, {1, "nvme", "Composite", "45000"}}, "", 45},
        {"bounds are exclusive",
         {{0, "coretemp", "Core 0", "5000"}, {0, "coretemp", "Core 1", "130000"}, {1, "nvme", "x", "129990"}},
         "",
         129.99},
        {"SMC keys after sensors", {}, "TC0P:sp78:c800\nTC0D:sp78:3700\n", 55},
        {"nothing plausible", {{0, "coretemp", "Core 0", "200000"}}, "", NAN},
    };
    // In the bounds case 5 and 130 degrees are both rejected, which leaves no processor sensor,
    // and the other chip's 129.99 is taken. In the key case c800 is negative as sp78, -14336 / 256
    // = -56, so TC0P is passed over for TC0D at 55.
    for (const Case& c : cases) {
        Fixture fx;
        // Runs on across the chips of a case, so a second chip's only sensor may be temp2;
        // numbering need not start at 1.
        int index = 1;
        for (const Sensor& s : c.sensors)
            sensor(fx, s.hwmon, s.chip, index++, s.label, s.milli);
        if (!c.keys.isEmpty())
            writeKeys(fx, c.keys);
        const double t = sk_cpu_temperature();
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(t)) << c.what;
        else
            EXPECT_NEAR(t, c.expected, 1e-9) << c.what;
    }
}

TEST(TemperatureSensors, NamesFromHwmonLabels)
{
    Fixture fx;
    sensor(fx, 0, "coretemp", 1, "Package id 0", "41000");
    sensor(fx, 0, "coretemp", 2, nullptr, "42000");
    sensor(fx, 10, "nvme", 1, "Composite", "33000");
    std::vector<std::pair<std::string, double>> seen;
    // A lambda without captures converts to the plain function pointer expected here, so the list
    // travels through the context pointer.
    sk_each_temperature_sensor(
        [](const char* name, void* ctx, double c) {
            static_cast<std::vector<std::pair<std::string, double>>*>(ctx)->emplace_back(name, c);
        },
        &seen);
    // The order counts too: by chip, then by sensor. Processor chips are shown as CPU, others
    // under their own name, and a sensor without a label by its file name.
    const std::vector<std::pair<std::string, double>> expected{
        {"CPU Package id 0", 41}, {"CPU temp2", 42}, {"nvme Composite", 33}};
    EXPECT_EQ(seen, expected);
}

// Without chip temperatures the thermal zones answer, whatever their numbers.
TEST(TemperatureSensors, ThermalZonesWhenNoChipMeasures)
{
    Fixture fx;
    const auto zone = [&](const char* folder, const char* type, const char* milli) {
        const QString dir = fx.inRoot(QStringLiteral("/sys/class/thermal/") + folder);
        Fixture::write(dir + "/type", QByteArray(type) + "\n");
        Fixture::write(dir + "/temp", QByteArray(milli) + "\n");
    };
    zone("thermal_zone0", "acpitz", "30000");
    zone("thermal_zone10", "x86_pkg_temp", "52000");
    // A cooling device sits in the same folder and even has a temp file here, but it is not a zone
    // and must not be listed.
    zone("cooling_device0", "Processor", "1");
    // A chip with a name but no temperature input must not keep the zones from being used.
    Fixture::write(fx.inRoot("/sys/class/hwmon/hwmon0/name"), "acpi_fan\n");
    std::vector<std::pair<std::string, double>> seen;
    sk_each_temperature_sensor(
        [](const char* name, void* ctx, double c) {
            static_cast<std::vector<std::pair<std::string, double>>*>(ctx)->emplace_back(name, c);
        },
        &seen);
    const std::vector<std::pair<std::string, double>> expected{{"acpitz", 30}, {"CPU x86_pkg_temp", 52}};
    EXPECT_EQ(seen, expected);
    // The processor's zone gives the CPU temperature, not the mean of both zones, which would be
    // 41.
    EXPECT_DOUBLE_EQ(sk_cpu_temperature(), 52);
}
