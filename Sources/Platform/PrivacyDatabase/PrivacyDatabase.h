#pragma once

#include <QString>
#include <QStringList>

// Stand-in for the system's privacy permission databases: SQLite files with an
// `access` table of (service, client, client_type, auth_value) rows, one in the
// user's Library and one system-wide inside the system root. No Linux service
// writes them; the user's database is created, empty, on first use, so a reader
// finds a database it may open rather than one that is forever missing. The
// system's database is only read and reset, never created here.
namespace PrivacyDatabase {

// The user's database, created with an empty `access` table (mode 0600) when
// nothing is at its path; the path is returned either way.
QString userDatabase();
QString systemDatabase();

// Deletes the client's rows of one service ("All": of every service) from one
// database, with the values bound as parameters. A missing database has nothing
// to reset; false only when an existing one could not be changed.
bool reset(const QString& database, const QString& service, const QString& client);

// The reset tool's command line: "reset <service|All> <client>". The user's
// database always; as root the system's as well. Returns the exit status, with
// the reason of a failure in *error.
int tccutil(const QStringList& args, QString* error);

} // namespace PrivacyDatabase
