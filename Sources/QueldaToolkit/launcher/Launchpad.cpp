/*
 * Keeps the launcher's list of applications with its icons, search, order, hot key and outside
 * toggle. A reload copies the settings and caches on the main thread, builds the list on a pool
 * thread and hands it back to adopt, which then has the absent icons decoded in batches by further
 * workers. Workers receive copies and answer through posts to the main thread, so the model's
 * fields need no lock; three flags settle what happens when a reload or an edit falls into a
 * running build. The query, category, page and selection pick what is shown from that list, and
 * views follow through signals. start registers the defaults before anything reads them, then sets
 * up the hot key, the socket and the first build.
 */
#include "Launchpad.h"

#include "BundleIcon.h"
#include "DesktopEntries.h"
#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "IconTheme.h"
#include "LaunchpadKeys.h"
#include "Localization.h"
#include "MainThread.h"
#include "NameOrder.h"
#include "OutsideText.h"
#include "Plist.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Published.h"
#include "Roots.h"
#include "RunningAppList.h"
#include "SpotlightStore.h"
#include "Workers.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include <unicode/translit.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// An Info.plist is a few kilobytes; anything far larger is not one.
constexpr qint64 maxInfoBytes = 1024 * 1024;
// The side in pixels of the cached icons. The rectangle in plainTile is written for 128, so the
// two change together.
constexpr int iconSide = 128;

// A missing, oversized or unreadable file and a root that is no dictionary all give an empty map,
// so callers only have to deal with absent keys.
QVariantMap readInfo(const QString& bundle)
{
    const auto value = Plist::readFile(bundle + QStringLiteral("/Contents/Info.plist"), maxInfoBytes);
    return value && value->typeId() == QMetaType::QVariantMap ? value->toMap() : QVariantMap();
}

// An absent key yields an invalid variant, whose type is not a string either, so one test covers
// both an absent value and one of the wrong type. An empty string is still returned as a value.
std::optional<QString> text(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A name the bundle gives for one of its own files: a single path component.
bool isFileName(const QString& name)
{
    // The name is appended to a folder path by openBundle: a slash or ".." would lead out of that
    // folder, and "." or an empty name would mean the folder itself.
    return !name.isEmpty() && name != u'.' && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(0));
}

// Latin script without marks: Chinese becomes toneless pinyin, "é" becomes "e".
icu::Transliterator* latinTransliterator()
{
    // Built once, by the first caller; C++ makes other threads wait for a static's initialization.
    // If ICU cannot create it the pointer stays null for the life of the process.
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // NFD splits "é" into "e" and a combining mark, the filter drops the mark, and NFC joins
        // again what is left.
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return transliterator.get();
}

// Gives nothing when ICU has no transliterator, and searchKeys then works with the name as it is
// written.
std::optional<QString> toLatin(const QString& s)
{
    icu::Transliterator* t = latinTransliterator();
    if (!t)
        return std::nullopt;
    // QString and ICU both hold UTF-16, so the text passes over without conversion. ICU takes a
    // copy here, and the transliteration changes that copy only.
    icu::UnicodeString u(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
    // One transliterator serves every thread, and ICU's may not run twice at once.
    static QMutex busy;
    QMutexLocker locker(&busy);
    t->transliterate(u);
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

// A folder's names without the hidden ones, in name order so a scan is the same
// from one run to the next.
QStringList entries(const QString& folder)
{
    QStringList names = FolderList::names(folder, false);
    std::sort(names.begin(), names.end());
    return names;
}

// What a cell shows until its icon is decoded, and for an application without
// one when the icon theme has no generic icon either: a plain rounded tile.
QImage plainTile()
{
    QImage drawn(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x8e, 0x8e, 0x93, 160));
    p.setPen(Qt::NoPen);
    // 12 + 104 + 12 makes 128, which leaves an even transparent margin around the tile.
    p.drawRoundedRect(QRectF(12, 12, 104, 104), 24, 24);
    return drawn;
}

// Drawn on first use and then shared, so cells that wait for an icon do not each paint a tile.
const QImage& placeholder()
{
    static const QImage image = plainTile();
    return image;
}

// Icon files are outside data: far larger files are not icons, and no icon is
// decoded at more than this edge.
constexpr qint64 maxIconFileBytes = 8 * 1024 * 1024;
constexpr int maxIconEdge = 2048;

// A null image stands for every failure: no path, no regular file, too large, or not decodable.
// Callers replace it with the generic icon.
QImage decodeIconFile(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || info.size() > maxIconFileBytes)
        return {};
    QImageReader reader(file);
    // The reader can take the size from the file's header, so a picture beyond the edge limit is
    // turned away before its pixels are decoded.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxIconEdge || size.height() > maxIconEdge))
        return {};
    // Drawings are rendered at the size wanted rather than scaled afterwards.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && size.isValid())
        reader.setScaledSize(size.scaled(iconSide, iconSide, Qt::KeepAspectRatio));
    return reader.read();
}

// Tells the two kinds of application apart by path alone: a desktop entry ends in ".desktop", and
// any other path is treated as a bundle.
bool isEntry(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

// An image at the cache's size and in the format the grid draws from.
QImage fitted(QImage image)
{
    if (image.isNull())
        return image;
    // An image already fitted by the reader has one side at 128, such as 128 x 64, and is not
    // scaled a second time. One of 64 x 32 is enlarged to 128 x 64.
    if (image.width() != iconSide && image.height() != iconSide)
        image = image.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A desktop entry's Icon as a file: its path, or the theme's file for its name.
QString iconFile(const QString& entryIcon, IconTheme& theme)
{
    // An absolute path is used as it is. An empty icon stays empty, which decodeIconFile turns
    // into a null image.
    if (entryIcon.isEmpty() || entryIcon.startsWith(u'/'))
        return entryIcon;
    return theme.find(entryIcon, iconSide);
}

// An application's icon at 128 px, or a null image: a bundle's ICNS, or the file
// of a desktop entry's icon.
QImage decodeIcon(const QString& path, const QString& entryIconFile)
{
    return fitted(isEntry(path) ? decodeIconFile(entryIconFile) : BundleIcon::image(path, iconSide));
}

// The theme's generic application icon, else the plain tile.
QImage genericIcon(IconTheme& theme)
{
    // fitted passes a null image through, so a single test at the end covers a theme without this
    // icon and a file that does not decode.
    const QImage image = fitted(decodeIconFile(theme.find(QStringLiteral("application-x-executable"), iconSide)));
    return image.isNull() ? plainTile() : image;
}

} // namespace

QString Launchpad::togglePath()
{
    // start listens on this path and knock connects to it, so both must build it here.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + identifier();
}

// The connection itself is the message: nothing is written, since the listening side toggles for
// each connection it accepts. False means that no one answered within a second.
bool Launchpad::knock()
{
    QLocalSocket socket;
    socket.connectToServer(togglePath());
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Names the socket, and lets build leave out an application that carries this same identifier.
QString Launchpad::identifier()
{
    return QString::fromLatin1(Defaults::bundleIdentifier) + QStringLiteral(".launchpad");
}

// The model's work on the pool: how many tasks still run, and the flag that asks
// them to stop. Tasks hold it by a shared pointer, so it outlives the model.
struct Launchpad::Tasks {
    QMutex mutex;
    QWaitCondition ended;
    int running = 0;
    std::atomic<bool> stop = false;

    // self must be the shared pointer to this very object: the queued task holds it, so mutex and
    // counter still exist when the task ends after the model is gone.
    void start(std::function<void()> task, const std::shared_ptr<Tasks>& self)
    {
        {
            QMutexLocker locker(&mutex);
            // Counted before the pool gets the task, so a stopAndWait that follows at once also
            // waits for a task that has not begun.
            ++running;
        }
        Pools::tasks().start([self, task = std::move(task)] {
            task();
            QMutexLocker locker(&self->mutex);
            if (--self->running == 0)
                self->ended.wakeAll();
        });
    }
    // The flag only asks: the icon workers look at it before each icon, while a list build does
    // not and runs to its end. The wait releases the mutex, which ending tasks need to lower the
    // count.
    void stopAndWait()
    {
        stop = true;
        QMutexLocker locker(&mutex);
        while (running > 0)
            ended.wait(&mutex);
    }
};

// Never deleted, so it lives until the process ends and its destructor does not run at exit.
Launchpad& Launchpad::shared()
{
    static Launchpad* model = new Launchpad(Defaults::standard(), HotKeys::shared());
    return *model;
}

// Only hooks left empty are filled in, so a caller can replace the timer, the opening, the dates
// or the running applications one by one.
Launchpad::Launchpad(PreferenceDomain& defaults, HotKeys& hotKeys, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_d(defaults)
    , m_hotKeys(hotKeys)
    , m_hooks(std::move(hooks))
    , m_tasks(std::make_shared<Tasks>())
{
    // The start-up's delays are stated to the tenth of a second; a coarse timer
    // may fire 5 % off them.
    if (!m_hooks.later)
        m_hooks.later = [this](int ms, std::function<void()> fn) {
            // With the model as context, a timer still pending when the model is destroyed does
            // not fire.
            QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(fn));
        };
    if (!m_hooks.open)
        m_hooks.open = &openApp;
    if (!m_hooks.lastUsed)
        m_hooks.lastUsed = &SpotlightStore::lastUsed;
    if (!m_hooks.running)
        m_hooks.running = [] {
            // A running application is its bundle, or the desktop entry its window
            // class or program belongs to (the provider names it by its windows'
            // class when it has windows).
            QSet<QString> paths;
            // The entries are read once per call and then asked for each running application. An
            // application can add both its bundle path and its entry's file, whichever the list
            // shows it by.
            const DesktopEntries::Icons entries = DesktopEntries::icons();
            for (const RunningApp& app : RunningAppList::system()->list()) {
                if (!app.bundlePath.isEmpty())
                    paths.insert(app.bundlePath);
                const QString entry = entries.fileFor(app.name, app.bundlePath);
                if (!entry.isEmpty())
                    paths.insert(entry);
            }
            return paths;
        };
}

Launchpad::~Launchpad()
{
    // A build or a decoding may still read what the model's tests point it at.
    m_tasks->stopAndWait();
    // The registered callback captures this model, so it must not stay registered beyond it.
    if (m_hotKey)
        m_hotKeys.unregister(*m_hotKey);
}

// A new query starts over on the first page with the first result selected, so that openSelection
// has a target at once; clearing the query removes the selection.
void Launchpad::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    setPage(0);
    setSelection(query.isEmpty() ? -1 : 0);
}

void Launchpad::setCategory(const std::optional<QString>& category)
{
    if (category != m_category) {
        m_category = category;
        emit categoryChanged();
    }
    // Done even when the category is unchanged, so choosing the current chip again leads back to
    // its first page with nothing selected.
    setPage(0);
    setSelection(-1);
}

// Takes the page as given; turnPage and arrow bring it into range before they call this.
void Launchpad::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
}

void Launchpad::setSelection(int selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void Launchpad::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // An error from an earlier opening is cleared before the launcher is announced as visible, so
    // it does not appear again with it.
    if (visible)
        publish(this, m_openError, std::optional<QString>(), &Launchpad::openErrorChanged);
    emit visibleChanged();
}

// A stored 0, an absent setting and any unknown number all mean the custom order.
LaunchSort Launchpad::sort() const
{
    switch (m_d.integer(LaunchpadKeys::sort)) {
    case 1: return LaunchSort::name;
    case 2: return LaunchSort::recent;
    default: return LaunchSort::custom;
    }
}

QStringList Launchpad::storedList(const QString& key) const
{
    return m_d.stringArray(key).value_or(QStringList());
}

// Keyed by the slug of an application category. The titles are what a LaunchApp carries and what a
// chosen category is compared with, so two slugs with one title, such as medical and
// healthcare-fitness, form a single category.
const QList<std::pair<QString, QString>>& Launchpad::categoryNames()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("productivity"), L("效率")},
        {QStringLiteral("business"), L("商务")},
        {QStringLiteral("developer-tools"), L("开发工具")},
        {QStringLiteral("utilities"), L("实用工具")},
        {QStringLiteral("graphics-design"), L("图形与设计")},
        {QStringLiteral("photography"), L("摄影")},
        {QStringLiteral("video"), L("视频")},
        {QStringLiteral("music"), L("音乐")},
        {QStringLiteral("entertainment"), L("娱乐")},
        {QStringLiteral("social-networking"), L("社交")},
        {QStringLiteral("education"), L("教育")},
        {QStringLiteral("finance"), L("财务")},
        {QStringLiteral("lifestyle"), L("生活")},
        {QStringLiteral("news"), L("新闻")},
        {QStringLiteral("reference"), L("参考资料")},
        {QStringLiteral("healthcare-fitness"), L("健康")},
        {QStringLiteral("medical"), L("健康")},
        {QStringLiteral("travel"), L("旅行")},
        {QStringLiteral("weather"), L("天气")},
        {QStringLiteral("sports"), L("体育")},
    };
    return table;
}

QString Launchpad::category(const QVariantMap& info)
{
    auto type = text(info, "LSApplicationCategoryType");
    if (!type)
        return L("其他");
    // For example "public.app-category.developer-tools" becomes "developer-tools", which the table
    // turns into its title.
    const QString slug = type->remove(QStringLiteral("public.app-category."));
    // Games have many slugs, such as "action-games" and "puzzle-games", so the ending decides and
    // the table needs no row for them.
    if (slug.endsWith(QLatin1String("games")))
        return L("游戏");
    for (const auto& [key, title] : categoryNames())
        if (key == slug)
            return title;
    return L("其他");
}

const QList<std::pair<QString, QString>>& Launchpad::desktopCategories()
{
    // The registered categories of desktop entries and the slugs they stand for.
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("Game"), QStringLiteral("games")},
        {QStringLiteral("Photography"), QStringLiteral("photography")},
        {QStringLiteral("Finance"), QStringLiteral("finance")},
        {QStringLiteral("ProjectManagement"), QStringLiteral("business")},
        {QStringLiteral("News"), QStringLiteral("news")},
        {QStringLiteral("Dictionary"), QStringLiteral("reference")},
        {QStringLiteral("Maps"), QStringLiteral("travel")},
        {QStringLiteral("Sports"), QStringLiteral("sports")},
        {QStringLiteral("MedicalSoftware"), QStringLiteral("medical")},
        {QStringLiteral("Email"), QStringLiteral("social-networking")},
        {QStringLiteral("Chat"), QStringLiteral("social-networking")},
        {QStringLiteral("InstantMessaging"), QStringLiteral("social-networking")},
        {QStringLiteral("IRCClient"), QStringLiteral("social-networking")},
        {QStringLiteral("VideoConference"), QStringLiteral("social-networking")},
        {QStringLiteral("Audio"), QStringLiteral("music")},
        {QStringLiteral("Video"), QStringLiteral("video")},
        {QStringLiteral("AudioVideo"), QStringLiteral("video")},
        {QStringLiteral("Development"), QStringLiteral("developer-tools")},
        {QStringLiteral("Education"), QStringLiteral("education")},
        {QStringLiteral("Science"), QStringLiteral("education")},
        {QStringLiteral("Graphics"), QStringLiteral("graphics-design")},
        {QStringLiteral("Office"), QStringLiteral("productivity")},
        {QStringLiteral("WebBrowser"), QStringLiteral("productivity")},
        {QStringLiteral("Network"), QStringLiteral("utilities")},
        {QStringLiteral("Utility"), QStringLiteral("utilities")},
        {QStringLiteral("System"), QStringLiteral("utilities")},
        {QStringLiteral("Settings"), QStringLiteral("utilities")},
    };
    return table;
}

QString Launchpad::desktopCategory(const QStringList& categories)
{
    // The entry lists its categories in its own order of importance: its first one
    // that has a row decides.
    for (const QString& named : categories) {
        // With the categories Qt and Game, Qt has no row and is passed over; Game gives the slug
        // "games", which category recognizes by its ending. Going through category keeps bundles
        // and entries under the same titles.
        for (const auto& [name, slug] : desktopCategories())
            if (name == named)
                return category({{QStringLiteral("LSApplicationCategoryType"), slug}});
    }
    return L("其他");
}

// Returns four lower-case keys: the name, the file name, the Latin words run together, and their
// first letters. "Visual Studio Code" gives "visualstudiocode" and "vsc"; "微信" becomes "wei xin"
// and gives "weixin" and "wx".
QStringList Launchpad::searchKeys(const QString& name, const QString& file)
{
    QString joined;
    QString initials;
    const auto latin = toLatin(name);
    const QString plain = (latin ? *latin : name).toLower();
    QString piece;
    // Ends a word. The empty test matters because several separators in a row, or one at either
    // end, call this with nothing collected.
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        joined += piece;
        initials += piece.front();
        piece.clear();
    };
    for (const QChar c : plain) {
        if (c.isLetterOrNumber())
            piece += c;
        else
            flush();
    }
    // The last word has no separator after it and would otherwise be lost.
    flush();
    return {name.toLower(), file.toLower(), joined, initials};
}

QStringList Launchpad::keysFor(const QString& path, const QString& name, const QString& file, KeysCache& cache)
{
    // The name is part of the key, so an application renamed at the same path gets fresh search
    // keys. The null character keeps path and name apart, as neither a path nor a normal name
    // contains one.
    const QString key = path + QChar(0) + name;
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, searchKeys(name, file));
    return *it;
}

// Looks for bundles directly in each root and one folder below it, no deeper. The order of the
// roots matters, since here and in build the first of two equal applications is the one kept.
QStringList Launchpad::scanApps()
{
    const QStringList roots = {Roots::system(QStringLiteral("/Applications")),
                               Roots::system(QStringLiteral("/System/Applications")),
                               Roots::inHome(QStringLiteral("Applications"))};
    QStringList found;
    // Two paths that lead to one bundle (a link beside its target) are one
    // application: the identity of what a path resolves to decides.
    std::unordered_set<FileIdentity, FileIdentityHash> seen;
    const auto take = [&](const QString& candidate) {
        // Links are followed, so a link and its target share device and inode. A path that cannot
        // be read has no identity to compare and is added as found.
        const FileInfo target = FileInfo::read(candidate, true);
        if (target.ok && !seen.insert({target.device, target.inode}).second)
            return;
        found.append(candidate);
    };
    for (const QString& root : roots) {
        for (const QString& item : entries(root)) {
            const QString path = root + u'/' + item;
            if (FolderList::extension(item) == QLatin1String("app")) {
                // A bundle is a folder too, so it must be taken before the folder test below, or
                // the scan would look inside it.
                take(path);
                continue;
            }
            if (!FS::isPlainDir(path))
                continue;
            for (const QString& inner : entries(path))
                if (FolderList::extension(inner) == QLatin1String("app"))
                    take(path + u'/' + inner);
        }
    }
    return found;
}

Launchpad::BundleFacts Launchpad::facts(const QString& bundle, FactsCache& cache)
{
    // What a reload needs of an Info.plist is kept until the file changes, so a
    // reload over an unchanged system reads no property list.
    const QString file = bundle + QStringLiteral("/Contents/Info.plist");
    const FileInfo stat = FileInfo::read(file, true);
    // Without an Info.plist the bundle still counts as an application, with no identifier and in
    // the catch-all category.
    if (!stat.ok)
        return {{}, category(QVariantMap())};
    const auto it = cache.constFind(bundle);
    // All four values must match: a file replaced by another one of the same size still differs by
    // its inode or its time.
    if (it != cache.constEnd() && it->device == stat.device && it->inode == stat.inode && it->size == stat.size
        && it->modified == stat.modified)
        return it->facts;
    const QVariantMap info = readInfo(bundle);
    const BundleFacts facts{text(info, "CFBundleIdentifier"), category(info)};
    cache.insert(bundle, {stat.device, stat.inode, stat.size, stat.modified, facts});
    return facts;
}

// Runs on a pool thread from the copied input alone and touches no field of the model. The hooks
// in the input are called here as well, so they must work away from the main thread.
Launchpad::Built Launchpad::build(BuildInput input)
{
    Built built;
    // The caches come in with the input, gain what is new and go back with the result, so the next
    // build starts from them.
    built.facts = std::move(input.facts);
    built.keys = std::move(input.keys);
    QList<LaunchApp>& list = built.apps;
    QSet<QString> identifiers;
    const QString launcherId = identifier();
    for (const QString& path : scanApps()) {
        // Skipped before its identifier is noted, so hiding one copy of an application does not
        // also suppress another copy elsewhere.
        if (input.hidden.contains(path))
            continue;
        const BundleFacts bundle = facts(path, built.facts);
        // Bundles without an identifier cannot be compared and all stay in the list. Among those
        // that share one, the first scanned wins.
        if (const auto& id = bundle.identifier) {
            if (*id == launcherId || identifiers.contains(*id))
                continue;
            identifiers.insert(*id);
        }
        const QString name = displayName(path);
        const QString file = FolderList::baseName(path);
        list.append({path, name, bundle.category, keysFor(path, name, file, built.keys)});
    }
    for (const DesktopEntries::Application& entry : DesktopEntries::applications()) {
        if (input.hidden.contains(entry.file) || entry.id == launcherId)
            continue;
        // Searched by what the entry says, shown with what it hides made visible.
        list.append({entry.file, OutsideText::oneLine(entry.name), desktopCategory(entry.categories),
                     keysFor(entry.file, entry.name, entry.id, built.keys)});
        built.entryIcons.insert(entry.file, entry.icon);
    }

    // Names are compared through their collation keys, made once per entry.
    const QCollator collator = NameOrder::collator();
    std::vector<QCollatorSortKey> nameKeys;
    // Sorting moves the applications but not their keys, so a key is found by path rather than by
    // position.
    QHash<QString, std::size_t> keyOf;
    for (const LaunchApp& app : list) {
        keyOf.insert(app.path, nameKeys.size());
        nameKeys.push_back(collator.sortKey(app.name));
    }
    const auto byName = [&](const LaunchApp& a, const LaunchApp& b) {
        return nameKeys[keyOf.value(a.path)].compare(nameKeys[keyOf.value(b.path)]) < 0;
    };
    switch (input.sort) {
    case LaunchSort::name: std::stable_sort(list.begin(), list.end(), byName); break;
    case LaunchSort::recent: {
        QHash<QString, qint64> used;
        for (const LaunchApp& app : list) {
            const auto date = input.lastUsed(app.path);
            // An application without a date gets the smallest number and so sorts behind every
            // dated one; those without a date are then ordered by name.
            used.insert(app.path, date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        }
        std::stable_sort(list.begin(), list.end(), [&](const LaunchApp& a, const LaunchApp& b) {
            const qint64 da = used.value(a.path), db = used.value(b.path);
            return da != db ? da > db : byName(a, b);
        });
        break;
    }
    case LaunchSort::custom: {
        QHash<QString, qsizetype> position;
        // Walked backwards so a path named twice keeps its first position.
        for (qsizetype i = input.order.size() - 1; i >= 0; --i)
            position.insert(input.order.at(i), i);
        std::stable_sort(list.begin(), list.end(), [&](const LaunchApp& a, const LaunchApp& b) {
            const auto pa = position.constFind(a.path), pb = position.constFind(b.path);
            const bool la = pa != position.constEnd(), lb = pb != position.constEnd();
            if (la && lb)
                return *pa < *pb;
            // An application with a stored position comes before one without. Newly installed ones
            // thus gather at the end, in name order.
            if (la != lb)
                return la;
            return byName(a, b);
        });
        break;
    }
    }
    built.running = input.running();
    return built;
}

// Any number of calls during a build lead to a single further build, which adopt starts when the
// running one comes back.
void Launchpad::reload()
{
    if (m_building) {
        m_buildAgain = true;
        return;
    }
    startBuild();
}

void Launchpad::startBuild()
{
    m_building = true;
    m_buildAgain = false;
    // Both flags are cleared just before the settings are read, as this build will see every
    // change made up to now.
    m_buildStale = false;
    const QStringList hidden = storedList(LaunchpadKeys::hidden);
    BuildInput input{QSet<QString>(hidden.begin(), hidden.end()),
                     storedList(LaunchpadKeys::order),
                     sort(),
                     m_hooks.lastUsed,
                     m_hooks.running,
                     m_facts,
                     m_keys};
    // The guarded pointer becomes null when the model is destroyed, so a result posted late does
    // not hold a dangling address.
    const QPointer<Launchpad> self(this);
    m_tasks->start(
        [self, input = std::move(input)]() mutable {
            Built built = build(std::move(input));
            MainThread::post(self, [built = std::move(built)](Launchpad* lp) { lp->adopt(built); });
        },
        m_tasks);
}

void Launchpad::adopt(Built built)
{
    m_building = false;
    // The caches and entry icons are kept even when the list is about to be dropped, so the
    // repeated build has less to read.
    m_facts = std::move(built.facts);
    m_keys = std::move(built.keys);
    m_entryIcons.insert(built.entryIcons);
    // The settings may have changed since this build began, so its list is not shown and reloaded
    // is not emitted until the last build in the row is adopted.
    if (m_buildAgain) {
        startBuild();
        return;
    }
    // The list changed here (a hide, a drag) while the build ran: what the build
    // read is older than what is shown.
    if (!std::exchange(m_buildStale, false)) {
        // Search keys are not compared: they do not show in a cell, and the new list is stored in
        // either case. The signal is spared when nothing visible differs.
        const bool same = std::equal(m_apps.begin(), m_apps.end(), built.apps.begin(), built.apps.end(),
                                     [](const LaunchApp& a, const LaunchApp& b) {
                                         return a.path == b.path && a.name == b.name && a.category == b.category;
                                     });
        m_apps = std::move(built.apps);
        m_loaded = true;
        if (!same)
            emit appsChanged();
    }
    if (built.running != m_running) {
        m_running = std::move(built.running);
        emit runningChanged();
    }
    emit reloaded();
    loadIcons();
}

// Must be called by every edit of m_apps made outside adopt, or a build that began before the edit
// would undo it on arrival. With no build running there is nothing to mark.
void Launchpad::changedHere()
{
    if (m_building)
        m_buildStale = true;
}

void Launchpad::loadIcons()
{
    // In list order, so the first page's icons come first.
    QList<std::pair<QString, QString>> wanted;
    for (const LaunchApp& app : std::as_const(m_apps)) {
        // Skips what is already decoded and what an earlier call still has in progress, so reloads
        // close together do not decode an icon twice. A path leaves m_iconsWanted in adoptIcons.
        if (m_icons.contains(app.path) || m_iconsWanted.contains(app.path))
            continue;
        m_iconsWanted.insert(app.path);
        wanted.append({app.path, m_entryIcons.value(app.path)});
    }
    if (wanted.isEmpty())
        return;
    // The theme the desktop chose is known on the main thread only.
    const QString themeName = QIcon::themeName();
    const QPointer<Launchpad> self(this);
    const std::shared_ptr<Tasks> tasks = m_tasks;
    m_tasks->start(
        [self, tasks, wanted, themeName] {
            // Names are looked up in the theme first, on this thread, since a
            // finder lists its folders once; the decoding is shared out.
            IconTheme theme(themeName);
            const QImage generic = genericIcon(theme);
            QStringList files;
            for (const auto& [path, icon] : wanted)
                files.append(iconFile(icon, theme));
            QMutex mutex;
            QList<std::pair<QString, QImage>> batch;
            QElapsedTimer sinceSent;
            sinceSent.start();
            std::atomic<qsizetype> next = 0;
            // Call it with the mutex held while workers run, since it empties the shared batch.
            // Exchanging leaves a fresh list behind for the next icons.
            const auto send = [&] {
                MainThread::post(self, [icons = std::exchange(batch, {})](Launchpad* lp) { lp->adoptIcons(icons); });
                sinceSent.restart();
            };
            Workers::run(Workers::capacity(), [&] {
                // Each worker draws the next index from the shared counter, so no icon is taken
                // twice and a slow one does not hold up the others. The stop flag is looked at
                // before each icon, which keeps the destructor's wait short.
                for (qsizetype i = next++; i < wanted.size() && !tasks->stop; i = next++) {
                    const QString& path = wanted.at(i).first;
                    QImage image = decodeIcon(path, files.at(i));
                    // The generic icon is stored like a real one, so an application without an
                    // icon is not tried again at each reload.
                    if (image.isNull())
                        image = generic;
                    QMutexLocker locker(&mutex);
                    batch.append({path, std::move(image)});
                    // A batch at a time keeps the main thread's share small; the
                    // first ones go soon so the first page fills early.
                    if (batch.size() >= 32 || sinceSent.elapsed() >= 40)
                        send();
                }
            });
            // Sends the rest that reached neither 32 icons nor 40 ms. The workers have ended by
            // now, so the mutex is not needed.
            if (!batch.isEmpty())
                send();
        },
        m_tasks);
}

void Launchpad::adoptIcons(const QList<std::pair<QString, QImage>>& icons)
{
    QStringList paths;
    for (const auto& [path, image] : icons) {
        m_iconsWanted.remove(path);
        m_icons.insert(path, image);
        paths.append(path);
    }
    emit iconsChanged(paths);
}

// Never waits for decoding: until iconsChanged names the path, the caller gets the placeholder.
QImage Launchpad::icon(const LaunchApp& app) const
{
    const auto it = m_icons.constFind(app.path);
    return it != m_icons.constEnd() ? *it : placeholder();
}

// Decodes on the calling thread and bypasses the model's cache, so a caller that needs the icon
// repeatedly should keep it. It reads the desktop's theme name and so belongs on the main thread.
QImage Launchpad::appIcon(const QString& path)
{
    IconTheme theme(QIcon::themeName());
    QString entryIcon;
    if (isEntry(path)) {
        if (const auto group = DesktopEntries::readGroup(path))
            entryIcon = group->value("Icon");
    }
    const QImage image = decodeIcon(path, iconFile(entryIcon, theme));
    return image.isNull() ? genericIcon(theme) : image;
}

// An entry gives its localized name, or its file's base name when it has none or cannot be read. A
// bundle is named by its folder without ".app". Both come from outside and are brought to one
// line.
QString Launchpad::displayName(const QString& path)
{
    if (isEntry(path)) {
        const auto group = DesktopEntries::readGroup(path);
        const QString name = group ? DesktopEntries::localizedName(*group) : QString();
        return OutsideText::oneLine(name.isEmpty() ? FolderList::baseName(path) : name);
    }
    QString name = FolderList::fileName(path);
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return OutsideText::oneLine(name);
}

// Returns nothing on success and otherwise the message to show, which is how open tells the two
// apart.
std::optional<QString> Launchpad::openApp(const QString& path)
{
    const QString name = displayName(path);
    if (!isEntry(path))
        return openBundle(path) ? std::nullopt : std::optional(L("无法打开“{0}”：它没有可以运行的程序。", name));
    const auto failure = DesktopEntries::start(path);
    if (!failure)
        return std::nullopt;
    using Kind = DesktopEntries::LaunchFailure::Kind;
    switch (failure->kind) {
    case Kind::notAnApplication: return L("无法打开“{0}”：它的启动文件已不存在或无法读取。", name);
    case Kind::noCommand: return L("无法打开“{0}”：它的启动文件没有写明要运行的命令。", name);
    case Kind::noTerminal: return L("无法打开“{0}”：它要在终端里运行，但没有找到终端程序。", name);
    case Kind::programMissing: return L("无法打开“{0}”：找不到它的程序“{1}”。", name, failure->program);
    case Kind::notStarted: return L("无法打开“{0}”：程序“{1}”无法启动。", name, failure->program);
    }
    // Reached only if the failure holds a kind that the switch does not list.
    return L("无法打开“{0}”。", name);
}

bool Launchpad::openBundle(const QString& bundle)
{
    const auto executable = text(readInfo(bundle), "CFBundleExecutable");
    if (!executable || !isFileName(*executable))
        return false;
    const QString program = bundle + QStringLiteral("/Contents/MacOS/") + *executable;
    if (!QFileInfo(program).isFile())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(Roots::home());
    // Detached, so the program goes on after the process object and the launcher are gone. True
    // says that it was started, not that it kept running.
    return process.startDetached();
}

// Updates only the set of running applications, without a new scan. The hook is called on the
// caller's thread here, but on a pool thread in a build.
void Launchpad::refreshRunning()
{
    const QSet<QString> running = m_hooks.running();
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

// A query searches the whole list and ignores the chosen category. Matches at the start of any key
// come before matches inside one, and each group keeps the list's order: for "code", "Codecs"
// comes before "Visual Studio Code".
QList<LaunchApp> Launchpad::visibleApps() const
{
    const QString q = m_query.trimmed().toLower();
    if (q.isEmpty()) {
        if (!m_category)
            return m_apps;
        QList<LaunchApp> list;
        for (const LaunchApp& app : m_apps)
            if (app.category == *m_category)
                list.append(app);
        return list;
    }
    QList<LaunchApp> prefix, rest;
    for (const LaunchApp& app : m_apps) {
        const bool contains =
            std::any_of(app.keys.begin(), app.keys.end(), [&](const QString& k) { return k.contains(q); });
        if (!contains)
            continue;
        const bool starts =
            std::any_of(app.keys.begin(), app.keys.end(), [&](const QString& k) { return k.startsWith(q); });
        (starts ? prefix : rest).append(app);
    }
    return prefix + rest;
}

QStringList Launchpad::categories() const
{
    const QString other = L("其他");
    QHash<QString, int> counts;
    for (const LaunchApp& app : m_apps)
        ++counts[app.category];
    QStringList titles;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key() != other)
            titles.append(it.key());
    // Largest category first, and equal counts in string order, since a hash has no stable order
    // of its own. The catch-all title is left out of the sort and added last, however many
    // applications it holds.
    std::sort(titles.begin(), titles.end(), [&](const QString& a, const QString& b) {
        const int ca = counts.value(a), cb = counts.value(b);
        return ca != cb ? ca > cb : a < b;
    });
    if (counts.contains(other))
        titles.append(other);
    return titles;
}

void Launchpad::hide(const LaunchApp& app)
{
    QStringList hidden = storedList(LaunchpadKeys::hidden);
    // The latest hidden application goes to the front of the stored list.
    hidden.prepend(app.path);
    m_d.set(LaunchpadKeys::hidden, hidden);
    emit hiddenChanged();
    // A running build read the hidden list before this change and would bring the application
    // back.
    changedHere();
    if (m_apps.removeAll(app) > 0)
        emit appsChanged();
}

void Launchpad::unhide(const QString& path)
{
    QStringList hidden = storedList(LaunchpadKeys::hidden);
    hidden.removeAll(path);
    m_d.set(LaunchpadKeys::hidden, hidden);
    emit hiddenChanged();
    // A hidden application is not in m_apps, so only a new build can bring it back. If one is
    // already running, reload has it repeated with the new setting.
    reload();
}

void Launchpad::switchToCustom()
{
    if (sort() != LaunchSort::custom)
        m_d.set(LaunchpadKeys::sort, 0);
}

// Takes the target's place and shifts those between: in A, B, C, D, moving A onto C gives B, C, A,
// D, and moving D onto B gives A, D, B, C. The order is not stored here; that takes a call of
// saveOrder, and a build begun before it still sorts by the old order.
void Launchpad::move(const QString& dragged, const QString& target)
{
    const auto indexOf = [this](const QString& path) {
        for (qsizetype i = 0; i < m_apps.size(); ++i)
            if (m_apps.at(i).path == path)
                return i;
        return qsizetype(-1);
    };
    const qsizetype from = indexOf(dragged), to = indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return;
    // Nothing is written for an unknown path or a drop on itself. The order now on screen, by name
    // or by use, becomes the starting point of the custom one.
    switchToCustom();
    changedHere();
    m_apps.move(from, to);
    emit appsChanged();
}

void Launchpad::moveToFront(const LaunchApp& app)
{
    const qsizetype from = m_apps.indexOf(app);
    if (from < 0)
        return;
    switchToCustom();
    changedHere();
    m_apps.move(from, 0);
    emit appsChanged();
    saveOrder();
}

// Stores the listed applications only. A hidden one loses its position and, once shown again,
// sorts by name behind the placed ones.
void Launchpad::saveOrder()
{
    QStringList paths;
    paths.reserve(m_apps.size());
    for (const LaunchApp& app : m_apps)
        paths.append(app.path);
    m_d.set(LaunchpadKeys::order, paths);
}

void Launchpad::turnPage(int delta)
{
    const int per = std::max(1, perPage);
    // Rounded up so a partly filled last page counts: at 35 to a page, 36 applications make 2
    // pages. An empty list still counts as one page, which keeps the clamp's upper bound at 0.
    const int count = std::max(1, int(std::ceil(double(visibleApps().size()) / per)));
    setPage(std::clamp(m_page + delta, 0, count - 1));
}

void Launchpad::arrow(int keyCode)
{
    const int n = int(visibleApps().size());
    if (n == 0)
        return;
    // With nothing selected, 124 and 123 turn the page forward and back, while 125 and 126 select
    // the first cell of the current page, or the last application if the page starts beyond it.
    if (m_selection < 0) {
        if (keyCode == 124)
            turnPage(+1);
        else if (keyCode == 123)
            turnPage(-1);
        else if (keyCode == 125 || keyCode == 126)
            setSelection(std::min(n - 1, m_page * perPage));
        return;
    }
    // 123 and 124 move by one cell, 126 and 125 by a row of cols cells. Any other code gives 0 and
    // leaves a valid selection in place.
    const int step = keyCode == 123 ? -1 : keyCode == 124 ? 1 : keyCode == 126 ? -cols : keyCode == 125 ? cols : 0;
    // Moving stops at the ends and does not wrap: with 10 applications and rows of 7, a step down
    // from 5 would reach 12 and lands on 9. The page then follows the selection.
    const int next = std::clamp(m_selection + step, 0, n - 1);
    setSelection(next);
    setPage(next / std::max(1, perPage));
}

void Launchpad::openSelection()
{
    // A local list, so the chosen path stays valid even if handlers run by open change the model's
    // list.
    const QList<LaunchApp> shown = visibleApps();
    const LaunchApp* chosen = nullptr;
    if (m_selection >= 0 && m_selection < shown.size())
        chosen = &shown.at(m_selection);
    else if (!m_query.isEmpty() && !shown.isEmpty())
        chosen = &shown.front();
    if (!chosen)
        return;
    open(chosen->path);
}

bool Launchpad::open(const QString& path)
{
    const std::optional<QString> failure = m_hooks.open(path);
    publish(this, m_openError, failure, &Launchpad::openErrorChanged);
    // A launcher that closed on a failure would leave the user with no word of it.
    if (!failure)
        emit closeRequested();
    return !failure;
}

void Launchpad::start(const QStringList& arguments)
{
    // Registered first, because syncHotKey reads the hot key's number right below.
    m_d.registerDefaults({{LaunchpadKeys::hotKey, 1},
                          {QStringLiteral("launchpadIconSize"), 80.0},
                          {QStringLiteral("launchpadCategories"), true}});
    syncHotKey();

    // The outside toggle: any connection to the socket toggles the launcher. Only
    // this user may connect, and a socket another running copy answers on is left
    // to it rather than taken over.
    if (!m_server) {
        const QString path = togglePath();
        QLocalSocket probe;
        probe.connectToServer(path);
        if (!probe.waitForConnected(100)) {
            // No one answered, so a socket file still at this path is left from a run that has
            // ended, and listen would fail on it.
            QLocalServer::removeServer(path);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            connect(m_server, &QLocalServer::newConnection, this, [this] {
                // One signal may stand for several waiting connections, so all are taken. Nothing
                // is read from them; each one toggles once.
                while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                    socket->disconnectFromServer();
                    socket->deleteLater();
                    emit toggleRequested();
                }
            });
            if (!m_server->listen(path)) {
                delete m_server;
                // Back to null, so socketPath reports no socket and a later start tries again.
                m_server = nullptr;
            }
        }
    }

    if (arguments.contains(QStringLiteral("--launchpad"))) {
        // The list is built on a worker during the wait, so the launcher opens
        // with it at once.
        reload();
        // The showing does not wait for the build: if that takes longer than 600 ms, the list
        // arrives through appsChanged afterwards.
        m_hooks.later(600, [this] { emit showRequested(); });
    } else
        m_hooks.later(4000, [this] { reload(); });
}

// Empty when this copy does not listen, either because another one answered the probe or because
// listening failed.
QString Launchpad::socketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

// Call it after the hot key setting changes. The old key is released first, so choosing the same
// one again does not collide with its own registration.
void Launchpad::syncHotKey()
{
    if (m_hotKey)
        m_hotKeys.unregister(*m_hotKey);
    m_hotKey.reset();
    publish(this, m_hotKeyFailed, false, &Launchpad::hotKeyFailedChanged);
    const qint64 raw = m_d.integer(LaunchpadKeys::hotKey);
    // The number indexes launchHotKeys, so it is checked before use. One outside 0 to 3 means no
    // hot key, which is not reported as a failure.
    if (raw < 0 || raw > 3)
        return;
    const LaunchHotKey& key = launchHotKeys[raw];
    m_hotKey = m_hotKeys.registerHotKey(key.keyCode, key.modifiers, [this] { emit toggleRequested(); });
    publish(this, m_hotKeyFailed, !m_hotKey.has_value(), &Launchpad::hotKeyFailedChanged);
}
