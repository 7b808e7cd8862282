/*
 * Removes a client's permission rows from the SQLite access databases, either directly or through
 * a small command line. The command line checks its arguments, turns the service into its stored
 * name, then resets the user's database and, for an effective root user, the system's. It stops at
 * the first failure, so the user's rows may already be gone when the system's database fails.
 */
#include "PrivacyDatabase.h"

#include "Roots.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

namespace PrivacyDatabase {

namespace {

constexpr auto relativeLocation = "Library/Application Support/com.apple.TCC/TCC.db";

// The service names the tool takes are the database's without their prefix.
QString serviceName(const QString& argument)
{
    // "Camera" becomes "kTCCServiceCamera", while "All" and names that already have the prefix
    // pass unchanged. The match is case-sensitive.
    return argument == QLatin1String("All") || argument.startsWith(QLatin1String("kTCCService"))
        ? argument
        : QStringLiteral("kTCCService") + argument;
}

QString userPath()
{
    return Roots::inHome(QString::fromLatin1(relativeLocation));
}

} // namespace

QString userDatabase()
{
    return userPath();
}

QString systemDatabase()
{
    return Roots::system(QStringLiteral("/") + QString::fromLatin1(relativeLocation));
}

bool reset(const QString& database, const QString& service, const QString& client)
{
    if (!QFileInfo::exists(database))
        return true;
    sqlite3* db = nullptr;
    // Without the create flag, a file that vanishes after the check above gives an error, not a
    // new empty database.
    bool ok =
        sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    const bool all = service == QLatin1String("All");
    const char* sql =
        all ? "DELETE FROM access WHERE client = ?1" : "DELETE FROM access WHERE client = ?1 AND service = ?2";
    // Once a step fails, the rest are skipped through ok, yet control still reaches the cleanup,
    // where SQLite accepts null handles.
    ok = ok && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    // SQLITE_STATIC makes SQLite keep these pointers without copying, so both arrays must outlive
    // the step.
    const QByteArray clientBytes = client.toUtf8();
    const QByteArray serviceBytes = service.toUtf8();
    ok = ok
        && sqlite3_bind_text(statement, 1, clientBytes.constData(), int(clientBytes.size()), SQLITE_STATIC)
            == SQLITE_OK;
    // The "All" statement has no second parameter, and binding one would fail.
    if (!all)
        ok = ok
            && sqlite3_bind_text(statement, 2, serviceBytes.constData(), int(serviceBytes.size()), SQLITE_STATIC)
                == SQLITE_OK;
    // A delete that matches no rows also ends in SQLITE_DONE, so an unknown client counts as
    // success.
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

int tccutil(const QStringList& args, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return 1;
    };
    if (args.size() != 3 || args[0] != QLatin1String("reset") || args[2].isEmpty())
        return fail(QStringLiteral("usage: tccutil reset <service|All> <bundle identifier>"));
    const QString service = serviceName(args[1]);
    QStringList databases{userPath()};
    if (geteuid() == 0)
        databases.append(systemDatabase());
    for (const QString& database : databases)
        if (!reset(database, service, args[2]))
            return fail(
                QStringLiteral("Failed to reset %1 approval status for %2 in %3").arg(args[1], args[2], database));
    return 0;
}

} // namespace PrivacyDatabase
