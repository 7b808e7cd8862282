/*
 * Walks a path with a queue of names still to visit and the resolved folder reached so far,
 * calling lstat on a name before stepping into it. A link puts its target's names at the front of
 * the queue, so they meet the same checks as names written in the path. The first name that fails
 * ends the walk and is returned.
 */
#include "WayRules.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Admin {

namespace {

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

std::optional<QString> unsafeWay(const QString& path, const WayRules& rules)
{
    // Owned by root (or the owner allowed) and closed to group and others.
    const auto sound = [&rules](const struct stat& st) {
        return (st.st_uid == 0 || st.st_uid == rules.owner) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    };
    struct stat st {};
    QString at = QStringLiteral("/");
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    const QString trusted = QDir::cleanPath(rules.trusted);
    // The added slash keeps a sibling out: with /tmp/root trusted, /tmp/root2/x is still walked
    // from "/".
    if (trusted != QLatin1String("/") && path.startsWith(trusted + u'/')) {
        at = trusted;
        pending = path.mid(trusted.size()).split(u'/', Qt::SkipEmptyParts);
    } else if (lstat("/", &st) != 0 || !sound(st)) {
        return QStringLiteral("/");
    }
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            at = parentOf(at);
            continue;
        }
        const QString next = at == QLatin1String("/") ? u'/' + name : at + u'/' + name;
        const QByteArray bytes = QFile::encodeName(next);
        // Nothing can exist below a missing name, so the walk can end here.
        if (lstat(bytes.constData(), &st) != 0)
            return errno == ENOENT && !rules.mustExist ? std::nullopt : std::optional<QString>(next);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(bytes.constData(), target, sizeof target - 1);
            // A link's own mode means nothing: only who may replace it counts.
            if ((st.st_uid != 0 && st.st_uid != rules.owner) || n <= 0 || ++links > 40)
                return next;
            const QString to = QFile::decodeName(QByteArray(target, n));
            // With /bin linking to usr/bin, /bin/sh leaves usr, bin, sh pending; `at` stays the
            // link's folder, where a relative target starts.
            pending = to.split(u'/', Qt::SkipEmptyParts) + pending;
            if (to.startsWith(u'/'))
                at = QStringLiteral("/");
            continue;
        }
        // Judged after links are expanded, so a final link may lead to a regular file.
        const bool last = pending.isEmpty();
        const bool kindFits = S_ISDIR(st.st_mode) || (last && rules.file && S_ISREG(st.st_mode));
        if (!kindFits || !sound(st))
            return next;
        at = next;
    }
    return std::nullopt;
}

} // namespace Admin
