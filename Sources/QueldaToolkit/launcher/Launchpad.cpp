#include "Launchpad.h"

#include "BundleIcon.h"
#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Localization.h"
#include "NameOrder.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Published.h"
#include "Roots.h"
#include "RunningAppList.h"
#include "SpotlightStore.h"

#include <QCollator>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <unicode/translit.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

namespace {

const QString hotKeyKey = QStringLiteral("launchpadHotKey");
const QString sortKey = QStringLiteral("launchpadSort");
const QString orderKey = QStringLiteral("launchpadOrder");
const QString hiddenKey = QStringLiteral("launchpadHidden");

// An Info.plist is a few kilobytes; anything far larger is not one.
constexpr qint64 maxInfoBytes = 1024 * 1024;
constexpr int iconSide = 128;

QVariantMap readInfo(const QString& bundle)
{
    const auto value = Plist::readFile(bundle + QStringLiteral("/Contents/Info.plist"), maxInfoBytes);
    return value && value->typeId() == QMetaType::QVariantMap ? value->toMap() : QVariantMap();
}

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
    return !name.isEmpty() && name != u'.' && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(0));
}

const QCollator& nameCollator()
{
    static const QCollator collator = NameOrder::collator();
    return collator;
}

// Latin script without marks: Chinese becomes toneless pinyin, "é" becomes "e".
icu::Transliterator* latinTransliterator()
{
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return transliterator.get();
}

std::optional<QString> toLatin(const QString& s)
{
    icu::Transliterator* t = latinTransliterator();
    if (!t)
        return std::nullopt;
    icu::UnicodeString u(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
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

QImage genericIcon()
{
    static const QImage image = [] {
        const QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        QImage drawn = icon.isNull() ? QImage() : icon.pixmap(iconSide, iconSide).toImage();
        if (!drawn.isNull())
            return drawn;
        // No icon theme: a plain tile so every cell still shows an icon.
        drawn = QImage(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x8e, 0x8e, 0x93));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(12, 12, 104, 104), 24, 24);
        return drawn;
    }();
    return image;
}

} // namespace

QString Launchpad::identifier()
{
    return QString::fromLatin1(Defaults::bundleIdentifier) + QStringLiteral(".launchpad");
}

Launchpad& Launchpad::shared()
{
    static Launchpad* model = new Launchpad(Defaults::standard(), HotKeys::shared());
    return *model;
}

Launchpad::Launchpad(PreferenceDomain& defaults, HotKeys& hotKeys, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_d(defaults)
    , m_hotKeys(hotKeys)
    , m_hooks(std::move(hooks))
{
    if (!m_hooks.later)
        m_hooks.later = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
    if (!m_hooks.open)
        m_hooks.open = [](const QString& bundle) { openBundle(bundle); };
    if (!m_hooks.lastUsed)
        m_hooks.lastUsed = &SpotlightStore::lastUsed;
    if (!m_hooks.running)
        m_hooks.running = [] {
            QSet<QString> paths;
            for (const RunningApp& app : RunningAppList::system()->list())
                if (!app.bundlePath.isEmpty())
                    paths.insert(app.bundlePath);
            return paths;
        };
}

Launchpad::~Launchpad()
{
    if (m_hotKey)
        m_hotKeys.unregister(*m_hotKey);
}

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
    setPage(0);
    setSelection(-1);
}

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
    emit visibleChanged();
}

LaunchSort Launchpad::sort() const
{
    switch (m_d.integer(sortKey)) {
    case 1: return LaunchSort::name;
    case 2: return LaunchSort::recent;
    default: return LaunchSort::custom;
    }
}

QStringList Launchpad::storedList(const QString& key) const
{
    return m_d.stringArray(key).value_or(QStringList());
}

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
    const QString slug = type->remove(QStringLiteral("public.app-category."));
    if (slug.endsWith(QLatin1String("games")))
        return L("游戏");
    for (const auto& [key, title] : categoryNames())
        if (key == slug)
            return title;
    return L("其他");
}

QStringList Launchpad::searchKeys(const QString& name, const QString& file)
{
    QString joined;
    QString initials;
    const auto latin = toLatin(name);
    const QString plain = (latin ? *latin : name).toLower();
    QString piece;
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
    flush();
    return {name.toLower(), file.toLower(), joined, initials};
}

QStringList Launchpad::keysFor(const QString& path, const QString& name, const QString& file)
{
    const QString key = path + QChar(0) + name;
    auto it = m_keys.constFind(key);
    if (it == m_keys.constEnd())
        it = m_keys.insert(key, searchKeys(name, file));
    return *it;
}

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
        const FileInfo target = FileInfo::read(candidate, true);
        if (target.ok && !seen.insert({target.device, target.inode}).second)
            return;
        found.append(candidate);
    };
    for (const QString& root : roots) {
        for (const QString& item : entries(root)) {
            const QString path = root + u'/' + item;
            if (FolderList::extension(item) == QLatin1String("app")) {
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

Launchpad::BundleFacts Launchpad::facts(const QString& bundle)
{
    // What a reload needs of an Info.plist is kept until the file changes, so a
    // reload over an unchanged system reads no property list.
    const QString file = bundle + QStringLiteral("/Contents/Info.plist");
    const FileInfo stat = FileInfo::read(file, true);
    if (!stat.ok)
        return {{}, category(QVariantMap())};
    const auto it = m_facts.constFind(bundle);
    if (it != m_facts.constEnd() && it->device == stat.device && it->inode == stat.inode && it->size == stat.size
        && it->modified == stat.modified)
        return it->facts;
    const QVariantMap info = readInfo(bundle);
    const BundleFacts facts{text(info, "CFBundleIdentifier"), category(info)};
    m_facts.insert(bundle, {stat.device, stat.inode, stat.size, stat.modified, facts});
    return facts;
}

void Launchpad::reload()
{
    const QStringList hiddenList = storedList(hiddenKey);
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    QSet<QString> identifiers;
    QList<LaunchApp> list;
    const QString launcherId = identifier();
    for (const QString& path : scanApps()) {
        if (hidden.contains(path))
            continue;
        const BundleFacts bundle = facts(path);
        if (const auto& id = bundle.identifier) {
            if (*id == launcherId || identifiers.contains(*id))
                continue;
            identifiers.insert(*id);
        }
        QString name = FolderList::fileName(path);
        if (name.endsWith(QLatin1String(".app")))
            name.chop(4);
        const QString file = FolderList::baseName(path);
        list.append({path, name, bundle.category, keysFor(path, name, file)});
    }

    const QCollator& collator = nameCollator();
    const auto byName = [&](const LaunchApp& a, const LaunchApp& b) { return collator.compare(a.name, b.name) < 0; };
    switch (sort()) {
    case LaunchSort::name: std::stable_sort(list.begin(), list.end(), byName); break;
    case LaunchSort::recent: {
        QHash<QString, qint64> used;
        for (const LaunchApp& app : list) {
            const auto date = m_hooks.lastUsed(app.path);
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
        const QStringList order = storedList(orderKey);
        // Walked backwards so a path named twice keeps its first position.
        for (qsizetype i = order.size() - 1; i >= 0; --i)
            position.insert(order.at(i), i);
        std::stable_sort(list.begin(), list.end(), [&](const LaunchApp& a, const LaunchApp& b) {
            const auto pa = position.constFind(a.path), pb = position.constFind(b.path);
            const bool la = pa != position.constEnd(), lb = pb != position.constEnd();
            if (la && lb)
                return *pa < *pb;
            if (la != lb)
                return la;
            return byName(a, b);
        });
        break;
    }
    }

    for (const LaunchApp& app : list)
        if (!m_icons.contains(app.path))
            m_icons.insert(app.path, bundleIcon(app.path));

    m_apps = list;
    emit appsChanged();
    refreshRunning();
}

QImage Launchpad::icon(const LaunchApp& app) const
{
    const auto it = m_icons.constFind(app.path);
    return it != m_icons.constEnd() ? *it : bundleIcon(app.path);
}

QImage Launchpad::bundleIcon(const QString& bundle)
{
    const QImage image = BundleIcon::image(bundle, iconSide);
    return image.isNull() ? genericIcon()
                          : image.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
    return process.startDetached();
}

void Launchpad::refreshRunning()
{
    const QSet<QString> running = m_hooks.running();
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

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
    QStringList hidden = storedList(hiddenKey);
    hidden.prepend(app.path);
    m_d.set(hiddenKey, hidden);
    emit hiddenChanged();
    if (m_apps.removeAll(app) > 0)
        emit appsChanged();
}

void Launchpad::unhide(const QString& path)
{
    QStringList hidden = storedList(hiddenKey);
    hidden.removeAll(path);
    m_d.set(hiddenKey, hidden);
    emit hiddenChanged();
    reload();
}

void Launchpad::switchToCustom()
{
    if (sort() != LaunchSort::custom)
        m_d.set(sortKey, 0);
}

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
    switchToCustom();
    m_apps.move(from, to);
    emit appsChanged();
}

void Launchpad::moveToFront(const LaunchApp& app)
{
    const qsizetype from = m_apps.indexOf(app);
    if (from < 0)
        return;
    switchToCustom();
    m_apps.move(from, 0);
    emit appsChanged();
    saveOrder();
}

void Launchpad::saveOrder()
{
    QStringList paths;
    paths.reserve(m_apps.size());
    for (const LaunchApp& app : m_apps)
        paths.append(app.path);
    m_d.set(orderKey, paths);
}

void Launchpad::turnPage(int delta)
{
    const int per = std::max(1, perPage);
    const int count = std::max(1, int(std::ceil(double(visibleApps().size()) / per)));
    setPage(std::clamp(m_page + delta, 0, count - 1));
}

void Launchpad::arrow(int keyCode)
{
    const int n = int(visibleApps().size());
    if (n == 0)
        return;
    if (m_selection < 0) {
        if (keyCode == 124)
            turnPage(+1);
        else if (keyCode == 123)
            turnPage(-1);
        else if (keyCode == 125 || keyCode == 126)
            setSelection(std::min(n - 1, m_page * perPage));
        return;
    }
    const int step = keyCode == 123 ? -1 : keyCode == 124 ? 1 : keyCode == 126 ? -cols : keyCode == 125 ? cols : 0;
    const int next = std::clamp(m_selection + step, 0, n - 1);
    setSelection(next);
    setPage(next / std::max(1, perPage));
}

void Launchpad::openSelection()
{
    const QList<LaunchApp> shown = visibleApps();
    const LaunchApp* chosen = nullptr;
    if (m_selection >= 0 && m_selection < shown.size())
        chosen = &shown.at(m_selection);
    else if (!m_query.isEmpty() && !shown.isEmpty())
        chosen = &shown.front();
    if (!chosen)
        return;
    const QString path = chosen->path;
    emit closeRequested();
    m_hooks.open(path);
}

void Launchpad::start(const QStringList& arguments)
{
    m_d.registerDefaults(
        {{hotKeyKey, 1}, {QStringLiteral("launchpadIconSize"), 80.0}, {QStringLiteral("launchpadCategories"), true}});
    syncHotKey();

    // The outside toggle: any connection to the socket toggles the launcher. Only
    // this user may connect, and a socket another running copy answers on is left
    // to it rather than taken over.
    if (!m_server) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QString path = folder + u'/' + identifier();
        QLocalSocket probe;
        probe.connectToServer(path);
        if (!probe.waitForConnected(100)) {
            QLocalServer::removeServer(path);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            connect(m_server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                    socket->disconnectFromServer();
                    socket->deleteLater();
                    emit toggleRequested();
                }
            });
            if (!m_server->listen(path)) {
                delete m_server;
                m_server = nullptr;
            }
        }
    }

    if (arguments.contains(QStringLiteral("--launchpad")))
        m_hooks.later(600, [this] { emit showRequested(); });
    else
        m_hooks.later(4000, [this] { reload(); });
}

QString Launchpad::socketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void Launchpad::syncHotKey()
{
    if (m_hotKey)
        m_hotKeys.unregister(*m_hotKey);
    m_hotKey.reset();
    publish(this, m_hotKeyFailed, false, &Launchpad::hotKeyFailedChanged);
    const qint64 raw = m_d.integer(hotKeyKey);
    if (raw < 0 || raw > 3)
        return;
    const LaunchHotKey& key = launchHotKeys[raw];
    m_hotKey = m_hotKeys.registerHotKey(key.keyCode, key.modifiers, [this] { emit toggleRequested(); });
    publish(this, m_hotKeyFailed, !m_hotKey.has_value(), &Launchpad::hotKeyFailedChanged);
}
