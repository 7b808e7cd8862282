/*
 * Runs the `defaults` command through a direct call to `DefaultsTool::run` and judges it by exit
 * status, printed bytes and the files left behind. Each test sets up a `Fixture` before its first
 * command, and the file checks look under that fixture's home. Values written by one call are read
 * back by a later one, so the order of calls within a test matters.
 */
#include "DefaultsTool.h"
#include "Fixture.h"
#include "PreferenceDomain.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

DefaultsTool::Output defaults(const QStringList& args)
{
    return DefaultsTool::run(args);
}

} // namespace

TEST(DefaultsTool, WritesEachTypeAndReadsItBackAsTheToolPrintsIt)
{
    Fixture fx;
    struct Case {
        QStringList write;
        QByteArray printed;
    };
    // An argument with no type flag, like `plain`, reads back as the same text. Reals print in
    // short form: 0.1 stays `0.1`, and 1e20 gains a sign in its exponent.
    const Case cases[] = {
        {{"-bool", "true"}, "1\n"},
        {{"-bool", "NO"}, "0\n"},
        {{"-int", "-42"}, "-42\n"},
        {{"-float", "0.5"}, "0.5\n"},
        {{"-float", "0.1"}, "0.1\n"},
        {{"-float", "1e20"}, "1e+20\n"},
        {{"-string", "hello world"}, "hello world\n"},
        {{"plain"}, "plain\n"},
    };
    // Every case reuses one key, so each write must also replace a value of another type; a stale
    // one would print the previous case's text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write.join(' ').toStdString());
        const auto w = defaults(QStringList{"write", "test.defaults.types", "key"} + c.write);
        EXPECT_EQ(w.status, 0);
        const auto r = defaults({"read", "test.defaults.types", "key"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.printed);
    }
    EXPECT_TRUE(PreferenceDomain::named("test.defaults.types").exists());
}

TEST(DefaultsTool, TheGlobalDomainHasThreeNames)
{
    Fixture fx;
    // Written under one name and read under the other two, so the value is found only if all three
    // reach the same store.
    EXPECT_EQ(defaults({"write", "-g", "AppleMiniaturizeOnDoubleClick", "-bool", "true"}).status, 0);
    EXPECT_EQ(defaults({"read", "NSGlobalDomain", "AppleMiniaturizeOnDoubleClick"}).out, "1\n");
    EXPECT_EQ(defaults({"read", "-globalDomain", "AppleMiniaturizeOnDoubleClick"}).out, "1\n");
    EXPECT_TRUE(QFile::exists(fx.inHome("Library/Preferences/.GlobalPreferences.plist")));
}

TEST(DefaultsTool, MissingKeysAndBadCommandsFailOnStandardError)
{
    Fixture fx;
    const auto missing = defaults({"read", "com.apple.finder", "CreateDesktop"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("does not exist"));
    // In turn: no command, an unknown one, a word that is no Boolean, a number with trailing
    // letters (which must not be taken as 12), and a read without a domain.
    for (const QStringList& bad :
         {QStringList{}, QStringList{"frobnicate"}, QStringList{"write", "d", "k", "-bool", "perhaps"},
          QStringList{"write", "d", "k", "-int", "12abc"}, QStringList{"read"}}) {
        SCOPED_TRACE(bad.join(' ').toStdString());
        EXPECT_EQ(defaults(bad).status, 1);
    }
}

TEST(DefaultsTool, DeleteRemovesAKeyOrTheWholeDomain)
{
    Fixture fx;
    defaults({"write", "test.defaults.delete", "a", "-int", "1"});
    defaults({"write", "test.defaults.delete", "b", "-int", "2"});
    EXPECT_EQ(defaults({"delete", "test.defaults.delete", "a"}).status, 0);
    EXPECT_EQ(defaults({"read", "test.defaults.delete", "a"}).status, 1);
    // Deleting a key that is already gone is a failure, not a silent success.
    EXPECT_EQ(defaults({"delete", "test.defaults.delete", "a"}).status, 1);
    EXPECT_EQ(defaults({"delete", "test.defaults.delete"}).status, 0);
    // `b` was never deleted by name, so it can only have gone with its domain.
    EXPECT_EQ(defaults({"read", "test.defaults.delete", "b"}).status, 1);
}

TEST(DefaultsTool, ReadsAWholeDomainInTheOldForm)
{
    Fixture fx;
    PreferenceDomain& d = PreferenceDomain::named("test.defaults.whole");
    d.set("name", QStringLiteral("two words"));
    d.set("list", QVariantList{1, QStringLiteral("x")});
    // Keys come out sorted, `list` before `name` though set after it, and only the text with a
    // space is quoted.
    EXPECT_EQ(defaults({"read", "test.defaults.whole"}).out,
              "{\n    list = (\n        1,\n        x\n    );\n    name = \"two words\";\n}\n");
}

TEST(DefaultsTool, ADomainNameThatIsAPathIsRefused)
{
    Fixture fx;
    for (const QString name : {"../../escaped", "a/b", ".hidden", "", "-x"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(defaults({"write", name, "k", "-bool", "true"}).status, 1);
        EXPECT_EQ(defaults({"read", name, "k"}).status, 1);
    }
    // Two levels up from `Library/Preferences` is the home itself, where `../../escaped` would
    // land.
    EXPECT_FALSE(QFile::exists(fx.inHome("escaped.plist")));
    EXPECT_FALSE(QFile::exists(fx.base() + "/escaped.plist"));
    // Without `QDir::Hidden` the listing would leave out a file made for `.hidden`.
    EXPECT_EQ(QDir(fx.inHome("Library/Preferences")).entryList(QDir::Files | QDir::Hidden), QStringList());
}
