/*
 * Calls the key and limit-file functions directly, without the helper process. Ordinary keys live
 * in the fixture's key table, while CHTE and BCLM are answered from the first battery's driver
 * files, so the tests write through a key and then look at the file behind it. The limit file is
 * tested in two halves: what its text means, and whether its owner and modes let it count at all.
 */
#include "Fixture.h"
#include "PowerSupply.h"
#include "battery.h"
#include "sensors.h"
#include "smc.h"
#include "smcwriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the raw text, so one comparison shows the changed key and also that the other entries
// and their order were kept. A missing file reads as empty.
QByteArray keyTable(const Fixture& fx)
{
    QFile f(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets both modes explicitly, since under a loose umask the file or folder could be writable by
// others and the limit would read as 0. Nothing reads the file meanwhile, so it is written in
// place.
void writeLimit(const Fixture& fx, const QByteArray& text)
{
    Fixture::write(fx.inRoot(SK_CHARGE_LIMIT_FILE), text);
    chmod(QFile::encodeName(fx.inRoot(SK_CHARGE_LIMIT_FILE)).constData(), 0644);
    chmod(QFile::encodeName(fx.inRoot("/Users/Shared/QueldaToolkit")).constData(), 0755);
}

} // namespace

TEST(SmcWriter, RefusesBadRequestsBeforeTheController)
{
    Fixture fx;
    const QByteArray table = "CH0B:hex_:00\nCH0C:hex_:00\nBCLM:ui8 :64\n";
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"), table);
    // One byte longer than the 32 a record can carry, so the oversized request below still points
    // at real memory.
    const uint8_t bytes[33] = {2};
    // A key name has exactly four characters; three, five and a null pointer are all refused.
    EXPECT_FALSE(sk_smc_has_key("CH0"));
    EXPECT_FALSE(sk_smc_has_key("CH0BX"));
    EXPECT_FALSE(sk_smc_has_key(nullptr));
    EXPECT_FALSE(sk_smc_write("CH0", bytes, 1));
    EXPECT_FALSE(sk_smc_write("CH0BX", bytes, 1));
    EXPECT_FALSE(sk_smc_write("CH0B", bytes, 33));
    EXPECT_FALSE(sk_smc_write("CH0B", bytes, 4)) << "size differs from the key's";
    EXPECT_FALSE(sk_smc_has_key("NOPE"));
    EXPECT_FALSE(sk_smc_write("NOPE", bytes, 1));
    EXPECT_EQ(keyTable(fx), table) << "no refused request changed a key";

    EXPECT_TRUE(sk_smc_has_key("CH0B"));
    EXPECT_TRUE(sk_smc_write("CH0B", bytes, 1));
    EXPECT_EQ(keyTable(fx), "CH0B:hex_:02\nCH0C:hex_:00\nBCLM:ui8 :64\n");
}

TEST(SmcWriter, ChargeInhibitKeyFollowsTheBatteryDriver)
{
    Fixture fx;
    EXPECT_FALSE(sk_smc_has_key("CHTE")) << "no battery";
    PowerSupply::battery(fx, "BAT0", 60);
    EXPECT_FALSE(sk_smc_has_key("CHTE")) << "a driver that cannot hold charging";
    // The key takes four bytes: a first byte of 1 holds charging, all zeros allow it.
    const uint8_t inhibit[4] = {1, 0, 0, 0}, allow[4] = {0, 0, 0, 0};
    EXPECT_FALSE(sk_smc_write("CHTE", inhibit, 4));

    PowerSupply::battery(fx, "BAT1", 60, "[auto] inhibit-charge force-discharge\n");
    // BAT1 could hold charging, but BAT0 comes first and cannot, so the key stays absent until
    // BAT0 gets the same driver.
    EXPECT_FALSE(sk_smc_has_key("CHTE")) << "only the first battery counts";
    PowerSupply::battery(fx, "BAT0", 60, "[auto] inhibit-charge force-discharge\n");
    ASSERT_TRUE(sk_smc_has_key("CHTE"));
    EXPECT_FALSE(sk_smc_write("CHTE", inhibit, 1));
    EXPECT_TRUE(sk_smc_write("CHTE", inhibit, 4));
    EXPECT_EQ(PowerSupply::chargeBehaviour(fx, "BAT0"), "inhibit-charge");
    // The bytes 01 00 00 00 are read most significant first, giving 0x01000000, which is 16777216.
    EXPECT_EQ(sk_smc_value("CHTE"), 16777216.0) << "read back as written, little-endian 1";
    EXPECT_TRUE(sk_smc_write("CHTE", allow, 4));
    EXPECT_EQ(PowerSupply::chargeBehaviour(fx, "BAT0"), "auto");
    // Still the untouched list with its brackets, so neither write reached the second battery.
    EXPECT_EQ(PowerSupply::chargeBehaviour(fx, "BAT1"), "[auto] inhibit-charge force-discharge");
}

// The level the firmware holds, BCLM, is the battery's end threshold, with the start
// threshold kept five points below where the driver has one; a key-table entry never
// stands in for it.
TEST(SmcWriter, ChargeLevelKeyIsTheBatterysThreshold)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"), "BCLM:ui8 :64\n");
    const uint8_t eighty = 80, full = 100, zero = 0, two[2] = {80, 0};
    PowerSupply::battery(fx, "BAT0", 60, "auto\n");
    EXPECT_FALSE(sk_smc_has_key("BCLM")) << "a driver without thresholds";
    EXPECT_FALSE(sk_smc_write("BCLM", &eighty, 1));

    PowerSupply::thresholds(fx, "BAT0", 100, 0);
    ASSERT_TRUE(sk_smc_has_key("BCLM"));
    EXPECT_EQ(sk_smc_value("BCLM"), 100.0);
    EXPECT_TRUE(sk_smc_write("BCLM", &eighty, 1));
    EXPECT_EQ(PowerSupply::thresholdsOf(fx, "BAT0"), "80/75");
    uint8_t back = 0;
    EXPECT_TRUE(sk_smc_read("BCLM", &back, 1));
    EXPECT_EQ(back, 80);
    // A level of zero is refused, as is a two-byte value for this one-byte key; neither may
    // disturb the thresholds.
    EXPECT_FALSE(sk_smc_write("BCLM", &zero, 1));
    EXPECT_FALSE(sk_smc_write("BCLM", two, 2));
    // 100 means no limit, so the start threshold goes to 0 and not to 95, five below.
    EXPECT_TRUE(sk_smc_write("BCLM", &full, 1));
    EXPECT_EQ(PowerSupply::thresholdsOf(fx, "BAT0"), "100/0") << "charging as usual";
    EXPECT_EQ(PowerSupply::chargeBehaviour(fx, "BAT0"), "auto");

    // From here the calls act on the newer fixture, although the first one still exists. Its
    // battery has no start threshold, shown as a dash.
    Fixture fx2;
    PowerSupply::battery(fx2, "BAT0", 60);
    PowerSupply::thresholds(fx2, "BAT0", 100);
    EXPECT_TRUE(sk_smc_write("BCLM", &eighty, 1));
    EXPECT_EQ(PowerSupply::thresholdsOf(fx2, "BAT0"), "80/-") << "the end alone";
}

// Leading white space and one plus sign are skipped, then digits count up to the first other
// character. So "80abc" is 80, "0x50" is 0 and out of range, and in "- 80" the space after the
// sign leaves no number. Anything outside 50 to 99 becomes 0, no limit.
TEST(ChargeLimitFile, ReadsTheLeadingIntegerInRange)
{
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {" 75\n\n", 75}, {"+70", 70},        {"80abc", 80}, {"50", 50},  {"99\n", 99},
        {"\t\n 60", 60}, {"abc", 0},         {"", 0},       {"100", 0},  {"49", 0},
        {"-5", 0},       {"99999999999", 0}, {"+", 0},      {"- 80", 0}, {"0x50", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sk_charge_limit_parse(c.text), c.limit) << '"' << c.text << '"';
}

TEST(ChargeLimitFile, OnlyAFileNoOtherUserCanWriteCounts)
{
    Fixture fx;
    EXPECT_EQ(sk_charge_limit(), 0) << "no file";
    writeLimit(fx, "80\n");
    EXPECT_EQ(sk_charge_limit(), 80);
    const QByteArray file = QFile::encodeName(fx.inRoot(SK_CHARGE_LIMIT_FILE));
    const QByteArray folder = QFile::encodeName(fx.inRoot("/Users/Shared/QueldaToolkit"));
    chmod(file.constData(), 0664);
    EXPECT_EQ(sk_charge_limit(), 0) << "group-writable file";
    chmod(file.constData(), 0644);
    chmod(folder.constData(), 0777);
    EXPECT_EQ(sk_charge_limit(), 0) << "world-writable folder";
    chmod(folder.constData(), 0755);

    // The folder above may let others add entries only when it keeps each entry its
    // owner's; the file belongs to the folder's owner.
    const QByteArray shared = QFile::encodeName(fx.inRoot("/Users/Shared"));
    chmod(shared.constData(), 0777);
    EXPECT_EQ(sk_charge_limit(), 0) << "others may rename the folder";
    // With the sticky bit, users who may write to the folder still cannot rename or delete entries
    // that belong to others.
    chmod(shared.constData(), 01777);
    EXPECT_EQ(sk_charge_limit(), 80) << "sticky, as on macOS";
    // Only root may give files away, so other users skip this part. The steps build on each other:
    // the folder alone changes owner and no longer matches the file, the file follows and matches
    // again, then the parent gets an owner that is not accepted.
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(folder.constData(), 65534, 65534), 0);
        EXPECT_EQ(sk_charge_limit(), 0) << "the file is not the folder owner's";
        ASSERT_EQ(lchown(file.constData(), 65534, 65534), 0);
        EXPECT_EQ(sk_charge_limit(), 80);
        ASSERT_EQ(lchown(shared.constData(), 65534, 65534), 0);
        EXPECT_EQ(sk_charge_limit(), 0) << "the folder above is another user's";
    }

    Fixture::write(fx.inRoot("/elsewhere"), "70\n");
    // A symbolic link cannot be created over an existing name. Its target holds 70, a value in
    // range, so the text is not what makes the answer 0.
    QFile::remove(QFile::decodeName(file));
    Fixture::symlink(fx.inRoot("/elsewhere"), QFile::decodeName(file));
    EXPECT_EQ(sk_charge_limit(), 0) << "a symbolic link is not followed";
}
