/*
 * Builds the junk page's list by walking fixed places in the home folder. scan() hands one result
 * list through a chain of finders, and the order of those calls is the order of the blocks in the
 * list. The finders that collect several items sort their own block by size before appending it,
 * so sizes are compared within a group and not across groups. The slow part, walking folders for
 * their size, mostly goes through measureAll(), which spreads it over helper threads while
 * progress is still reported from the calling thread. A grading function supplies the impact text
 * and the risk of cache and log entries, and that risk decides whether they are preselected.
 */
#include "JunkScanner.h"

#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "LaunchLog.h"
#include "Localization.h"
#include "Plist.h"
#include "Roots.h"
#include "Workers.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace JunkScanner {

namespace {

using Reporter = std::function<void(const QString&)>;
using Grading = std::function<Impact::Note(const QString&)>;

// The names of a folder's direct children, hidden ones included unless skipped,
// sorted so that items of equal size always come out in the same order. An
// unreadable folder has none.
QStringList childNames(const QString& folder, bool skipHidden = false)
{
    QStringList names = FolderList::names(folder, !skipHidden);
    names.sort();
    return names;
}

// Measures FS::size of every path, several at a time: helpers from the budget and
// the caller take the paths in order. before(i) runs on the calling thread, in
// order, when path i's turn comes; until path i is measured the caller measures it
// itself or, when a helper has it, the next path nobody has taken. So progress texts
// name each item as its turn comes while the walks run ahead.
std::vector<qint64> measureAll(const QStringList& paths, const std::function<void(qsizetype)>& before)
{
    const size_t n = size_t(paths.size());
    std::vector<qint64> sizes(n, 0);
    if (n == 0)
        return sizes;
    // Each path is taken once, by whoever claims it first.
    std::unique_ptr<std::atomic<bool>[]> taken(new std::atomic<bool>[n]());
    // Guarded by the mutex together with sizes. The caller sees done[i] under the lock for each
    // path a helper measured, so it may return sizes without locking again.
    std::vector<char> done(n, 0);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<size_t> next{0};
    const auto measure = [&](size_t i) {
        // The walk runs outside the lock, otherwise the threads would measure one after the other.
        const qint64 s = FS::size(paths[qsizetype(i)]);
        std::lock_guard lock(mutex);
        sizes[i] = s;
        done[i] = 1;
        ready.notify_all();
    };

    const auto takeNext = [&] {
        // The counter only moves forward and may run past n, once for each thread that finds
        // nothing left. The caller also claims paths without advancing it, so an index drawn here
        // can already be taken and is then skipped.
        for (size_t i = next++; i < n; i = next++) {
            // exchange returns the previous value: false means this thread is the first to claim
            // the path, and no other will measure it.
            if (!taken[i].exchange(true)) {
                measure(i);
                return true;
            }
        }
        return false;
    };
    // At most eight helpers, and no more than there are paths: 3 paths ask for 3, 20 paths for 8.
    // Declared after everything the lambda refers to, so it is destroyed before those variables
    // are.
    Workers::Team helpers(int(std::min<size_t>(n, 8)), [&] {
        while (takeNext()) {}
    });
    for (size_t i = 0; i < n; ++i) {
        if (before)
            before(qsizetype(i));
        if (!taken[i].exchange(true)) {
            measure(i);
            continue;
        }
        const auto isDone = [&] {
            std::lock_guard lock(mutex);
            return done[i] != 0;
        };
        // A helper has path i. The caller measures one other path at a time and looks again after
        // each, so that the next progress text is delayed by one walk at most.
        while (!isDone() && takeNext()) {}
        std::unique_lock lock(mutex);
        // The predicate is tested under the lock before sleeping, so a notification sent just
        // before this line is not lost.
        ready.wait(lock, [&] { return done[i] != 0; });
    }
    return sizes;
}

void appendSorted(QList<CleanItem>& result, QList<CleanItem> block)
{
    // Largest first. The stable sort keeps the incoming order among equals: a = 5, b = 9, c = 5
    // comes out as b, a, c.
    std::stable_sort(block.begin(), block.end(),
                     [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
    result.append(block);
}

// Leaves detail and date untouched; addInstallers() fills in the date afterwards.
CleanItem makeItem(const QString& path, const QString& title, qint64 size, const QString& group,
                   const Impact::Note& note, bool preselected)
{
    CleanItem item;
    item.url = path;
    item.title = title;
    item.size = size;
    item.group = group;
    item.preselected = preselected;
    item.impact = note.text;
    item.risk = note.risk;
    return item;
}

// Offers the direct children of one folder as items, each measured with all it contains. A missing
// or unreadable folder gives no names and so adds nothing.
void addChildren(QList<CleanItem>& result, const QString& folder, const QString& group, const Grading& grade,
                 const Reporter& progress)
{
    QStringList names = childNames(folder);
    names.removeAll(QStringLiteral(".DS_Store"));
    // Our own launch log is written anew at every launch: offered as junk, it would
    // be back before the user could look again.
    const QString ownLog = LaunchLog::path();
    // Plain string comparison of whole paths, so the log is recognised only where
    // LaunchLog::path() spells the folder as this call does. Names must be dropped before paths is
    // built, because both lists are read with the same index below.
    names.removeIf([&](const QString& name) { return folder + u'/' + name == ownLog; });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : std::as_const(names))
        paths.append(folder + u'/' + name);
    const std::vector<qint64> sizes =
        measureAll(paths, [&](qsizetype i) { progress(L("扫描{0}：{1}", group, names[i])); });
    QList<CleanItem> block;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Entries without any measured bytes would free nothing and are left out.
        if (sizes[size_t(i)] < 1)
            continue;
        // Only entries graded safe start out ticked; caution and system entries have to be chosen
        // by the user.
        const Impact::Note note = grade(names[i]);
        block.append(makeItem(paths[i], names[i], sizes[size_t(i)], group, note, note.risk == Risk::safe));
    }
    appendSorted(result, block);
}

// relativePath is relative to the home folder and has no leading slash; addDeveloperCaches() puts
// the slash in.
struct DeveloperCache {
    QString relativePath;
    QString title;
    QString note;
};

// Built at each call and not kept in a static, so L() runs again for every scan.
QList<DeveloperCache> developerCaches()
{
    return {
        {QStringLiteral("Library/Developer/Xcode/DerivedData"), L("Xcode 编译缓存（DerivedData）"),
         L("Xcode 的编译产物和索引，删除后各项目下次编译会变慢（要完整重新编译）。")},
        {QStringLiteral("Library/Developer/Xcode/iOS DeviceSupport"), L("iOS 设备调试支持文件"),
         L("连接 iPhone 真机调试时生成的符号文件。删除后下次连同一台设备调试会重新拷贝（可能要十几分钟）；不用 Xcode 调真机的话可以放心删。")},
        {QStringLiteral("Library/Developer/CoreSimulator/Caches"), L("iOS 模拟器缓存"),
         L("模拟器的临时缓存，删除后自动重建。")},
        {QStringLiteral(".npm/_cacache"), L("npm 缓存"),
         L("npm 的下载缓存，删除后下次 npm install 会重新下载；不影响已有项目。")},
        {QStringLiteral(".gradle/caches"), L("Gradle 缓存"), L("Gradle 依赖缓存，删除后下次构建会重新下载依赖。")},
    };
}

// These folders are known one by one, so no grading is asked: whatever exists and holds at least
// one byte is listed as safe and preselected.
void addDeveloperCaches(QList<CleanItem>& result, const QString& home, const Reporter& progress)
{
    const QString group = L("开发者缓存");
    QList<CleanItem> block;
    for (const DeveloperCache& row : developerCaches()) {
        const QString path = home + u'/' + row.relativePath;
        if (!FS::exists(path))
            continue;
        progress(L("扫描开发者缓存：{0}", row.title));
        const qint64 size = FS::size(path);
        if (size < 1)
            continue;
        block.append(makeItem(path, row.title, size, group, {row.note, Risk::safe}, true));
    }
    appendSorted(result, block);
}

// Works in two passes: the first reads what describes each backup, the second measures them all
// together. block, paths and deviceNames grow in step and are matched by index until the sizes are
// in; sorting earlier would give sizes to the wrong backups.
void addBackups(QList<CleanItem>& result, const QString& home, const Reporter& progress)
{
    const QString group = L("iOS 设备备份");
    const QString folder = home + QStringLiteral("/Library/Application Support/MobileSync/Backup");
    const QString impact =
        L("iPhone / iPad 的本地完整备份。删除后无法再用这份备份恢复设备；已改用 iCloud 备份或备份已过时的可以删。");

    QList<CleanItem> block;
    QStringList paths;
    QStringList deviceNames;
    for (const QString& name : childNames(folder)) {
        const QString path = folder + u'/' + name;
        // Only real folders count as backups; plain files, links and packages are passed over.
        const FileInfo info = FileInfo::read(path);
        if (!info.ok || !info.isDir || info.isSymlink || info.isPackage(path))
            continue;
        // An unreadable or malformed Info.plist counts as an empty dictionary.
        const QVariantMap plist = Plist::readDictionary(path + QStringLiteral("/Info.plist")).value_or(QVariantMap());
        const QVariant device = plist.value(QStringLiteral("Device Name"));
        const QVariant product = plist.value(QStringLiteral("Product Name"));
        const QVariant date = plist.value(QStringLiteral("Last Backup Date"));
        // The type is tested because toString() would also turn a number or a date into text. A
        // missing or odd value falls back to a general name, so the backup is still listed.
        const QString deviceName = device.typeId() == QMetaType::QString ? device.toString() : L("未知设备");

        CleanItem item;
        item.url = path;
        item.group = group;
        item.title = L("{0} 的备份", deviceName);
        item.detail = product.typeId() == QMetaType::QString ? product.toString() : FS::tilde(path);
        if (date.typeId() == QMetaType::QDateTime)
            item.date = date.toDateTime().toUTC();
        item.preselected = false;
        item.impact = impact;
        item.risk = Risk::caution;
        block.append(item);
        paths.append(path);
        deviceNames.append(deviceName);
    }
    const std::vector<qint64> sizes = measureAll(paths, [&](qsizetype i) { progress(L("扫描 {0}", deviceNames[i])); });
    // No lower limit here: a backup measured as 0 stays in the list, unlike an empty cache.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i].size = sizes[size_t(i)];
    appendSorted(result, block);
}

// One folder makes one item, so there is no block to sort. It reports no progress.
void addMailDownloads(QList<CleanItem>& result, const QString& home)
{
    const QString path = home + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    if (!FS::exists(path))
        return;
    const qint64 size = FS::size(path);
    if (size < 1)
        return;
    const Impact::Note note{L("在“邮件”里打开过的附件副本，删除后原邮件里的附件不受影响，再次打开会重新下载。"),
                            Risk::safe};
    result.append(makeItem(path, L("邮件附件下载缓存"), size, L("邮件"), note, true));
}

// Looks only at the top level of the downloads folder, without hidden entries, and judges by name
// alone.
void addInstallers(QList<CleanItem>& result)
{
    const QString group = L("下载的安装包");
    const QString folder = Roots::userFolder(Roots::UserFolder::downloads);
    QStringList paths;
    QStringList names;
    for (const QString& name : childNames(folder, true)) {
        // The suffix starts after the last dot and is lower-cased: "Tool.1.2.DMG" gives "dmg". A
        // name without a dot yields -1 and one that starts with its only dot yields 0; both are
        // skipped.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 0 || !isInstallerExtension(name.mid(dot + 1).toLower()))
            continue;
        names.append(name);
        paths.append(folder + u'/' + name);
    }
    // The empty function means no progress; measureAll() tests it before calling.
    const std::vector<qint64> sizes = measureAll(paths, {});
    QList<CleanItem> block;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Graded safe yet not preselected, so the general rule of addChildren() does not hold
        // here.
        CleanItem item =
            makeItem(paths[i], names[i], sizes[size_t(i)], group, {Impact::installer(), Risk::safe}, false);
        item.date = FS::creationDate(paths[i]);
        block.append(item);
    }
    appendSorted(result, block);
}

} // namespace

// The first match decides: a specific rule wins over the com.apple. prefix, and the prefix over
// the general text. An Apple cache without a rule of its own is therefore graded system and not
// preselected.
Impact::Note gradeLibraryCache(const QString& name)
{
    if (const Impact::Rule* r = Impact::match(name, Impact::libraryCacheRules()))
        return {r->text, r->risk};
    if (name.toLower().startsWith(QLatin1String("com.apple.")))
        return {L("macOS 系统组件的缓存，系统会自动重建；部分正在使用的可能删不掉。一般没必要手动清。"), Risk::system};
    return {
        L("该应用的临时缓存。按 macOS 规范这里只放可重新生成的数据，删除后应用会自动重建，通常不影响登录和数据。少数应用不守规范，不认识的应用建议先退出它再清理。"),
        Risk::safe};
}

// Unlike the library caches, an unknown name here is graded caution, so it is offered but not
// ticked.
Impact::Note gradeDotCache(const QString& name)
{
    if (const Impact::Rule* r = Impact::match(name, Impact::dotCacheRules()))
        return {r->text, r->risk};
    return {L("命令行工具的缓存，通常可重建，但有的工具会在这里保存状态。不确定是什么的话先别删。"), Risk::caution};
}

// Expects the suffix without its dot and already in lower case; "DMG" or ".dmg" would not be
// found.
bool isInstallerExtension(const QString& lowerSuffix)
{
    // The packages a Linux system installs from are its installers, as disk images
    // and packages are a Mac's.
    static const QStringList extensions{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                        QStringLiteral("xip"), QStringLiteral("iso"), QStringLiteral("deb"),
                                        QStringLiteral("rpm")};
    return extensions.contains(lowerSuffix);
}

QList<CleanItem> scan(const std::function<void(const QString&)>& progress)
{
    // Calling an empty std::function throws, so a missing reporter is replaced by one that does
    // nothing and the finders can call it unchecked.
    const Reporter report = progress ? progress : Reporter([](const QString&) {});
    const QString home = FS::home();
    QList<CleanItem> result;
    addChildren(result, home + QStringLiteral("/Library/Caches"), L("应用缓存"), gradeLibraryCache, report);
    addChildren(result, home + QStringLiteral("/Library/Logs"), L("日志文件"), Impact::log, report);
    addDeveloperCaches(result, home, report);
    addChildren(result, home + QStringLiteral("/.cache"), L("命令行工具缓存（~/.cache）"), gradeDotCache, report);
    addBackups(result, home, report);
    addMailDownloads(result, home);
    addInstallers(result);
    return result;
}

} // namespace JunkScanner
