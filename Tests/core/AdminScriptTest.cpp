/*
 * Runs scripts built by AdminScript through a recording runner and checks what reaches the disk.
 * Steps read carried or copied files from the script's own folder by way of own(), and each test
 * copies them out again to compare, because that folder is gone once the shell ends.
 */
#include "AdminScript.h"
#include "Admin.h"
#include "AdminRecorder.h"
#include "Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    // The marker tells a missing file from an empty one, which matters because one carried file is
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

TEST(AdminScript, CarriedBytesArriveWholeInRootsOwnFolder)
{
    Fixture fx;
    RecorderScope admin;
    QByteArray every;
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    // All 256 byte values, then many lines of quotes, a command substitution and what looks like
    // an end marker, none of which may end or change the data.
    every += QByteArray("\nQUELDA_DATA_1\n'\"$(x)`\n").repeated(40);
    const QString out = fx.base() + "/out", second = fx.base() + "/second";
    AdminScript script;
    script.carry("first", every)
        .carry("second", "")
        .step("cp " + AdminScript::own("first") + " " + Admin::shellQuote(out))
        .step("cp " + AdminScript::own("second") + " " + Admin::shellQuote(second))
        .step("echo \"$QUELDA_OWN\" > " + Admin::shellQuote(fx.base() + "/own"));
    const Admin::Result r = admin.runner->run(script.text());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(contents(out), every);
    EXPECT_EQ(contents(second), "");
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(contents(fx.base() + "/own").trimmed())))
        << "the folder goes with the shell";
}

TEST(AdminScript, OnlyARegularFileIsCopiedInAndTheCopyIsChecked)
{
    Fixture fx;
    RecorderScope admin;
    const QString file = Fixture::write(fx.base() + "/it's a file", "program");
    const QString link = fx.base() + "/link";
    Fixture::symlink(file, link);
    const QString out = fx.base() + "/out";
    const auto copy = [&](const QString& source, const QByteArray& digest) {
        AdminScript script;
        script.copyIn("copy", source, digest, "digest differs")
            .step("cp " + AdminScript::own("copy") + " " + Admin::shellQuote(out));
        return admin.runner->run(script.text());
    };
    // Not the digest of the file's content, so the copy must be refused. The empty digest used
    // before it asks for no comparison.
    const QByteArray digest = "a4f37d1e7a1ff6b2b1b35b3e5ff7a11237de8d47ac30e4e6eaa2e1f7a1e3c8cf";
    Admin::Result r = copy(file, {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(contents(out), "program");
    r = copy(link, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "“" + link + "”不是普通文件，没有使用");
    r = copy(fx.base(), {});
    EXPECT_FALSE(r.ok) << "a folder";
    r = copy(file, digest);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "digest differs");
}
