#include "SecurityCenter.h"

#include "DesktopEntries.h"
#include "FS.h"
#include "FolderList.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "NameOrder.h"
#include "PermissionStore.h"
#include "PrivacyDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <climits>
#include <sqlite3.h>

namespace {

std::optional<QString> textColumn(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(row, column));
}

// A missing value, one of another type and one outside 32 bits all read as 0.
int intColumn(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER)
        return 0;
    const sqlite3_int64 v = sqlite3_column_int64(row, column);
    return v < INT_MIN || v > INT_MAX ? 0 : int(v);
}

const PrivacyService* tracked(const QString& service)
{
    const auto& table = SecurityCenter::services();
    const auto it =
        std::find_if(table.cbegin(), table.cend(), [&](const PrivacyService& s) { return s.service == service; });
    return it == table.cend() ? nullptr : &*it;
}

PrivacyGrant grantOf(const QString& service, const QString& client, int clientType, int authValue, bool systemDB)
{
    PrivacyGrant g;
    g.service = service;
    g.client = client;
    g.allowed = authValue > 1;
    g.systemDB = systemDB;
    bool exists = true;
    if (clientType == 1) {
        g.appURL = client;
        exists = FS::exists(client);
    } else {
        g.appURL = LaunchServices::urlForApplication(client);
    }
    g.name = g.appURL ? FolderList::fileName(*g.appURL).remove(QStringLiteral(".app"))
                      : L("{0}（未安装，权限记录残留）", client);
    if (!exists)
        g.name = L("{0}（程序已不存在，权限记录残留）", g.name);
    return g;
}

// Reads one database into the map; false when it could not be opened and queried.
bool readDatabase(const QString& path, bool systemDB, QHash<QString, PrivacyGrant>& records)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    const bool opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT service, client, client_type, auth_value FROM access", -1, &query, nullptr)
            == SQLITE_OK;
    if (opened) {
        // A read error ends this database's rows; what was read before it stays.
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto service = textColumn(query, 0);
            const auto client = textColumn(query, 1);
            if (!service || !client || !tracked(*service))
                continue;
            PrivacyGrant g = grantOf(*service, *client, intColumn(query, 2), intColumn(query, 3), systemDB);
            records.insert(g.id(), std::move(g));
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return opened;
}

// The desktop's grants as records of the services they stand for. An application
// id names a desktop entry of that id; applications outside a sandbox share the
// empty id.
bool readPermissionStore(QHash<QString, PrivacyGrant>& records)
{
    const auto grants = PermissionStore::grants();
    if (!grants)
        return false;
    static const QHash<QString, QString> services{
        {QStringLiteral("camera"), QStringLiteral("kTCCServiceCamera")},
        {QStringLiteral("microphone"), QStringLiteral("kTCCServiceMicrophone")},
        {QStringLiteral("screenshot"), QStringLiteral("kTCCServiceScreenCapture")}};
    for (const PermissionStore::Grant& grant : *grants) {
        PrivacyGrant g;
        g.service = services.value(grant.resource);
        g.client = grant.app;
        g.allowed = grant.allowed;
        g.portal = true;
        if (grant.app.isEmpty()) {
            g.name = L("沙盒以外的应用");
        } else if (const auto entry = DesktopEntries::forWindowClass(grant.app, QString())) {
            g.name = entry->name;
        } else {
            g.name = L("{0}（未安装，权限记录残留）", grant.app);
        }
        records.insert(g.id(), std::move(g));
    }
    return true;
}

} // namespace

SecurityCenter::Records SecurityCenter::readTCC()
{
    // The user's database first, so a system record replaces the user's for the
    // same service and client.
    const std::pair<QString, bool> databases[] = {{PrivacyDatabase::userDatabase(), false},
                                                  {PrivacyDatabase::systemDatabase(), true}};
    QHash<QString, PrivacyGrant> records;
    bool anyRead = false;
    bool anyPresent = false;
    for (const auto& [path, systemDB] : databases) {
        anyRead = readDatabase(path, systemDB, records) || anyRead;
        anyPresent = anyPresent || QFileInfo::exists(path);
    }
    anyRead = readPermissionStore(records) || anyRead;
    // Only a database that is there and could not be read is a matter of access:
    // a machine without any keeps no records to show.
    if (!anyRead && anyPresent)
        return {{}, L("需要“完全磁盘访问权限”才能读取系统的权限记录。")};
    QList<PrivacyGrant> list = records.values();
    const QCollator order = NameOrder::collator();
    std::sort(list.begin(), list.end(), [&](const PrivacyGrant& a, const PrivacyGrant& b) {
        const int c = order.compare(a.name, b.name);
        return c != 0 ? c < 0 : a.id() < b.id();
    });
    return {list, std::nullopt};
}
