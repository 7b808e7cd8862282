/*
 * Answers icon lookups from hashes in memory instead of probing the disk for each request.
 * Construction fixes the base folders, the order of themes to search and the index of loose
 * pixmaps, and already loads the themes it walks in order to learn their parents. A theme loads
 * the first time its name is asked for and stays in m_themes, as a null entry when no usable
 * description exists. find() then goes through the chain, and lookup() picks a folder by size
 * within one theme. Files added on disk after a theme was loaded are therefore not seen by the
 * same finder.
 */
#include "IconTheme.h"

#include "BoundedRead.h"
#include "DesktopEntries.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <climits>
#include <cstdlib>

namespace {

// Theme descriptions are tens of kilobytes (hicolor's lists some 650 folders);
// anything far larger is not read.
constexpr qint64 maxIndexSize = 1024 * 1024;
// These two bound the work a description can ask for: folders taken from one theme, and themes
// gathered through inheritance. hicolor is appended after the second limit has been applied.
constexpr int maxFolders = 4000;
constexpr int maxThemes = 16;

// The index is the rank, 0 being preferred. listIcons() counts to three and find() chops four
// characters, so both depend on this being three extensions of three letters.
const char* const extensions[] = {"png", "svg", "xpm"};

// The icons of one folder by name, the better format first when a name comes in
// several (the order of `extensions`).
void listIcons(const QString& folder, QHash<QString, QString>& into)
{
    // Holds only names added by this call. A name that is in `into` but not here came from an
    // earlier folder and must not be replaced.
    QHash<QString, int> rank;
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
        const qsizetype dot = file.lastIndexOf(u'.');
        // No dot means no extension, and a dot at position 0 would leave an empty icon name.
        if (dot <= 0)
            continue;
        const QString ext = file.mid(dot + 1);
        for (int r = 0; r < 3; ++r) {
            if (ext != QLatin1String(extensions[r]))
                continue;
            const QString name = file.left(dot);
            // A name an earlier folder has is that folder's.
            if (into.contains(name) && !rank.contains(name))
                break;
            // With app.svg held at rank 1, app.png at rank 0 replaces it, while app.xpm at rank 2
            // does not.
            if (!rank.contains(name) || r < rank.value(name)) {
                rank.insert(name, r);
                into.insert(name, folder + u'/' + file);
            }
            break;
        }
    }
}

// The groups of an index.theme file: group name → key → value.
QHash<QString, QHash<QString, QString>> readIndex(const QString& path)
{
    QHash<QString, QHash<QString, QString>> groups;
    QFile file(path);
    // A missing file has size 0 and fails at open(), so it gives an empty result like an oversized
    // one. The limit goes to the read too, because the size can change after this test.
    if (file.size() > maxIndexSize || !file.open(QIODevice::ReadOnly))
        return groups;
    // Null until the first header, so lines before it are dropped. The pointer stays valid because
    // the outer hash gains entries only in the statement that reassigns it.
    QHash<QString, QString>* group = nullptr;
    for (const QByteArray& raw : BoundedRead::upTo(file, maxIndexSize).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            // A header that appears twice reopens the same group; a key repeated in it takes the
            // later value.
            group = &groups[QString::fromUtf8(line.mid(1, line.size() - 2))];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!group || line.startsWith('#') || eq <= 0)
            continue;
        // Only the first '=' separates, so a value may contain more of them.
        group->insert(QString::fromUtf8(line.left(eq).trimmed()), QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    return groups;
}

// A missing key is an empty text, which fails to parse just as "48px" does; both give the
// fallback.
int number(const QHash<QString, QString>& group, const char* key, int fallback)
{
    bool ok = false;
    const int value = group.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

struct IconTheme::Theme {
    enum class Kind { Fixed, Scalable, Threshold };
    struct Folder {
        Kind kind = Kind::Threshold;
        int size = 0, minSize = 0, maxSize = 0, threshold = 2;
        QHash<QString, QString> icons;

        // Whether the folder serves `want` without any compromise. A Threshold folder of size 48
        // with threshold 2 accepts 46 to 50.
        bool fits(int want) const
        {
            switch (kind) {
            case Kind::Fixed: return size == want;
            case Kind::Scalable: return minSize <= want && want <= maxSize;
            case Kind::Threshold: return size - threshold <= want && want <= size + threshold;
            }
            return false;
        }
        // Pixels between `want` and the nearest end of the range that fits() accepts, 0 inside it.
        // A Scalable folder from 16 to 256 is 44 away from 300.
        int distance(int want) const
        {
            const int low = kind == Kind::Fixed ? size : kind == Kind::Scalable ? minSize : size - threshold;
            const int high = kind == Kind::Fixed ? size : kind == Kind::Scalable ? maxSize : size + threshold;
            return want < low ? low - want : want > high ? want - high : 0;
        }
    };
    QList<Folder> folders;
    QStringList inherits;
};

IconTheme::IconTheme(const QString& theme)
{
    const QStringList data = DesktopEntries::dataFolders();
    // The order of the bases is a precedence: the first one holding a theme's description decides
    // its layout, and its icons win over files of the same name in later bases.
    m_bases.append(Roots::inHome(QStringLiteral(".icons")));
    for (const QString& folder : data)
        m_bases.append(folder + QStringLiteral("/icons"));

    // The theme, what it inherits (breadth first, each once), then hicolor, where
    // every application installs its icon.
    m_chain.append(theme.isEmpty() ? QStringLiteral("default") : theme);
    // The chain grows while it is walked, hence the index and the size read afresh on each round.
    // The contains() test ends cycles of themes inheriting each other.
    for (qsizetype i = 0; i < m_chain.size() && m_chain.size() < maxThemes; ++i) {
        if (const Theme* t = this->theme(m_chain.at(i))) {
            for (const QString& parent : t->inherits) {
                if (!m_chain.contains(parent) && m_chain.size() < maxThemes)
                    m_chain.append(parent);
            }
        }
    }
    // A theme may name hicolor among its parents; it is moved behind the others so that its
    // generic icons don't hide a more specific theme's.
    m_chain.removeAll(QStringLiteral("hicolor"));
    m_chain.append(QStringLiteral("hicolor"));

    for (const QString& folder : data)
        listIcons(folder + QStringLiteral("/pixmaps"), m_pixmaps);
}

IconTheme::~IconTheme() = default;

// Returns null for a name without a usable description. The pointer stays good for the finder's
// life, since m_themes owns the theme and drops no entry.
const IconTheme::Theme* IconTheme::theme(const QString& name)
{
    if (const auto it = m_themes.constFind(name); it != m_themes.cend())
        return it->get();
    std::shared_ptr<Theme> loaded;
    // The name becomes one component of a path, so separators and dot names, which would lead out
    // of the base folder, count as no theme.
    if (!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..") {
        for (const QString& base : m_bases) {
            const auto groups = readIndex(base + u'/' + name + QStringLiteral("/index.theme"));
            if (!groups.contains(QStringLiteral("Icon Theme")))
                continue;
            loaded = std::make_shared<Theme>();
            const auto& head = groups.value(QStringLiteral("Icon Theme"));
            loaded->inherits = head.value(QStringLiteral("Inherits")).split(u',', Qt::SkipEmptyParts);
            QStringList listed = head.value(QStringLiteral("Directories")).split(u',', Qt::SkipEmptyParts);
            if (listed.size() > maxFolders)
                listed.resize(maxFolders);
            for (const QString& dir : listed) {
                // A folder listed without a group of its own gives an empty hash here and is
                // skipped for want of a Size.
                const auto& g = groups.value(dir);
                // Folders drawn for a higher pixel density serve other screens.
                if (dir.contains(QLatin1String("..")) || number(g, "Scale", 1) != 1
                    || !g.contains(QStringLiteral("Size")))
                    continue;
                Theme::Folder folder;
                const QString type = g.value(QStringLiteral("Type"));
                folder.kind = type == u"Fixed" ? Theme::Kind::Fixed
                    : type == u"Scalable"      ? Theme::Kind::Scalable
                                               : Theme::Kind::Threshold;
                folder.size = number(g, "Size", 0);
                // Both ends default to Size, so a Scalable folder that states neither fits that
                // one size only.
                folder.minSize = number(g, "MinSize", folder.size);
                folder.maxSize = number(g, "MaxSize", folder.size);
                folder.threshold = number(g, "Threshold", 2);
                // The description comes from one base, but icons are gathered from all of them, so
                // a user's folder can add to an installed theme.
                for (const QString& b : m_bases)
                    listIcons(b + u'/' + name + u'/' + dir, folder.icons);
                if (!folder.icons.isEmpty())
                    loaded->folders.append(std::move(folder));
            }
            break;
        }
    }
    // A failed load is stored too, as null, so that an absent theme isn't searched for again on
    // each lookup.
    m_themes.insert(name, loaded);
    return loaded.get();
}

// The first pass takes the first listed folder that fits and has the icon; only when there is none
// does the second look for the nearest size.
QString IconTheme::lookup(const Theme& theme, const QString& name, int size)
{
    for (const Theme::Folder& folder : theme.folders) {
        if (folder.fits(size)) {
            if (const auto it = folder.icons.constFind(name); it != folder.icons.cend())
                return *it;
        }
    }
    QString best;
    int nearest = INT_MAX;
    for (const Theme::Folder& folder : theme.folders) {
        const auto it = folder.icons.constFind(name);
        // The strict comparison keeps the earlier folder on a tie: for 48, fixed folders of 32 and
        // 64 are both 16 away and the first listed wins.
        if (it != folder.icons.cend() && folder.distance(size) < nearest) {
            nearest = folder.distance(size);
            best = *it;
        }
    }
    return best;
}

QString IconTheme::find(const QString& name, int size)
{
    QString plain = name;
    for (const char* ext : extensions) {
        // Four characters are the dot and its three letters. A name such as ".png" ends up empty
        // and is turned away below.
        if (plain.endsWith(u'.' + QLatin1String(ext)))
            plain.chop(4);
    }
    if (plain.isEmpty() || plain.contains(u'/'))
        return {};
    for (const QString& themeName : m_chain) {
        if (const Theme* t = theme(themeName)) {
            const QString file = lookup(*t, plain, size);
            if (!file.isEmpty())
                return file;
        }
    }
    // The pixmaps have no size to choose by, so `size` plays no part here; an unknown name gives
    // an empty string.
    return m_pixmaps.value(plain);
}
