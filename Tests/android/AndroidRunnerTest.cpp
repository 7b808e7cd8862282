#include "AndroidManager.h"
#include "Fixture.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <gtest/gtest.h>

namespace {

using Output = AndroidManager::Output;
const QString child = QStringLiteral(CHILD_TOOL);

struct RunCase {
    const char* name;
    QString executable;
    QStringList args;
    QMap<QString, QString> env;
    int status;
    qsizetype outBytes;
    qsizetype errBytes;
    QString text; // checked when outBytes is small
};

} // namespace

// The runner's contract, case by case: start errors, large outputs on either stream
// (which would stall a runner that reads one stream at a time), invalid UTF-8,
// the caller's environment winning, and a failure reported on standard error only.
TEST(AndroidRunner, Cases)
{
    qputenv("QUELDA_RUNNER_VALUE", "parent");
    const QList<RunCase> cases = {
        {"missing executable", "/nonexistent/adb", {}, {}, -1, 0, -1, ""},
        {"megabytes on standard error", child, {"--err", "4000000", "--out", "3"}, {}, 0, 3, 4000000, "ooo"},
        {"megabytes on standard output", child, {"--lines", "4000000", "--err", "2"}, {}, 0, 4000000, 2, {}},
        {"invalid UTF-8",
         child,
         {"--hex", "61ff62c3"},
         {},
         0,
         4,
         0,
         QString::fromUtf8("a\xEF\xBF\xBD"
                           "b\xEF\xBF\xBD")},
        {"caller's value wins",
         child,
         {"--env", "QUELDA_RUNNER_VALUE"},
         {{"QUELDA_RUNNER_VALUE", "caller"}},
         0,
         7,
         0,
         "caller\n"},
        {"inherited value", child, {"--env", "QUELDA_RUNNER_VALUE"}, {}, 0, 7, 0, "parent\n"},
        {"failure on standard error only", child, {"--err", "5", "--exit", "1"}, {}, 1, 0, 5, ""},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Output out = AndroidManager::run(c.executable, c.args, c.env);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.data.size(), c.outBytes);
        if (c.errBytes >= 0) {
            EXPECT_EQ(out.err().size(), c.errBytes);
        } else {
            EXPECT_FALSE(out.err().isEmpty()); // the system's reason it could not start
        }
        if (c.outBytes < 100) {
            EXPECT_EQ(out.text(), c.text);
        }
        EXPECT_FALSE(out.timedOut);
    }
    qunsetenv("QUELDA_RUNNER_VALUE");
}

// The child sees the application's environment with the extras laid over it:
// nothing added (no locale, no PATH) and nothing removed.
TEST(AndroidRunner, ChildEnvironmentIsTheParentsPlusTheExtras)
{
    const Output out = AndroidManager::run("/usr/bin/env", {"-0"}, {{"HOME", "/elsewhere"}, {"QUELDA_EXTRA", "a=b c"}});
    ASSERT_EQ(out.status, 0);
    QMap<QString, QString> seen;
    for (const QByteArray& entry : out.data.split('\0')) {
        if (entry.isEmpty())
            continue;
        const qsizetype eq = entry.indexOf('=');
        seen.insert(QString::fromUtf8(entry.left(eq)), QString::fromUtf8(entry.mid(eq + 1)));
    }
    QMap<QString, QString> expected;
    const QProcessEnvironment parent = QProcessEnvironment::systemEnvironment();
    for (const QString& key : parent.keys())
        expected.insert(key, parent.value(key));
    expected.insert("HOME", "/elsewhere");
    expected.insert("QUELDA_EXTRA", "a=b c");
    EXPECT_EQ(seen, expected);
}

// A child that outlives its limit is killed, and the call returns with what it said.
// The limit passes on the test's clock once the child is running.
TEST(AndroidRunner, TimeLimitEndsAChildThatDoesNotFinish)
{
    Fixture fx;
    const QString pidFile = fx.base() + "/pid";
    AndroidManager::Limits limits;
    limits.time = std::chrono::milliseconds(300);
    limits.clock = [pidFile] {
        return QFileInfo(pidFile).size() > 0 ? std::chrono::milliseconds(3'600'000) : std::chrono::milliseconds(0);
    };
    const Output out =
        AndroidManager::run("/bin/sh", {"-c", "echo started; echo $$ > \"$0\"; exec sleep 30", pidFile}, {}, limits);
    EXPECT_TRUE(out.timedOut);
    EXPECT_NE(out.status, 0);
    EXPECT_EQ(out.text(), "started\n");
    // Ended by the limit, not by its own end: it is gone, and reaped.
    const pid_t child = Fixture::read(pidFile).trimmed().toInt();
    ASSERT_GT(child, 0);
    EXPECT_NE(kill(child, 0), 0);
}

TEST(AndroidRunner, LastLine)
{
    struct Case {
        QByteArray out;
        QByteArray err;
        QString expected;
    };
    const QList<Case> cases = {
        {"a\n\n  b  \n", "x\n", "b"}, {"", "first\n\tx\t\n", "x"}, {"", "", ""},
        {"  \n\n \t\n", " \n", ""},   {"only\n", "", "only"},
    };
    for (const Case& c : cases) {
        Output out;
        out.data = c.out;
        out.errData = c.err;
        EXPECT_EQ(AndroidManager::lastLine(out), c.expected) << c.out.constData();
    }
}
