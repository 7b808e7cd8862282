/*
 * Answers questions about the system's packages from dpkg's own text files: the status file, the
 * md5sums lists and the action log. Package queries share one stanza reader, which parses the
 * whole status file per call and passes each named package to a callback. fileRecords() joins that
 * data with the md5sums lists to find the package and digest behind a path. Nothing is cached
 * between calls, and a file that cannot be read counts as empty instead of raising an error.
 */
#include "Packages.h"

#include "BoundedRead.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace Packages {

namespace {

constexpr qint64 maxStatusBytes = 256 * 1024 * 1024;
constexpr qint64 maxRecordBytes = 64 * 1024 * 1024;
constexpr int maxInfoFiles = 200000;
constexpr qsizetype digestLength = 32;

QString adminFolder()
{
    return Roots::system(QStringLiteral("/var/lib/dpkg"));
}

// Upper-case hexadecimal digits do not pass.
bool isDigest(QByteArrayView text)
{
    if (text.size() != digestLength)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Calls `line` with each line of `text`, without its line feed.
template <typename Fn>
void forEachLine(const QByteArray& text, Fn line)
{
    // A last line without a line feed is still delivered, and a final line feed adds no empty
    // line: "a\nb" and "a\nb\n" both give "a" and "b". The view points into `text`, so a callback
    // that keeps a line must copy it.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        line(QByteArrayView(text).sliced(start, end - start));
        start = end + 1;
    }
}

// One package of the status file.
struct Stanza {
    QByteArray name;
    QByteArray architecture;
    QByteArray version;
    QByteArray state; // the third word of Status
    QByteArray priority;
    QByteArray section;
    QByteArray essential;
    QByteArray installedSize;
    QByteArray preDepends;
    QByteArray depends;
    QByteArray provides;
    QList<std::pair<QByteArray, QByteArray>> conffiles; // path without "/", digest
};

// Whether dpkg has unpacked the package's files; a configured package is also ready to run.
bool filesPresent(const QByteArray& state)
{
    // "unpacked" and "half-configured" count here but not in configured(): the files are on disk,
    // yet the package's setup has not finished.
    return state == "installed" || state == "triggers-pending" || state == "triggers-awaited" || state == "unpacked"
        || state == "half-configured";
}
bool configured(const QByteArray& state)
{
    // The two trigger states count as configured, since only trigger processing is still
    // outstanding.
    return state == "installed" || state == "triggers-pending" || state == "triggers-awaited";
}

// Calls `stanza` for each package once its blank line or the end of the file is reached. The
// reference is to a work object that is reset right after the call, so a callback copies what it
// wants to keep. It cannot stop the walk early.
template <typename Fn>
void forEachStanza(Fn stanza)
{
    const QByteArray text = readBounded(adminFolder() + QStringLiteral("/status"), maxStatusBytes);
    Stanza current;
    bool inConffiles = false;
    const auto finish = [&] {
        // Drops a stanza without a name, such as the empty one that two blank lines in a row
        // produce.
        if (!current.name.isEmpty())
            stanza(current);
        current = Stanza();
        inConffiles = false;
    };
    forEachLine(text, [&](QByteArrayView line) {
        if (line.trimmed().isEmpty()) {
            finish();
            return;
        }
        if (line.startsWith(' ') || line.startsWith('\t')) {
            // Continuation lines of other fields, such as a long description, are skipped.
            if (!inConffiles)
                return;
            // " /etc/x <md5>" with an optional trailing flag ("obsolete").
            const QList<QByteArray> words = line.trimmed().toByteArray().split(' ');
            // The leading slash is dropped so that these paths compare equal to those of the
            // md5sums lists. An entry whose second word is not a digest is left out.
            if (words.size() >= 2 && words[0].startsWith('/') && isDigest(words[1]))
                current.conffiles.append({words[0].mid(1), words[1]});
            return;
        }
        // A line that is not indented ends the Conffiles list, whatever field it starts.
        inConffiles = false;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArrayView field = line.first(colon);
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        // "Status: install ok installed" leaves "installed" as the state; a value of fewer than
        // three words leaves it empty.
        if (field == "Package")
            current.name = value;
        else if (field == "Architecture")
            current.architecture = value;
        else if (field == "Version")
            current.version = value;
        else if (field == "Status")
            current.state = value.split(' ').value(2);
        else if (field == "Conffiles")
            inConffiles = true;
        else if (field == "Priority")
            current.priority = value;
        else if (field == "Section")
            current.section = value;
        else if (field == "Essential")
            current.essential = value;
        else if (field == "Installed-Size")
            current.installedSize = value;
        else if (field == "Pre-Depends")
            current.preDepends = value;
        else if (field == "Depends")
            current.depends = value;
        else if (field == "Provides")
            current.provides = value;
    });
    // The last stanza may end with the file instead of a blank line.
    finish();
}

} // namespace

// A file above the limit gives an empty result, not its first part, so a caller never works on a
// cut-off database. An empty result therefore does not tell a missing, oversized or empty file
// apart.
QByteArray readBounded(const QString& path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > limit)
        return {};
    // The limit goes along to the read as well, because the file can grow after its size was
    // checked.
    return BoundedRead::upTo(f, limit);
}

// Where /bin, /lib and the like are links into /usr, one file has two spellings and dpkg may have
// recorded either. "/bin/ls" gives itself and "/usr/bin/ls"; "/usr/lib/x" gives itself and
// "/lib/x". The slash that closes each prefix keeps "/lib/" from matching "/lib64/…", so at most
// one alias is added. The path as given comes first.
QStringList aliases(const QString& logicalPath)
{
    static const QStringList merged{QStringLiteral("/bin/"),   QStringLiteral("/sbin/"),  QStringLiteral("/lib/"),
                                    QStringLiteral("/lib32/"), QStringLiteral("/lib64/"), QStringLiteral("/libx32/")};
    QStringList names{logicalPath};
    for (const QString& top : merged) {
        const QString inUsr = QStringLiteral("/usr") + top;
        if (logicalPath.startsWith(top))
            names.append(QStringLiteral("/usr") + logicalPath);
        else if (logicalPath.startsWith(inUsr))
            names.append(logicalPath.mid(4));
    }
    return names;
}

std::optional<QString> installedVersion(const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    std::optional<QString> version;
    forEachStanza([&](const Stanza& s) {
        // With the package present for several architectures, the first configured stanza decides.
        if (!version && s.name == wanted && configured(s.state))
            version = QString::fromUtf8(s.version);
    });
    return version;
}

bool hasFiles(const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    bool found = false;
    forEachStanza([&](const Stanza& s) {
        // This is wider than configured(): a half-installed or merely unpacked package counts too,
        // while one with only its configuration files left does not.
        if (s.name == wanted && !s.state.isEmpty() && s.state != "config-files" && s.state != "not-installed")
            found = true;
    });
    return found;
}

QList<Installed> installed()
{
    QList<Installed> list;
    forEachStanza([&](const Stanza& s) {
        if (!configured(s.state))
            return;
        Installed p;
        p.name = QString::fromUtf8(s.name);
        p.architecture = QString::fromUtf8(s.architecture);
        p.version = QString::fromUtf8(s.version);
        p.priority = QString::fromUtf8(s.priority);
        p.section = QString::fromUtf8(s.section);
        p.essential = s.essential == "yes";
        bool ok = false;
        const qint64 kib = s.installedSize.toLongLong(&ok);
        // A missing, unreadable or negative size is reported as 0.
        p.installedKiB = ok && kib > 0 ? kib : 0;
        // Both dependency fields become one comma-separated list, the form clauses() splits; the
        // separator goes in only when both have text.
        QByteArray depends = s.preDepends;
        if (!depends.isEmpty() && !s.depends.isEmpty())
            depends += ", ";
        depends += s.depends;
        p.depends = QString::fromUtf8(depends);
        p.provides = QString::fromUtf8(s.provides);
        list.append(p);
    });
    return list;
}

// Takes 2 to 128 characters, of which the first must be a lower-case letter or digit: "g++"
// passes, "+g" does not.
bool isPackageName(const QString& name)
{
    if (name.size() < 2 || name.size() > 128)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!alnum && (i == 0 || (c != u'+' && c != u'-' && c != u'.')))
            return false;
    }
    return true;
}

// The outer list holds what must all be met, each inner list the alternatives for one of them.
// "libc6 (>= 2.34), python3:any | python3.11" gives [libc6] and [python3, python3.11]; versions
// and architecture qualifiers are dropped.
QList<QStringList> clauses(const QString& field)
{
    QList<QStringList> list;
    for (const QString& clause : field.split(u',', Qt::SkipEmptyParts)) {
        QStringList names;
        for (const QString& alternative : clause.split(u'|', Qt::SkipEmptyParts)) {
            // The second cut handles a version written without a space, as in "name(>= 1)".
            QString name = alternative.trimmed().section(u' ', 0, 0).section(u'(', 0, 0);
            name = name.section(u':', 0, 0);
            if (isPackageName(name))
                names.append(name);
        }
        // A clause left without a valid name is dropped, so callers get no empty list of
        // alternatives.
        if (!names.isEmpty())
            list.append(names);
    }
    return list;
}

// Combines two sources: the status file knows packages whose configuration files remain, and the
// log still names those purged from it.
QSet<QString> removedNames()
{
    QSet<QString> present;
    QSet<QString> gone;
    forEachStanza([&](const Stanza& s) {
        const QString name = QString::fromUtf8(s.name);
        if (filesPresent(s.state))
            present.insert(name);
        else if (s.state == "config-files")
            gone.insert(name);
    });
    // "<date> <time> remove <package>:<arch> <version> <version>", one action a line.
    for (const char* log : {"/var/log/dpkg.log.1", "/var/log/dpkg.log"}) {
        const QByteArray text = readBounded(Roots::system(QString::fromLatin1(log)), maxRecordBytes);
        forEachLine(text, [&](QByteArrayView line) {
            const QList<QByteArray> words = line.toByteArray().split(' ');
            if (words.size() < 4 || (words[2] != "remove" && words[2] != "purge"))
                return;
            const QString name = QString::fromUtf8(words[3]).section(u':', 0, 0);
            if (isPackageName(name))
                gone.insert(name);
        });
    }
    // A package removed and later installed again still has its old log line; taking away the
    // present names keeps it out of the result.
    return gone - present;
}

std::optional<FileRecord> FileRecords::find(const QString& logicalPath) const
{
    // Keys have no leading slash, so a relative path is skipped instead of losing its first
    // character. The spelling asked for is tried before its alias.
    for (const QString& name : aliases(logicalPath)) {
        if (!name.startsWith(u'/'))
            continue;
        const auto hit = m_records.constFind(name.mid(1).toUtf8());
        if (hit != m_records.cend())
            return *hit;
    }
    return std::nullopt;
}

// Collects records just for the requested paths and their aliases, so the result stays small
// however many files are installed. The first record found for a path wins, and configuration
// files from the status file go in before the md5sums lists.
FileRecords fileRecords(const QStringList& logicalPaths)
{
    FileRecords records;
    QSet<QByteArray> wanted;
    for (const QString& path : logicalPaths)
        for (const QString& name : aliases(path))
            if (name.startsWith(u'/'))
                wanted.insert(name.mid(1).toUtf8());
    if (wanted.isEmpty())
        return records;

    // The packages whose files are on disk, by "name:arch" and by name, as the
    // info folder names their records.
    QHash<QByteArray, const Stanza*> packages;
    // `packages` holds pointers into this list, so it is filled completely before the first
    // address is taken; a later append could move the elements and leave the pointers dangling.
    QList<Stanza> stanzas;
    forEachStanza([&](const Stanza& s) {
        if (filesPresent(s.state))
            stanzas.append(s);
    });
    for (const Stanza& s : std::as_const(stanzas)) {
        // A list is named "libc6:amd64.md5sums" or "bash.md5sums", so both keys are needed. The
        // plain name stays with the first stanza that has it.
        packages.insert(s.name + ':' + s.architecture, &s);
        if (!packages.contains(s.name))
            packages.insert(s.name, &s);
        for (const auto& [path, digest] : s.conffiles)
            if (wanted.contains(path) && !records.m_records.contains(path))
                records.m_records.insert(path, {QString::fromUtf8(s.name), QString::fromUtf8(s.version), digest});
    }

    const QString info = adminFolder() + QStringLiteral("/info");
    QStringList names = QDir(info).entryList({QStringLiteral("*.md5sums")}, QDir::Files, QDir::Name);
    if (names.size() > maxInfoFiles)
        names.resize(maxInfoFiles);
    for (const QString& file : std::as_const(names)) {
        // Chops the eight characters of ".md5sums". A list whose package has no files on disk,
        // according to the status file, is passed over.
        const Stanza* package = packages.value(file.chopped(8).toUtf8());
        if (!package)
            continue;
        const QByteArray text = readBounded(info + u'/' + file, maxRecordBytes);
        // "<32 hexadecimal digits>  <path without the leading slash>"
        forEachLine(text, [&](QByteArrayView line) {
            // The length test comes first, as it makes the two at() calls valid. The path is cut
            // by position, from character 34 on, so spaces inside it survive.
            if (line.size() <= digestLength + 2 || line.at(digestLength) != ' ' || line.at(digestLength + 1) != ' ')
                return;
            const QByteArray path = line.sliced(digestLength + 2).toByteArray();
            if (!wanted.contains(path) || records.m_records.contains(path) || !isDigest(line.first(digestLength)))
                return;
            records.m_records.insert(path,
                                     {QString::fromUtf8(package->name), QString::fromUtf8(package->version),
                                      line.first(digestLength).toByteArray()});
        });
    }
    return records;
}

} // namespace Packages
