/*
 * Searches for a setting that lets APT accept unsigned packages and words the answer as an spctl
 * status. The two configuration options are asked first, then sources.list is read, then the files
 * of sources.list.d in name order, and the search stops at the first hit. The file extension picks
 * the parser: one-line entries for .list, deb822 stanzas for .sources.
 */
#include "PackageSources.h"

#include "AptConfig.h"
#include "Packages.h"
#include "Roots.h"

#include <QDir>

namespace PackageSources {

namespace {

constexpr int maxFiles = 1000;

bool yes(QByteArrayView value)
{
    const QByteArray v = value.trimmed().toByteArray().toLower();
    return v == "yes" || v == "true";
}

// A one-line entry: "deb [option=value …] uri suite …"; "#" starts a comment.
bool oneLineTrusted(const QByteArray& text)
{
    for (QByteArray line : text.split('\n')) {
        // The comment is cut before the entry is looked at, so a commented-out "# deb
        // [trusted=yes] …" becomes an empty line and does not count.
        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        // The prefix also lets "deb-src" entries through.
        if (!line.startsWith("deb"))
            continue;
        const qsizetype open = line.indexOf('[');
        const qsizetype close = line.indexOf(']');
        // This also covers a missing "]", whose index of -1 is below any "[" found.
        if (open < 0 || close < open)
            continue;
        // "[ arch=amd64 trusted=yes ]" becomes "arch=amd64" and "trusted=yes", of which the second
        // matches; simplified() removes the padding that would otherwise give empty options.
        for (const QByteArray& option : line.mid(open + 1, close - open - 1).simplified().split(' ')) {
            const qsizetype eq = option.indexOf('=');
            if (eq > 0 && option.left(eq).trimmed().toLower() == "trusted" && yes(option.mid(eq + 1)))
                return true;
        }
    }
    return false;
}

// deb822 stanzas: "Field: value" lines, a blank line between stanzas.
bool deb822Trusted(const QByteArray& text)
{
    bool trusted = false;
    bool enabled = true;
    // The verdict waits for the stanza's end because "Enabled: no" may come after "Trusted: yes".
    // Both flags return to their defaults for the next stanza.
    const auto stanzaEnds = [&] {
        const bool result = trusted && enabled;
        trusted = false;
        enabled = true;
        return result;
    };
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            if (stanzaEnds())
                return true;
            continue;
        }
        // Continuation lines are recognised on the raw text, since trimming has already taken
        // their indent from `line`. A comment line does not end the stanza.
        if (line.startsWith('#') || raw.startsWith(' ') || raw.startsWith('\t'))
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray field = line.left(colon).trimmed().toLower();
        if (field == "trusted")
            trusted = yes(line.mid(colon + 1));
        else if (field == "enabled")
            enabled = !(line.mid(colon + 1).trimmed().toLower() == "no");
    }
    // The last stanza need not be followed by a blank line.
    return stanzaEnds();
}

} // namespace

std::optional<QString> unsignedWay()
{
    const AptConfig::Options options = AptConfig::read();
    for (const char* option : {"APT::Get::AllowUnauthenticated", "Acquire::AllowInsecureRepositories"})
        if (AptConfig::isTrue(options, QString::fromLatin1(option)))
            return QString::fromLatin1(option);
    const QString list = Roots::system(QStringLiteral("/etc/apt/sources.list"));
    if (oneLineTrusted(Packages::readBounded(list)))
        return Roots::logical(list);
    const QString parts = Roots::system(QStringLiteral("/etc/apt/sources.list.d"));
    QStringList names =
        QDir(parts).entryList({QStringLiteral("*.list"), QStringLiteral("*.sources")}, QDir::Files, QDir::Name);
    if (names.size() > maxFiles)
        names.resize(maxFiles);
    for (const QString& name : std::as_const(names)) {
        const QByteArray text = Packages::readBounded(parts + u'/' + name);
        if (name.endsWith(QLatin1String(".list")) ? oneLineTrusted(text) : deb822Trusted(text))
            return Roots::logical(parts + u'/' + name);
    }
    return std::nullopt;
}

Process::Result spctl(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    // The argument list must match exactly; an empty list or an extra argument gets the usage text
    // and exit status 1.
    if (args != QStringList{QStringLiteral("--status")}) {
        r.exitStatus = 1;
        r.err = QByteArrayLiteral("usage: spctl --status\n");
        return r;
    }
    r.exitStatus = 0;
    // Each status call reads the configuration and sources afresh, so a change on disk shows in
    // the next answer.
    r.out = unsignedWay() ? QByteArrayLiteral("assessments disabled\n") : QByteArrayLiteral("assessments enabled\n");
    return r;
}

} // namespace PackageSources
