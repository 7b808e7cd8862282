#include "AppleScript.h"

#include "Admin.h"
#include "AutostartItems.h"
#include "SystemAppearance.h"
#include "Trash.h"

#include <QMutex>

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

QMutex adminTrashMutex;
AdminTrashMove& adminTrash()
{
    static AdminTrashMove move;
    return move;
}

std::optional<Error> fromAdmin(const Admin::Result& r)
{
    if (r.ok)
        return std::nullopt;
    if (r.refusal != Admin::Refusal::none)
        return Error{1, r.message, r.refusal, r.refusedPath};
    if (r.cancelled)
        return Error{cancelled, QStringLiteral("User canceled.")};
    return Error{1, r.message};
}

std::optional<Error> finderDelete(const QStringList& paths)
{
    for (const QString& p : paths) {
        struct stat st {};
        if (lstat(p.toLocal8Bit().constData(), &st) != 0)
            return Error{fileNotFound, QStringLiteral("File %1 wasn't found.").arg(p)};
    }
    QStringList needAdmin;
    for (const QString& p : paths) {
        const int err = Trash::moveToTrash(p);
        if (err == EACCES || err == EPERM)
            needAdmin.append(p);
        else if (err != 0)
            return Error{-1, QString::fromLocal8Bit(strerror(err))};
    }
    if (needAdmin.isEmpty())
        return std::nullopt;
    AdminTrashMove move;
    {
        QMutexLocker lock(&adminTrashMutex);
        move = adminTrash();
    }
    if (!move)
        return Error{-1, QString::fromLocal8Bit(strerror(EACCES))};
    return fromAdmin(move(needAdmin));
}

} // namespace

void setAdminTrash(AdminTrashMove move)
{
    QMutexLocker lock(&adminTrashMutex);
    adminTrash() = std::move(move);
}

QString escape(const QString& text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return out;
}

QString unescape(const QString& literal)
{
    QString out;
    out.reserve(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == u'\\' && i + 1 < literal.size())
            ++i;
        out += literal[i];
    }
    return out;
}

std::optional<Error> execute(const QString& source, QVariant* result)
{
    static const QString shellPrefix = QStringLiteral("do shell script \"");
    static const QString shellSuffix = QStringLiteral(" with administrator privileges");
    if (source.startsWith(shellPrefix)) {
        QString command;
        const qsizetype end = readLiteral(source, shellPrefix.size(), &command);
        if (end < 0 || source.mid(end) != shellSuffix)
            return Error{syntaxError, QStringLiteral("Syntax error.")};
        const Admin::Result r = Admin::runner().run(command);
        // As the scripting command does, the result is what the command printed.
        if (r.ok && result)
            *result = QString::fromUtf8(r.output);
        return fromAdmin(r);
    }

    static const QString targetsPrefix = QStringLiteral("set targets to {");
    static const QString finderLine = QStringLiteral("}\ntell application \"Finder\" to delete targets");
    if (source.startsWith(targetsPrefix) && source.endsWith(finderLine)) {
        QStringList paths;
        qsizetype i = targetsPrefix.size();
        const qsizetype stop = source.size() - finderLine.size();
        static const QString termStart = QStringLiteral("(POSIX file \"");
        static const QString termEnd = QStringLiteral(") as alias");
        while (i < stop) {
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
        if (i != stop || paths.isEmpty())
            return Error{syntaxError, QStringLiteral("Syntax error.")};
        return finderDelete(paths);
    }

    static const QString darkModePrefix =
        QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to ");
    if (source == darkModePrefix + QLatin1String("true") || source == darkModePrefix + QLatin1String("false")) {
        // The desktop refusing the switch is an error System Events would report too.
        if (!SystemAppearance::setDark(source.endsWith(QLatin1String("true"))))
            return Error{-10000,
                         QStringLiteral("System Events got an error: the desktop did not change its appearance.")};
        return std::nullopt;
    }

    static const QString systemEvents = QStringLiteral("tell application \"System Events\" to ");
    if (source == systemEvents + QLatin1String("get {name, path} of every login item")) {
        QVariantList names, paths;
        for (const AutostartItems::Item& item : AutostartItems::read()) {
            names.append(item.name);
            paths.append(item.path);
        }
        if (result)
            *result = QVariantList{names, paths};
        return std::nullopt;
    }
    static const QString deleteItem = systemEvents + QLatin1String("delete login item \"");
    if (source.startsWith(deleteItem)) {
        QString name;
        if (readLiteral(source, deleteItem.size(), &name) != source.size())
            return Error{syntaxError, QStringLiteral("Syntax error.")};
        if (!AutostartItems::remove(name))
            return Error{-1728, QStringLiteral("Can’t get login item \"%1\".").arg(name)};
        return std::nullopt;
    }
    return Error{syntaxError, QStringLiteral("Syntax error.")};
}

} // namespace AppleScript
