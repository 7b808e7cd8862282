/*
 * Passes AppleScript sources to AppleScript::execute and checks what they did: the shell command
 * that ran, the files that went to the trash, the appearance that was set. An empty result means
 * success, otherwise it carries an error number and message. The administrator's runner behind the
 * shell commands is also called directly, to check how a script reaches its shell.
 */
#include "AppleScript.h"
#include "AdminRecorder.h"
#include "Fixture.h"
#include "SystemAppearance.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(AppleScript, ShellScriptRunsExactlyTheEscapedCommand)
{
    Fixture fx;
    // Stands in for the real runner: it keeps each script and can play a cancelled prompt, yet
    // still runs the command, whose output is read below.
    RecorderScope rec;
    const QString out = fx.inHome("out.txt");
    const QString command = QString("printf '%s' \"say \\\"hi\\\" \\\\ bye\" > '%1'").arg(out);
    const QString source = "do shell script \"" + AppleScript::escape(command) + "\" with administrator privileges";
    EXPECT_FALSE(AppleScript::execute(source).has_value());
    ASSERT_EQ(rec.runner->scripts, QStringList{command});
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("say \"hi\" \\ bye"));

    rec.runner->cancel = true;
    // -128 is AppleScript's number for a cancel by the user.
    EXPECT_EQ(AppleScript::execute(source)->number, -128);
    rec.runner->cancel = false;
    const auto failed = AppleScript::execute("do shell script \"echo oops >&2; exit 2\" with administrator privileges");
    ASSERT_TRUE(failed.has_value());
    // echo ended its line, so the message is the error output without the line break.
    EXPECT_EQ(failed->message, "oops");
}

TEST(AdminScript, StaysOutOfArgumentVectorsAndNeedsEveryStep)
{
    Fixture fx;
    RecorderScope rec;
    // The shell notes what every user of the machine could read about it.
    const QString seen = fx.inHome("seen");
    // The marker sits in a shell comment: it does nothing when run, but would show in the command
    // line if the script were passed as an argument.
    ASSERT_TRUE(rec.runner->run("tr '\\0' ' ' </proc/$$/cmdline > " + Admin::shellQuote(seen) + " # private-7f3a").ok);
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray arguments = file.readAll();
    // Shows that a real command line was noted, since an empty file would pass the next check too.
    EXPECT_TRUE(arguments.contains("sh")) << arguments.constData();
    EXPECT_FALSE(arguments.contains("private-7f3a")) << arguments.constData();

    // A failing step fails the script, and a step that reads input leaves the rest alone.
    const QString after = fx.inHome("after");
    // A plain shell would go on to touch and end with its success.
    EXPECT_FALSE(rec.runner->run("false; touch " + Admin::shellQuote(after)).ok);
    EXPECT_FALSE(QFile::exists(after));
    EXPECT_TRUE(rec.runner->run("cat\ntouch " + Admin::shellQuote(after)).ok);
    EXPECT_TRUE(QFile::exists(after));
}

TEST(AppleScript, UnknownOrBrokenSourcesFail)
{
    // The last two differ from a working source only by an empty list and a trailing comma.
    for (const char* source :
         {"", "beep", "do shell script \"unterminated with administrator privileges", "do shell script \"x\"",
          "set targets to {}\ntell application \"Finder\" to delete targets",
          "set targets to {(POSIX file \"/a\") as alias,}\ntell application \"Finder\" to delete targets"}) {
        const auto e = AppleScript::execute(QString::fromUtf8(source));
        ASSERT_TRUE(e.has_value()) << source;
        EXPECT_EQ(e->number, -2740) << source;
    }
}

TEST(AppleScript, FinderDeletesEveryTargetOrReportsTheMissingOne)
{
    Fixture fx;
    // One target is a folder with quotes and a backslash in its name, the other a plain file.
    const QString odd = Fixture::write(fx.inHome("Apps/odd \"quoted\" \\ name.app/x"), "1");
    const QString plain = Fixture::write(fx.inHome("Apps/plain.app"), "2");
    const QString oddApp = fx.inHome("Apps/odd \"quoted\" \\ name.app");
    auto term = [](const QString& p) { return "(POSIX file \"" + AppleScript::escape(p) + "\") as alias"; };
    const QString source =
        "set targets to {" + term(oddApp) + ", " + term(plain) + "}\ntell application \"Finder\" to delete targets";
    EXPECT_FALSE(AppleScript::execute(source).has_value());
    EXPECT_FALSE(QFile::exists(oddApp));
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_TRUE(QFile::exists(fx.inHome(".local/share/Trash/files/odd \"quoted\" \\ name.app/x")));

    const auto missing = AppleScript::execute(source);
    ASSERT_TRUE(missing.has_value());
    // The first run took both targets away; -43 is the system's number for a file not found.
    EXPECT_EQ(missing->number, -43);
}

TEST(AppleScript, SystemEventsSwitchesTheDarkAppearance)
{
    Fixture fx;
    const QString prefix = "tell application \"System Events\" to tell appearance preferences to set dark mode to ";
    EXPECT_FALSE(AppleScript::execute(prefix + "true").has_value());
    EXPECT_TRUE(SystemAppearance::dark());
    EXPECT_FALSE(AppleScript::execute(prefix + "false").has_value());
    EXPECT_FALSE(SystemAppearance::dark());
    // Anything else in that place is not a script it knows.
    EXPECT_EQ(AppleScript::execute(prefix + "maybe")->number, -2740);
    EXPECT_EQ(AppleScript::execute(prefix + "true\ndo shell script \"x\"")->number, -2740);
    // Had the first line of the refused source been carried out, the appearance would be dark now.
    EXPECT_FALSE(SystemAppearance::dark());
}
