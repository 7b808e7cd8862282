/*
 * Turns the raw values of the global and Dock preference domains into typed settings and back.
 * Readers check the type of what is stored and fall back to a default when it is missing or of
 * another type, so they never fail. Colour and mode setters store first and then announce the
 * change or run a script, while the Dock's setter gathers its values and restarts the Dock at the
 * end. The only thing held between calls is the constant accent table.
 */
#include "SystemLookSettings.h"

#include "AppleScript.h"
#include "DesktopAbsence.h"
#include "DesktopPreferences.h"
#include "DistributedNotifications.h"
#include "Localization.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Tools.h"

namespace SystemLook {

namespace {

QString domain(Scope scope)
{
    return QString::fromLatin1(scope == Scope::global ? PreferenceDomain::globalDomain : dockDomain);
}

std::optional<QVariant> value(const QString& key, Scope scope = Scope::global)
{
    return DesktopPreferences::value(domain(scope), key);
}

const QString automaticKey = QStringLiteral("AppleInterfaceStyleSwitchesAutomatically");
const QString styleKey = QStringLiteral("AppleInterfaceStyle");

} // namespace

// The automatic switch is tested first and wins over the style key, which may say Dark at the same
// moment. Without either, including a style of another type or text, the answer is light.
Mode mode()
{
    // A desktop that keeps the appearance but cannot switch it by itself is never
    // automatic, whatever an earlier run left in the emulated domain.
    const bool automaticHere = DesktopPreferences::onDesktop(domain(Scope::global), automaticKey)
        || !DesktopPreferences::onDesktop(domain(Scope::global), styleKey);
    // The switch is ignored in one case only: the desktop keeps the style key but not this one.
    // When it keeps neither, both come from the emulated domain and the switch counts.
    const auto automatic = automaticHere ? value(automaticKey) : std::nullopt;
    if (automatic && automatic->typeId() == QMetaType::Bool && automatic->toBool())
        return Mode::automatic;
    const auto style = value(styleKey);
    if (style && style->typeId() == QMetaType::QString && style->toString() == u"Dark")
        return Mode::dark;
    return Mode::light;
}

// Absent stands for multicolour, the entry of accents() without a value. Zero and -1 are real
// accents, so callers must test for presence, not for a nonzero number.
std::optional<int> accent()
{
    const auto v = value(QStringLiteral("AppleAccentColor"));
    if (!v || !Plist::isNumber(*v))
        return std::nullopt;
    return int(v->toLongLong());
}

int sidebarSize()
{
    const auto v = value(QStringLiteral("NSTableViewDefaultSizeMode"));
    return v && Plist::isNumber(*v) ? int(v->toLongLong()) : 2;
}

QString scrollBars()
{
    const auto v = value(QStringLiteral("AppleShowScrollBars"));
    return v && v->typeId() == QMetaType::QString ? v->toString() : QStringLiteral("Automatic");
}

QString unavailable(const QString& key, Scope scope)
{
    return DesktopAbsence::reason(domain(scope), key);
}

// Built at the first call and kept, so the names stay in the language that was active then.
const QList<Accent>& accents()
{
    static const QList<Accent> list = [] {
        // A highlight is red, green and blue as fractions of 1 followed by a name: for blue, 178 /
        // 255 = 0.698039 and 215 / 255 = 0.843137.
        auto hl = [](const char* s) { return std::optional<QString>(QString::fromLatin1(s)); };
        return QList<Accent>{
            {std::nullopt, L("多彩"), Qt::transparent, std::nullopt},
            {4, L("蓝色"), QColor(0x0a, 0x84, 0xff), hl("0.698039 0.843137 1.000000 Blue")},
            {5, L("紫色"), QColor(0xbf, 0x5a, 0xf2), hl("0.968627 0.831373 1.000000 Purple")},
            {6, L("粉色"), QColor(0xff, 0x37, 0x5f), hl("1.000000 0.749020 0.823529 Pink")},
            {0, L("红色"), QColor(0xff, 0x45, 0x3a), hl("1.000000 0.733333 0.721569 Red")},
            {1, L("橙色"), QColor(0xff, 0x9f, 0x0a), hl("1.000000 0.874510 0.701961 Orange")},
            {2, L("黄色"), QColor(0xff, 0xd6, 0x0a), hl("1.000000 0.937255 0.690196 Yellow")},
            {3, L("绿色"), QColor(0x30, 0xd1, 0x58), hl("0.752941 0.964706 0.678431 Green")},
            {-1, L("石墨色"), QColor(0x8e, 0x8e, 0x93), hl("0.847059 0.847059 0.862745 Graphite")},
        };
    }();
    return list;
}

void write(const QString& key, const QVariant& value, Scope scope)
{
    DesktopPreferences::setValue(domain(scope), key, value);
}

// Call it after the writes: a program that reads its settings on such a notice must find the new
// values.
void notify()
{
    for (const char* name : {"AppleColorPreferencesChangedNotification", "AppleAquaColorVariantChanged",
                             "AppleInterfaceThemeChangedNotification", "AppleShowScrollBarsSettingChanged"})
        DistributedNotifications::post(QString::fromLatin1(name));
}

void setMode(Mode m)
{
    if (m == Mode::automatic) {
        // Only the switch is set; the style key keeps its last value, which mode() does not look
        // at while the switch is on.
        write(automaticKey, true, Scope::global);
        notify();
        return;
    }
    const QString script =
        QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to ")
        + (m == Mode::dark ? QStringLiteral("true") : QStringLiteral("false"));
    // Leaving automatic mode before the switch worked would strand the user in
    // neither mode.
    if (!AppleScript::execute(script))
        write(automaticKey, false, Scope::global);
}

void setAccent(const Accent& a)
{
    // The test is for presence, so red with its value 0 is stored as 0. Multicolour has neither
    // value nor highlight and removes both keys. Both are settled before the single notice goes
    // out.
    write(QStringLiteral("AppleAccentColor"), a.value ? QVariant(qint64(*a.value)) : QVariant(), Scope::global);
    write(QStringLiteral("AppleHighlightColor"), a.highlight ? QVariant(*a.highlight) : QVariant(), Scope::global);
    notify();
}

void setDock(const QList<QPair<QString, QVariant>>& values)
{
    // Keys the desktop's dock keeps go to it; the rest in one write of the emulated
    // domain, so a reader never sees half a change.
    const QString dock = domain(Scope::dock);
    PreferenceDomain& emulated = PreferenceDomain::named(dock);
    // A copy of the whole domain is edited and written back, so keys that are not in the list
    // survive.
    QVariantMap all = emulated.persistentDomain();
    // Stays false when the desktop took every pair, and the emulated domain is then not rewritten.
    bool emulatedChanged = false;
    for (const auto& [key, value] : values) {
        if (DesktopPreferences::onDesktop(dock, key)) {
            DesktopPreferences::setValue(dock, key, value);
            continue;
        }
        emulatedChanged = true;
        if (value.isValid())
            all.insert(key, value);
        else
            all.remove(key);
    }
    if (emulatedChanged || values.isEmpty())
        emulated.setPersistentDomain(all);
    // The Dock reads its preferences when it starts, so it is ended once everything is stored; the
    // system launches it again.
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")});
}

std::optional<QVariant> dockValue(const QString& key)
{
    return value(key, Scope::dock);
}

} // namespace SystemLook
