/*
 * Builds the permission databases and application bundles that security tests work on, and reads
 * the databases back. userTcc() and systemTcc() give the two database paths inside a Fixture,
 * writeTcc() fills a new database at such a path from TccRow values, and tccClients() lists the
 * clients that remain once the tested code has run. The Fixture must exist first, because the
 * paths are derived from it.
 */
#pragma once

#include "Fixture.h"
#include "SecurityCenter.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <sqlite3.h>

// One row of a permission database; a null QVariant is stored as NULL, a QByteArray
// as a blob.
struct TccRow {
    QVariant service;
    QVariant client;
    QVariant clientType;
    QVariant authValue;
};

inline QString userTcc(const Fixture& fx)
{
    return fx.inHome("Library/Application Support/com.apple.TCC/TCC.db");
}

inline QString systemTcc(const Fixture& fx)
{
    return fx.inRoot("/Library/Application Support/com.apple.TCC/TCC.db");
}

// A database with an `access` table holding the rows, as the system keeps it (the
// columns the review reads, each free to hold NULL).
inline void writeTcc(const QString& path, const QList<TccRow>& rows)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).path());
    // An old database at this path would already have the table, and CREATE TABLE would fail. If
    // there is no file, remove() merely returns false.
    QFile::remove(path);
    sqlite3* db = nullptr;
    // The ASSERT macros need a function returning void. A failure leaves this function only; the
    // calling test carries on.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER, auth_value INTEGER)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO access VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr), SQLITE_OK);
    for (const TccRow& row : rows) {
        const QVariant values[] = {row.service, row.client, row.clientType, row.authValue};
        // SQLite numbers parameters from 1, hence i + 1 below.
        for (int i = 0; i < 4; ++i) {
            const QVariant& v = values[i];
            // Tested first because an empty QVariant matches neither type below and would end up
            // stored as 0. The byte arrays are temporaries that die with their statement, so
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            if (v.isNull())
                sqlite3_bind_null(insert, i + 1);
            else if (v.typeId() == QMetaType::QByteArray)
                sqlite3_bind_blob(insert, i + 1, v.toByteArray().constData(), int(v.toByteArray().size()),
                                  SQLITE_TRANSIENT);
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(insert, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(insert, i + 1, v.toLongLong());
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // Makes the statement ready to run again. Old bindings survive a reset, but the next row
        // binds all four parameters anew.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The clients left in a database, sorted.
inline QStringList tccClients(const QString& path)
{
    QStringList out;
    sqlite3* db = nullptr;
    // Opened read-only, so a missing database is not created by looking at it; preparing the query
    // then fails and the list is empty.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT client FROM access WHERE client IS NOT NULL ORDER BY client", -1, &s, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// An application bundle with an identifier (none when empty).
inline QString installApp(const QString& bundle, const QString& identifier = {})
{
    // The identifier is left out entirely when empty, instead of being written as an empty string.
    // The bundle path is returned so that a call can stand where a path is needed.
    QVariantMap info{{"CFBundleExecutable", "app"}};
    if (!identifier.isEmpty())
        info.insert("CFBundleIdentifier", identifier);
    Fixture::writePlist(bundle + "/Contents/Info.plist", info);
    return bundle;
}
