// The device backups this computer keeps.
#include "ByteCount.h"
#include "DateText.h"
#include "FS.h"
#include "FolderList.h"
#include "IPhoneManager.h"
#include "Language.h"
#include "Localization.h"
#include "MainThread.h"
#include "Plist.h"
#include "Pools.h"
#include "Published.h"
#include "Roots.h"
#include "Trash.h"

#include <QThreadPool>

#include <algorithm>

namespace {

// Gives a value only when the entry is really stored as a string. A missing key, a number or a
// date all give nullopt, so callers can chain fallbacks with value_or. An empty string counts as
// present and stops the chain.
std::optional<QString> textValue(const QVariantMap& map, const char* key)
{
    const QVariant v = map.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

QString shortDateTime(const QDateTime& date)
{
    const QString pattern =
        Language::english() ? QStringLiteral("MMM d, yyyy 'at' h:mm AP") : QStringLiteral("yyyy年M月d日 HH:mm");
    return DateText::format(date.toLocalTime(), pattern);
}

QString IPhoneBackup::detail() const
{
    QStringList parts;
    if (!model.isEmpty())
        parts.append(model);
    if (!ios.isEmpty())
        parts.append(QStringLiteral("iOS ") + ios);
    if (date)
        parts.append(L("备份于 {0}", shortDateTime(*date)));
    return parts.join(QStringLiteral(" · "));
}

QString IPhoneManager::backupDir()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/MobileSync/Backup"));
}

// Works synchronously and touches no member, so loadBackups can run it on a worker. `readable`
// must not be null: it is written before the early return.
QList<IPhoneBackup> IPhoneManager::listBackups(const QString& folder, bool* readable)
{
    // A folder that does not exist counts as readable: it means there are no backups, not that
    // access was refused. Only a folder that exists but can't be listed sets `readable` to false.
    const bool listable = FS::listable(folder);
    *readable = listable || !FS::exists(folder);
    QList<IPhoneBackup> list;
    if (!listable)
        return list;
    for (const QString& name : FolderList::names(folder)) {
        const QString entry = folder + u'/' + name;
        const QVariantMap info = Plist::readDictionary(entry + QStringLiteral("/Info.plist")).value_or(QVariantMap());
        // A folder whose Info.plist is missing or unreadable still gets a row, named after the
        // folder, because it takes up space too. An entry with neither a dictionary nor a plain
        // directory behind it is a stray and is skipped.
        if (info.isEmpty() && !FS::isPlainDir(entry))
            continue;
        IPhoneBackup b;
        b.url = entry;
        b.device = textValue(info, "Device Name").value_or(name);
        b.model = textValue(info, "Product Name").value_or(textValue(info, "Product Type").value_or(QString()));
        b.ios = textValue(info, "Product Version").value_or(QString());
        const QVariant last = info.value(QStringLiteral("Last Backup Date"));
        if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid())
            b.date = last.toDateTime();
        else
            b.date = FS::modDate(entry);
        b.size = FS::size(entry);
        list.append(b);
    }
    // Newest first, with undated backups at the end. Two undated or equally dated entries compare
    // as equal, so the stable sort leaves them in the order the folder listing gave.
    std::stable_sort(list.begin(), list.end(), [](const IPhoneBackup& a, const IPhoneBackup& b) {
        if (!b.date)
            return a.date.has_value();
        return a.date && *a.date > *b.date;
    });
    return list;
}

void IPhoneManager::loadBackups()
{
    // The worker holds only a QPointer and never touches the manager's members. The results are
    // handed over on the main thread, where the list goes out before the readable flag.
    QPointer<IPhoneManager> self = this;
    Pools::tasks().start([self] {
        bool readable = true;
        const QList<IPhoneBackup> list = listBackups(backupDir(), &readable);
        MainThread::post(self, [list, readable](IPhoneManager* m) {
            publish(m, m->m_backups, list, &IPhoneManager::backupsChanged);
            publish(m, m->m_backupsReadable, readable, &IPhoneManager::backupsReadableChanged);
        });
    });
}

void IPhoneManager::trash(const IPhoneBackup& backup)
{
    // Across file systems the move copies tens of gigabytes: never on this thread.
    QPointer<IPhoneManager> self = this;
    // The backup is captured by value, because its text and size are needed for the message after
    // the move, when the manager's list may already have been replaced.
    Pools::tasks().start([self, backup] {
        const int error = Trash::moveToTrash(backup.url);
        MainThread::post(self, [backup, error](IPhoneManager* m) {
            if (error == 0)
                m->setMessage(Message{true,
                                      L("已把 {0} 的备份移到废纸篓（{1}），清空废纸篓后释放空间", backup.device,
                                        ByteCount::file(backup.size))});
            else
                m->setMessage(Message{false, FS::describe(FS::Error::fromErrno(error), backup.url)});
            // Read the folder again after a failure as well as a success, so the list follows what
            // is on disk and not what the move was expected to do.
            m->loadBackups();
        });
    });
}
