/*
 * Manages the autostart entry that makes the desktop session start this program. registerItem()
 * writes the file whole, unregisterItem() deletes it and status() reads it back, all at the path
 * from entryPath(). Nothing is cached, so a change made to the file by the user or the desktop
 * shows at the next status() call.
 */
#include "LoginItem.h"

#include "AtomicFile.h"
#include "PreferenceDomain.h"
#include "Roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace LoginItem {

namespace {

QString program()
{
    return QCoreApplication::applicationFilePath();
}

// A desktop entry's Boolean key; absent when the entry does not set it.
std::optional<bool> boolKey(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(key))
            continue;
        const QByteArray rest = line.mid(key.size()).trimmed();
        // An equals sign must follow the key, so a longer key with the same beginning, such as
        // Hidden2 when Hidden is wanted, is passed over.
        if (!rest.startsWith('='))
            continue;
        return rest.mid(1).trimmed() == "true";
    }
    return std::nullopt;
}

} // namespace

QString autostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable gives an empty string, which is not absolute, so unset and relative values
    // both fall back to ~/.config.
    if (!QDir::isAbsolutePath(config))
        config = Roots::home() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString entryPath()
{
    return autostartFolder() + u'/' + QString::fromLatin1(Defaults::bundleIdentifier) + QStringLiteral(".desktop");
}

QString execQuoted(const QString& program)
{
    // An argument with reserved characters goes in double quotes, with the double
    // quote, backtick, dollar and backslash escaped; the Exec value is itself a string value, so every backslash is
    // then doubled, and a literal percent sign is written twice.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = program;
    arg.replace(u'%', QStringLiteral("%%"));
    bool needsQuotes = false;
    for (QChar c : std::as_const(arg))
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes) {
        QString quoted;
        for (QChar c : std::as_const(arg)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        arg = u'"' + quoted + u'"';
    }
    // Doubling comes last so that it also covers the backslashes added above: /opt/a$b first
    // becomes "/opt/a\$b", quotes included, and is returned as "/opt/a\\$b".
    arg.replace(u'\\', QStringLiteral("\\\\"));
    return arg;
}

Status status()
{
    if (program().isEmpty())
        return Status::NotFound;
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly))
        return Status::NotRegistered;
    const QByteArray text = f.read(64 * 1024);
    // Missing keys count as switched on; only Hidden=true, or X-GNOME-Autostart-enabled with a
    // value other than true, turns the entry off.
    if (boolKey(text, "Hidden").value_or(false) || !boolKey(text, "X-GNOME-Autostart-enabled").value_or(true))
        return Status::NotRegistered;
    return Status::Enabled;
}

std::optional<QString> registerItem()
{
    const QString exe = program();
    if (exe.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString path = entryPath();
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=QueldaToolkit\n"
                             "Exec="
        + execQuoted(exe).toUtf8()
        + "\n"
          "X-GNOME-Autostart-enabled=true\n";
    if (const int err = AtomicFile::write(path, entry, AtomicFile::Folders::make))
        return AtomicFile::reason(err);
    return std::nullopt;
}

std::optional<QString> unregisterItem()
{
    QFile f(entryPath());
    // An entry that is already gone counts as success, so the call can be repeated.
    if (!f.exists())
        return std::nullopt;
    if (!f.remove())
        return f.errorString();
    return std::nullopt;
}

} // namespace LoginItem
