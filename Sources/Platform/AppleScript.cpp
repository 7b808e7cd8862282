/*
 * Carries out two fixed forms of AppleScript source by matching their text, without a general
 * interpreter. execute() recognises the form and takes out its string literals. A shell command
 * goes to the administrator runner through runShell(), and a Finder deletion goes to
 * finderDelete(), which uses runShell() only for items the user may not move. An empty optional
 * means success; source of any other form gives a syntax error.
 */
#include "AppleScript.h"

#include "Admin.h"
#include "Trash.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace AppleScript {

namespace {

constexpr int cancelled = -128;
constexpr int fileNotFound = -43;
constexpr int syntaxError = -2740;

// Reads one string literal starting after its opening quote; returns the index after
// the closing quote, or -1 when the literal is not closed.
qsizetype readLiteral(const QString& s, qsizetype i, QString* out)
{
    QString raw;
    for (; i < s.size(); ++i) {
        // A backslash and its next character are copied as a pair, so an escaped quote does not
        // end the literal: a\"b" yields a"b after unescape.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            raw += s[i];
            raw += s[++i];
        } else if (s[i] == u'"') {
            *out = unescape(raw);
            return i + 1;
        } else {
            raw += s[i];
        }
    }
    return -1;
}

std::optional<Error> runShell(const QString& command)
{
    const Admin::Result r = Admin::runner().run(command);
    if (r.ok)
        return std::nullopt;
    if (r.cancelled)
        return Error{cancelled, QStringLiteral("User canceled.")};
    return Error{1, r.message};
}

// Tries each item as the user first and gathers those refused for lack of permission into one
// script, so there is at most one run as administrator.
std::optional<Error> finderDelete(const QStringList& paths)
{
    // Every path is checked before anything moves, so one missing item leaves all in place. lstat
    // lets a dangling link count as present.
    for (const QString& p : paths) {
        struct stat st {};
        if (lstat(p.toLocal8Bit().constData(), &st) != 0)
            return Error{fileNotFound, QStringLiteral("File %1 wasn't found.").arg(p)};
    }
    QStringList needAdmin;
    for (const QString& p : paths) {
        const int err = Trash::moveToTrash(p);
        // Any other error ends the deletion at once; items moved before it stay in the Trash.
        if (err == EACCES || err == EPERM)
            needAdmin.append(p);
        else if (err != 0)
            return Error{-1, QString::fromLocal8Bit(strerror(err))};
    }
    if (needAdmin.isEmpty())
        return std::nullopt;

    // One administrator script moves the rest into the user's Trash, each under a
    // name that is free there, with its trash information beside it.
    const QString trash = Trash::homeTrash();
    QStringList steps{QStringLiteral("mkdir -p %1 %2").arg(Admin::shellQuote(trash + QStringLiteral("/files")),
                                                           Admin::shellQuote(trash + QStringLiteral("/info")))};
    QStringList taken;
    for (const QString& p : needAdmin) {
        const QString base = p.mid(p.lastIndexOf(u'/') + 1);
        QString name = base;
        // Nothing is on disk until the script runs, so names chosen in this loop are remembered in
        // taken. Two items called "a" become "a" and "a 2" when both names are free.
        for (int n = 2; taken.contains(name) || QFileInfo::exists(trash + QStringLiteral("/files/") + name)
                        || QFileInfo::exists(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
             ++n)
            name = base + u' ' + QString::number(n);
        taken.append(name);
        const QString info = QString::fromUtf8(Trash::infoText(p, QDateTime::currentDateTime()));
        // Both values go into one arg() call, so a "%2" inside the first is not taken for a
        // placeholder. The '%s' format likewise keeps percent signs in the text literal.
        steps.append(QStringLiteral("printf '%s' %1 > %2").arg(Admin::shellQuote(info),
                                                              Admin::shellQuote(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"))));
        steps.append(QStringLiteral("mv -- %1 %2").arg(Admin::shellQuote(p), Admin::shellQuote(trash + QStringLiteral("/files/") + name)));
    }
    // Joined with &&, so the first failing step stops all later ones; each item's information is
    // written before the item moves.
    return runShell(steps.join(QStringLiteral(" && ")));
}

} // namespace

QString escape(const QString& text)
{
    QString out = text;
    // Backslashes must be doubled first, or those added before quotes would be doubled too.
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return out;
}

QString unescape(const QString& literal)
{
    QString out;
    out.reserve(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // The character after a backslash is kept as it is, so \n gives the letter n; a lone
        // backslash at the end stays.
        if (literal[i] == u'\\' && i + 1 < literal.size())
            ++i;
        out += literal[i];
    }
    return out;
}

std::optional<Error> execute(const QString& source)
{
    static const QString shellPrefix = QStringLiteral("do shell script \"");
    static const QString shellSuffix = QStringLiteral(" with administrator privileges");
    if (source.startsWith(shellPrefix)) {
        QString command;
        const qsizetype end = readLiteral(source, shellPrefix.size(), &command);
        // The rest must equal the suffix exactly, so extra text or a missing privileges clause is
        // refused.
        if (end < 0 || source.mid(end) != shellSuffix)
            return Error{syntaxError, QStringLiteral("Syntax error.")};
        return runShell(command);
    }

    static const QString targetsPrefix = QStringLiteral("set targets to {");
    static const QString finderLine = QStringLiteral("}\ntell application \"Finder\" to delete targets");
    if (source.startsWith(targetsPrefix) && source.endsWith(finderLine)) {
        QStringList paths;
        qsizetype i = targetsPrefix.size();
        // The index of the closing brace, where the list of terms has to end.
        const qsizetype stop = source.size() - finderLine.size();
        static const QString termStart = QStringLiteral("(POSIX file \"");
        static const QString termEnd = QStringLiteral(") as alias");
        while (i < stop) {
            // Every term but the first needs a separator before it, which also rules out a
            // trailing comma.
            if (!paths.isEmpty()) {
                if (source.mid(i, 2) != QLatin1String(", "))
                    return Error{syntaxError, QStringLiteral("Syntax error.")};
                i += 2;
            }
            if (source.mid(i, termStart.size()) != termStart)
                return Error{syntaxError, QStringLiteral("Syntax error.")};
            QString path;
            i = readLiteral(source, i + termStart.size(), &path);
            if (i < 0 || source.mid(i, termEnd.size()) != termEnd)
                return Error{syntaxError, QStringLiteral("Syntax error.")};
            i += termEnd.size();
            paths.append(path);
        }
        // An empty list is a syntax error too, so finderDelete() always gets at least one path.
        if (i != stop || paths.isEmpty())
            return Error{syntaxError, QStringLiteral("Syntax error.")};
        return finderDelete(paths);
    }
    return Error{syntaxError, QStringLiteral("Syntax error.")};
}

} // namespace AppleScript
