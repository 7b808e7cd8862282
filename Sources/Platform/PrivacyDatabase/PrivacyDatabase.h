#pragma once

#include <QString>
#include <QStringList>

// Stand-in for the system's privacy permission databases: SQLite files with an
// `access` table of (service, client, client_type, auth_value) rows, one in the
// user's Library and one system-wide inside the system root. No Linux service
// writes them, and nothing here creates them: they are read and reset where
// someone put one. The grants this desktop does keep are in its permission
// store (PermissionStore.h).
namespace PrivacyDatabase {

// Where the user's and the system's databases are.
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
