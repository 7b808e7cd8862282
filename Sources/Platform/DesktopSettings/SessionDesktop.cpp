#include "SessionDesktop.h"

#include <QStringList>

namespace SessionDesktop {

namespace {

struct Known {
    const char* entry; // as the variable spells it, compared without case
    Kind kind;
    const char* name;
};

constexpr Known known[] = {
    {"GNOME", Kind::gnome, "GNOME"},
    {"GNOME-Classic", Kind::gnome, "GNOME"},
    {"GNOME-Flashback", Kind::gnome, "GNOME Flashback"},
    {"Unity", Kind::gnome, "Unity"},
    {"Budgie", Kind::gnome, "Budgie"},
    {"Pantheon", Kind::gnome, "Pantheon"},
    {"X-Cinnamon", Kind::cinnamon, "Cinnamon"},
    {"Cinnamon", Kind::cinnamon, "Cinnamon"},
    {"MATE", Kind::mate, "MATE"},
    {"XFCE", Kind::xfce, "Xfce"},
    {"KDE", Kind::kde, "KDE Plasma"},
    {"LXQt", Kind::lxqt, "LXQt"},
};

QStringList entries()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

const Known* find()
{
    for (const QString& entry : entries()) {
        for (const Known& k : known) {
            if (entry.compare(QLatin1String(k.entry), Qt::CaseInsensitive) == 0)
                return &k;
        }
    }
    return nullptr;
}

} // namespace

Kind kind()
{
    if (const Known* k = find())
        return k->kind;
    return entries().isEmpty() ? Kind::none : Kind::other;
}

bool gnomeShell()
{
    const Known* k = find();
    return k && k->kind == Kind::gnome && QLatin1String(k->name) == QLatin1String("GNOME");
}

QString name()
{
    if (const Known* k = find())
        return QString::fromLatin1(k->name);
    // The variable is outside data: only a short plain word is shown.
    QString plain;
    for (const QChar c : entries().value(0).left(32)) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            plain.append(c);
    }
    return plain;
}

} // namespace SessionDesktop
