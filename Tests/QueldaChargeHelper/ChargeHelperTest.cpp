/*
 * Runs the charge helper as a child process over a fixture's file tree and judges it by what it
 * leaves in the battery files and the key table. A test lays out the battery, limit and keys first
 * and then starts the helper, which acts once at its start and on each later pass. The test then
 * changes a capacity or the limit and polls until the expected text appears, or watches for a
 * while that nothing changes. Stopping the helper is part of the behaviour tested, since it must
 * give charging back.
 */
#include "Fixture.h"
#include "PowerSupply.h"
#include "battery.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The helper as a child process over the fixture's root, passing every 20 ms.
struct Helper {
    QProcess process;
    Helper()
    {
        // The environment is copied here, so a variable set after construction does not reach the
        // child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELDA_CHARGE_PASS_MS"), QStringLiteral("20"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUELDA_CHARGE_HELPER), {});
        // An ASSERT cannot return from a constructor, so a failed start is only recorded and the
        // test goes on; stop() then finds no process id and gives -1.
        EXPECT_TRUE(process.waitForStarted(patienceMs));
    }
    ~Helper()
    {
        // After a successful stop() there is nothing left to do. A test that left early through an
        // ASSERT still has a child running, and it is killed before the fixture, declared earlier
        // in each test, is destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(patienceMs);
        }
    }
    // Sends the stop signal; the exit status, or -1 when it did not exit normally.
    int stop(int signal = SIGTERM)
    {
        // A helper that already ended has no id (0), and kill(0) would signal the
        // whole process group, the test runner with it.
        const qint64 pid = process.processId();
        if (pid <= 0)
            return -1;
        kill(pid_t(pid), signal);
        // A timeout and a crash both give -1, so comparing the result with 0 also proves that the
        // helper ended by itself.
        if (!process.waitForFinished(patienceMs) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};

// The text goes to a neighbouring file that is renamed over the real one, so a helper in the
// middle of a pass reads the old limit or the new one, never half a file. The modes are set before
// the rename and do not depend on the umask, because a limit file that others can write is
// ignored.
void writeLimit(const Fixture& fx, const QByteArray& text)
{
    const QString path = fx.inRoot(SK_CHARGE_LIMIT_FILE);
    Fixture::write(path + ".new", text);
    chmod(QFile::encodeName(path + ".new").constData(), 0644);
    chmod(QFile::encodeName(fx.inRoot("/Users/Shared/QueldaToolkit")).constData(), 0755);
    rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData());
}

QByteArray keyTable(const Fixture& fx)
{
    QFile f(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares the file's whole text: "[auto] inhibit-charge" is not "auto", so a battery that starts
// with the list form passes only after the helper has written to it.
bool behaviourBecomes(const Fixture& fx, const QByteArray& wanted)
{
    return waitFor([&] { return PowerSupply::chargeBehaviour(fx, "BAT0") == wanted; });
}

// Gives the helper many passes to do something it must not do.
bool staysFor(const std::function<bool()>& holds)
{
    // Fifteen waits of 20 ms span about fifteen passes; the check after the loop covers the last
    // wait.
    for (int i = 0; i < 15; ++i) {
        if (!holds())
            return false;
        QThread::msleep(20);
    }
    return holds();
}

} // namespace

TEST(ChargeHelper, HoldsTheBatteryAtTheLimitWithHysteresis)
{
    Fixture fx;
    const QByteArray table = "CH0B:hex_:00\nCH0C:hex_:00\n";
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"), table);
    PowerSupply::battery(fx, "BAT0", 70, "[auto] inhibit-charge\n");
    writeLimit(fx, "80\n");
    Helper helper;
    ASSERT_TRUE(behaviourBecomes(fx, "auto")) << "allowed once at start";

    PowerSupply::setCapacity(fx, "BAT0", 80);
    ASSERT_TRUE(behaviourBecomes(fx, "inhibit-charge"));
    // With a limit of 80, charging stops at 80 and resumes at 75, five points lower. At 76 the
    // battery is below the limit but still inside that band, so nothing may change yet.
    PowerSupply::setCapacity(fx, "BAT0", 76);
    EXPECT_TRUE(staysFor([&] { return PowerSupply::chargeBehaviour(fx, "BAT0") == "inhibit-charge"; }));
    PowerSupply::setCapacity(fx, "BAT0", 75);
    EXPECT_TRUE(behaviourBecomes(fx, "auto"));
    PowerSupply::setCapacity(fx, "BAT0", 90);
    EXPECT_TRUE(behaviourBecomes(fx, "inhibit-charge")) << "the second episode";
    EXPECT_EQ(keyTable(fx), table) << "CH0B and CH0C are left alone where CHTE exists";
    EXPECT_EQ(helper.stop(), 0);
    EXPECT_EQ(PowerSupply::chargeBehaviour(fx, "BAT0"), "auto") << "stopping allows charging";
}

TEST(ChargeHelper, LimitsItIgnoresAllowChargingAgain)
{
    Fixture fx;
    PowerSupply::battery(fx, "BAT0", 85, "auto\n");
    // Each round first brings the battery at 85 to inhibit-charge with a limit of 80, so the later
    // "auto" can only come from the ignored text. The numbers sit just outside the accepted range
    // of 50 to 99, below zero or beyond an int. SIGINT must end the helper as cleanly as the
    // default SIGTERM.
    for (const QByteArray& ignored : {QByteArray("100\n"), QByteArray("49"), QByteArray("-5"), QByteArray("letters"),
                                      QByteArray(""), QByteArray("99999999999")}) {
        writeLimit(fx, "80abc");
        Helper helper;
        ASSERT_TRUE(behaviourBecomes(fx, "inhibit-charge")) << "80abc is 80";
        writeLimit(fx, ignored);
        EXPECT_TRUE(behaviourBecomes(fx, "auto")) << ignored.constData();
        EXPECT_EQ(helper.process.state(), QProcess::Running) << "the helper keeps running";
        EXPECT_EQ(helper.stop(SIGINT), 0);
    }
    writeLimit(fx, "80\n");
    Helper helper;
    ASSERT_TRUE(behaviourBecomes(fx, "inhibit-charge"));
    QFile::remove(fx.inRoot(SK_CHARGE_LIMIT_FILE));
    EXPECT_TRUE(behaviourBecomes(fx, "auto")) << "no file";
}

TEST(ChargeHelper, WritesBothSingleByteKeysWithoutTheInhibitKey)
{
    Fixture fx;
    const QString keys = fx.inRoot("/var/lib/QueldaToolkit/smc-keys");
    // Both keys start at 01, which is neither the allowing 00 nor the stopping 02, so either write
    // shows. The BCLM entry must come through each rewrite unchanged.
    Fixture::write(keys, "BCLM:ui8 :64\nCH0B:hex_:01\nCH0C:hex_:01\n");
    PowerSupply::battery(fx, "BAT0", 60);
    writeLimit(fx, "60");
    Helper helper;
    // The start allows (00), then the first pass finds 60 at the limit of 60 and stops (02).
    ASSERT_TRUE(waitFor([&] { return keyTable(fx) == "BCLM:ui8 :64\nCH0B:hex_:02\nCH0C:hex_:02\n"; }));
    // 55 is five below the limit of 60, the point where charging resumes.
    PowerSupply::setCapacity(fx, "BAT0", 55);
    EXPECT_TRUE(waitFor([&] { return keyTable(fx) == "BCLM:ui8 :64\nCH0B:hex_:00\nCH0C:hex_:00\n"; }));
    PowerSupply::setCapacity(fx, "BAT0", 61);
    EXPECT_TRUE(waitFor([&] { return keyTable(fx) == "BCLM:ui8 :64\nCH0B:hex_:02\nCH0C:hex_:02\n"; }));
    EXPECT_EQ(helper.stop(), 0);
    EXPECT_EQ(keyTable(fx), "BCLM:ui8 :64\nCH0B:hex_:00\nCH0C:hex_:00\n");
}

TEST(ChargeHelper, WithoutABatteryNothingIsWritten)
{
    Fixture fx;
    // With 01 in both keys even the allowing write at the start, 00, would alter the table.
    const QByteArray table = "CH0B:hex_:01\nCH0C:hex_:01\n";
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"), table);
    writeLimit(fx, "80");
    Helper helper;
    EXPECT_TRUE(staysFor([&] { return keyTable(fx) == table; }));
    EXPECT_EQ(helper.process.state(), QProcess::Running);
}

TEST(ChargeHelper, ARestartWhileInhibitedAllowsCharging)
{
    Fixture fx;
    // A run killed while it held the battery left charging stopped.
    PowerSupply::battery(fx, "BAT0", 70, "inhibit-charge\n");
    // 70 is below both the limit of 80 and the resume point of 75, so no later pass stops charging
    // again.
    writeLimit(fx, "80");
    Helper helper;
    EXPECT_TRUE(behaviourBecomes(fx, "auto"));
}

// Where the battery has a charge threshold its firmware holds the level: the helper
// writes the limit there at its start and again whenever the firmware forgot it,
// and stops nothing by hand; stopping the helper gives the full charge back.
TEST(ChargeHelper, HoldsTheLimitThroughTheBatterysThreshold)
{
    Fixture fx;
    PowerSupply::battery(fx, "BAT0", 70, "auto\n");
    PowerSupply::thresholds(fx, "BAT0", 100, 0);
    writeLimit(fx, "80\n");
    Helper helper;
    // The text is the end threshold, a slash and the start threshold: a limit of 80 gives "80/75".
    const auto becomes = [&](const QByteArray& wanted) {
        return waitFor([&] { return PowerSupply::thresholdsOf(fx, "BAT0") == wanted; });
    };
    ASSERT_TRUE(becomes("80/75"));
    PowerSupply::setCapacity(fx, "BAT0", 85);
    EXPECT_TRUE(staysFor([&] { return PowerSupply::chargeBehaviour(fx, "BAT0") == "auto"; }))
        << "the firmware stops charging; the helper does not";
    // Puts the full-charge values back behind the helper's back, as firmware that lost its setting
    // would.
    PowerSupply::thresholds(fx, "BAT0", 100, 0);
    EXPECT_TRUE(becomes("80/75")) << "written again after the firmware forgot it";
    writeLimit(fx, "60");
    EXPECT_TRUE(becomes("60/55"));
    writeLimit(fx, "0");
    EXPECT_TRUE(becomes("100/0")) << "no limit";
    writeLimit(fx, "90");
    EXPECT_TRUE(becomes("90/85"));
    EXPECT_EQ(helper.stop(), 0);
    EXPECT_EQ(PowerSupply::thresholdsOf(fx, "BAT0"), "100/0");
}
