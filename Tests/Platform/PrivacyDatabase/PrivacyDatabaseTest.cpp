#include "PrivacyDatabase.h"
#include "Fixture.h"
#include "Tools.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

void exec(const QString& path, const char* sql)
{
    QDir().mkpath(QFileInfo(path).path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QStringList rows(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList out;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT service, client FROM access ORDER BY service, client", -1, &s, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ' '
                       + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

const char* const records = "CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER, auth_value INTEGER);"
                            "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.it''s', 0, 2);"
                            "INSERT INTO access VALUES ('kTCCServiceMicrophone', 'com.example.it''s', 0, 2);"
                            "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.keep', 0, 2);"
                            "INSERT INTO access VALUES ('kTCCServiceCamera', 'x'' OR ''1''=''1', 0, 2);";

} // namespace

TEST(PrivacyDatabase, NeitherDatabaseIsCreatedByAskingOrResetting)
{
    Fixture fx;
    EXPECT_EQ(PrivacyDatabase::userDatabase(), fx.inHome("Library/Application Support/com.apple.TCC/TCC.db"));
    EXPECT_EQ(Tools::run("/usr/bin/tccutil", {"reset", "All", "com.example.a"}).exitStatus, 0)
        << "nothing to reset is no failure";
    EXPECT_FALSE(QFileInfo::exists(fx.inHome("Library"))) << "no database and no folder for one";
    EXPECT_FALSE(QFile::exists(PrivacyDatabase::systemDatabase()));
}

TEST(PrivacyDatabase, ResetToolDeletesOneClientsRowsOnly)
{
    Fixture fx;
    const QString user = fx.inHome("Library/Application Support/com.apple.TCC/TCC.db");
    exec(user, records);
    Process::Options options;
    options.captureErr = true;

    auto r = Tools::run("/usr/bin/tccutil", {"reset", "Camera", "x' OR '1'='1"}, options);
    ASSERT_EQ(r.exitStatus, 0) << r.err.constData();
    EXPECT_EQ(rows(user).size(), 3) << "the text is a value, never SQL";

    r = Tools::run("/usr/bin/tccutil", {"reset", "All", "com.example.it's"}, options);
    ASSERT_EQ(r.exitStatus, 0) << r.err.constData();
    EXPECT_EQ(rows(user), QStringList{"kTCCServiceCamera com.example.keep"});

    for (const QStringList& bad : {QStringList{"reset", "All"}, QStringList{"list"}, QStringList{"reset", "All", ""}})
        EXPECT_NE(Tools::run("/usr/bin/tccutil", bad, options).exitStatus, 0) << bad.join(' ').toStdString();
}

TEST(PrivacyDatabase, ResetReachesTheSystemDatabaseOnlyAsRoot)
{
    Fixture fx;
    exec(PrivacyDatabase::systemDatabase(), records);
    EXPECT_EQ(Tools::run("/usr/bin/tccutil", {"reset", "All", "com.example.keep"}).exitStatus, 0);
    EXPECT_EQ(rows(PrivacyDatabase::systemDatabase()).size(), geteuid() == 0 ? 3 : 4);
}
