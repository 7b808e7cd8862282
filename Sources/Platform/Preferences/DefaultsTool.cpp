#include "DefaultsTool.h"

#include "DesktopPreferences.h"
#include "PreferenceDomain.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace DefaultsTool {

namespace {

Output failure(const QString& message)
{
    return {1, {}, (message + u'\n').toUtf8()};
}

Output usage()
{
    return failure(QStringLiteral("Command line interface to a user's defaults.\n"
                                  "Syntax:\n"
                                  "'defaults' read <domain> [<key>]\n"
                                  "'defaults' write <domain> <key> [-bool|-int|-float|-string] <value>\n"
                                  "'defaults' delete <domain> [<key>]"));
}

// The preference domain a command names, or nothing for a name that is not a plain
// file name (a path, "..", a hidden name), which must not pick the file written.
PreferenceDomain* domain(const QString& name)
{
    if (name == QLatin1String("NSGlobalDomain") || name == QLatin1String("-g")
        || name == QLatin1String("-globalDomain"))
        return &PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
    if (name.isEmpty() || name.size() > 255 || name.startsWith(u'.') || name.startsWith(u'-') || name.contains(u'/')
        || name.contains(QChar(0)))
        return nullptr;
    return &PreferenceDomain::named(name);
}

// Texts are quoted unless they are plain words, as the old property-list form shows them.
QString quoted(const QString& s)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.$:/-]+$"));
    if (plain.match(s).hasMatch())
        return s;
    QString escaped = s;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + escaped + u'"';
}

QString describe(const QVariant& value, int depth)
{
    const QString indent(depth * 4, u' ');
    const QString inner((depth + 1) * 4, u' ');
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same number: 0.1 prints "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime: return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("{length = %1, bytes = 0x%2}")
            .arg(bytes.size())
            .arg(QString::fromLatin1(bytes.left(64).toHex()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        if (items.isEmpty())
            return QStringLiteral("(\n%1)").arg(indent);
        QStringList lines;
        for (const QVariant& item : items)
            lines.append(inner + describe(item, depth + 1));
        return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + u'\n' + indent + u')';
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QString text = QStringLiteral("{\n");
        for (auto it = map.begin(); it != map.end(); ++it)
            text += inner + quoted(it.key()) + QStringLiteral(" = ") + describe(it.value(), depth + 1)
                + QStringLiteral(";\n");
        return text + indent + u'}';
    }
    default:
        return value.typeId() == QMetaType::QString ? (depth == 0 ? value.toString() : quoted(value.toString()))
                                                    : value.toString();
    }
}

Output read(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return usage();
    PreferenceDomain* d = domain(args[0]);
    if (!d || (args.size() == 1 && !d->exists()))
        return failure(QStringLiteral("\nDomain %1 does not exist").arg(args[0]));
    if (args.size() == 1)
        return {0, (describe(d->persistentDomain(), 0) + u'\n').toUtf8(), {}};
    // A key the running desktop keeps is read from the desktop.
    const auto value = DesktopPreferences::onDesktop(d->name(), args[1])
        ? DesktopPreferences::value(d->name(), args[1])
        : std::optional<QVariant>(d->persistentDomain().value(args[1]));
    if (!value || !value->isValid())
        return failure(QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist").arg(args[0], args[1]));
    return {0, (describe(*value, 0) + u'\n').toUtf8(), {}};
}

// The value of a write, or nothing when it does not fit its type.
std::optional<QVariant> parseValue(const QString& type, const QString& text)
{
    if (type == QLatin1String("-bool") || type == QLatin1String("-boolean")) {
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
            return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    if (type == QLatin1String("-int") || type == QLatin1String("-integer")) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok ? std::optional(QVariant(n)) : std::nullopt;
    }
    if (type == QLatin1String("-float")) {
        bool ok = false;
        const double n = text.toDouble(&ok);
        return ok ? std::optional(QVariant(n)) : std::nullopt;
    }
    if (type == QLatin1String("-string"))
        return QVariant(text);
    return std::nullopt;
}

Output write(const QStringList& args)
{
    if (args.size() != 3 && args.size() != 4)
        return usage();
    PreferenceDomain* d = domain(args[0]);
    if (!d)
        return failure(QStringLiteral("Could not write domain %1; exiting").arg(args[0]));
    const auto value = args.size() == 3 ? std::optional(QVariant(args[2])) : parseValue(args[2], args[3]);
    if (!value)
        return usage();
    if (!DesktopPreferences::setValue(d->name(), args[1], *value))
        return failure(
            QStringLiteral("Could not write %1 %2: the desktop did not take the value").arg(args[0], args[1]));
    // The command, like the tool it stands for, ends once its change is on disk.
    d->flush();
    return {};
}

Output remove(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2)
        return usage();
    PreferenceDomain* d = domain(args[0]);
    if (d && args.size() == 2 && DesktopPreferences::onDesktop(d->name(), args[1]))
        return DesktopPreferences::setValue(d->name(), args[1], QVariant())
            ? Output{}
            : failure(QStringLiteral("Could not delete %1 %2: the desktop did not take it").arg(args[0], args[1]));
    if (!d || !d->exists() || (args.size() == 2 && !d->persistentDomain().contains(args[1])))
        return failure(QStringLiteral("\nDomain (%1) not found.\nDefaults have not been changed.").arg(args[0]));
    if (args.size() == 1)
        d->setPersistentDomain({});
    else
        d->remove(args[1]);
    d->flush();
    return {};
}

} // namespace

Output run(const QStringList& args)
{
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("read"))
        return read(rest);
    if (command == QLatin1String("write"))
        return write(rest);
    if (command == QLatin1String("delete"))
        return remove(rest);
    return usage();
}

} // namespace DefaultsTool
