/*
 * Turns each pass of keyboards into XKB options and hands them to GNOME's settings or to
 * setxkbmap, as reach() decides anew on each pass. Both ways derive the mirror's options with
 * options() and join them to the user's own with merged(). What was there is noted before the
 * first write, since afterwards it can no longer be told apart from the mirror's work. Giving it
 * back also takes a pass: one in which the keyboards are listed without a mapping.
 */
#include "KeyboardMirror.h"

#include "DesktopTool.h"
#include "GioSettings.h"
#include "SessionDesktop.h"

#include <algorithm>

namespace {

// A usage carries its page in the upper half: Left Control is 0x700000000 + 0xE0 = 0x7000000E0.
constexpr qint64 keyboardPage = 0x700000000;
constexpr qint64 leftControl = 0xE0, leftOption = 0xE2, leftCommand = 0xE3, rightOption = 0xE6, rightCommand = 0xE7;
constexpr qint64 capsLock = 0x39, escape = 0x29, noKey = 0x00;

const QString inputSources = QStringLiteral("org.gnome.desktop.input-sources");
const QString xkbOptions = QStringLiteral("xkb-options");
const QString swapAltWin = QStringLiteral("altwin:swap_alt_win");
const QString capsEscape = QStringLiteral("caps:escape");
const QString capsControl = QStringLiteral("caps:ctrl_modifier");
const QString capsNone = QStringLiteral("caps:none");

// An X session of its own: under Wayland the X server serves only older programs,
// and what setxkbmap changes there the desktop never sees.
bool x11Session()
{
    return qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
}

bool gnomeOptions()
{
    return SessionDesktop::kind() == SessionDesktop::Kind::gnome && GioSettings::available()
        && GioSettings::has(inputSources, xkbOptions);
}

// Picks the managed options out of a list, in its order, so that those the user had chosen can be
// given back.
QStringList managedOf(const QStringList& list)
{
    QStringList out;
    for (const QString& o : list) {
        if (KeyboardMirror::managed().contains(o))
            out.append(o);
    }
    return out;
}

} // namespace

KeyboardMirror::KeyboardMirror(XDevices devices)
    : m_devices(std::move(devices))
{
}

const QStringList& KeyboardMirror::managed()
{
    static const QStringList all = {swapAltWin, capsEscape, capsControl, capsNone};
    return all;
}

QStringList KeyboardMirror::options(const QList<QPair<qint64, qint64>>& mapping)
{
    auto has = [&](qint64 from, qint64 to) { return mapping.contains({keyboardPage + from, keyboardPage + to}); };
    QStringList out;
    // The XKB option swaps both sides at once, so all four pairs must be present; a swap on the
    // left side alone yields no option.
    if (has(leftOption, leftCommand) && has(leftCommand, leftOption) && has(rightOption, rightCommand)
        && has(rightCommand, rightOption))
        out.append(swapAltWin);
    // Caps Lock gets one option at most: with pairs for both Escape and Control, Escape wins.
    if (has(capsLock, escape))
        out.append(capsEscape);
    else if (has(capsLock, leftControl))
        out.append(capsControl);
    else if (has(capsLock, noKey))
        out.append(capsNone);
    return out;
}

KeyboardMirror::Reach KeyboardMirror::reach() const
{
    // Asked before X11, so a GNOME session on an X server also goes through the settings.
    if (gnomeOptions())
        return Reach::everyKeyboard;
    if (x11Session() && !DesktopTool::find(QStringLiteral("setxkbmap")).isEmpty())
        return Reach::eachKeyboard;
    return Reach::none;
}

// Drops managed options and duplicates from `own`, then appends `ours`: {compose:ralt, caps:none}
// with {caps:escape} gives {compose:ralt, caps:escape}.
QStringList KeyboardMirror::merged(const QStringList& own, const QStringList& ours)
{
    QStringList out;
    for (const QString& o : own) {
        if (!managed().contains(o) && !out.contains(o))
            out.append(o);
    }
    return out + ours;
}

void KeyboardMirror::apply(const QList<Keyboard>& pass)
{
    switch (reach()) {
    case Reach::everyKeyboard: return applyGnome(pass);
    case Reach::eachKeyboard: return applyX11(pass);
    case Reach::none: m_deciding.clear(); return;
    }
}

void KeyboardMirror::applyGnome(const QList<Keyboard>& pass)
{
    QList<const Keyboard*> governed;
    for (const Keyboard& k : pass) {
        if (k.mapping)
            governed.append(&k);
    }
    const QStringList current = GioSettings::get(inputSources, xkbOptions).value_or(QStringList()).toStringList();
    if (governed.isEmpty()) {
        m_deciding.clear();
        // Nothing noted means nothing was changed, so the setting is left alone.
        if (!m_gnomeOriginal)
            return;
        // The user's own options as they are now, with the managed ones they had.
        const QStringList back = merged(current, managedOf(*m_gnomeOriginal));
        if (back != current)
            GioSettings::set(inputSources, xkbOptions, back);
        m_gnomeOriginal.reset();
        return;
    }
    // Noted once per governed period: on later passes the current list may already hold the
    // mirror's options.
    if (!m_gnomeOriginal)
        m_gnomeOriginal = current;
    // One set for every keyboard: the last governed one decides.
    const QStringList ours = options(*governed.last()->mapping);
    // Compares the resulting options, not the mappings: two mappings that differ only in keys
    // without an XKB option here do not count as different.
    const bool differ =
        std::any_of(governed.begin(), governed.end(), [&](const Keyboard* k) { return options(*k->mapping) != ours; });
    m_deciding = differ ? governed.last()->name : QString();
    const QStringList wanted = merged(current, ours);
    if (wanted != current)
        GioSettings::set(inputSources, xkbOptions, wanted);
}

std::optional<QStringList> KeyboardMirror::sessionOptions()
{
    const Process::Result r = DesktopTool::run(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    // A failed query gives nothing, which is distinct from the empty list returned when the
    // session has no options. Output above 64 KiB counts as a failure.
    if (!r.started || r.timedOut || r.exitStatus != 0 || r.out.size() > 64 * 1024)
        return std::nullopt;
    for (const QByteArray& line : r.out.split('\n')) {
        // Skips the 8 characters of "options:", so "options:  caps:none,compose:ralt" gives two
        // entries.
        if (line.startsWith("options:"))
            return QString::fromUtf8(line.mid(8)).trimmed().split(u',', Qt::SkipEmptyParts);
    }
    return QStringList();
}

bool KeyboardMirror::setDevice(int id, const QStringList& options)
{
    // An empty option first clears the device's list; then the whole list is given.
    QStringList args{QStringLiteral("-device"), QString::number(id), QStringLiteral("-option"), QString()};
    // With no options to set, the clearing alone is the whole command.
    if (!options.isEmpty())
        args << QStringLiteral("-option") << options.join(u',');
    const Process::Result r = DesktopTool::run(QStringLiteral("setxkbmap"), args);
    return r.started && !r.timedOut && r.exitStatus == 0;
}

void KeyboardMirror::applyX11(const QList<Keyboard>& pass)
{
    m_deciding.clear();
    const QList<XDevice> devices = m_devices ? m_devices() : QList<XDevice>();
    // What each device should have: the last keyboard of its numbers decides.
    std::map<int, std::optional<QStringList>> want;
    for (const Keyboard& k : pass) {
        for (const XDevice& d : devices) {
            // A later keyboard with the same numbers overwrites the entry, also with "no mapping".
            // Devices that match no listed keyboard get no entry and are left as they are.
            if (d.vendor == k.vendor && d.product == k.product)
                want[d.id] = k.mapping ? std::optional(options(*k.mapping)) : std::nullopt;
        }
    }
    for (const auto& [id, ours] : want) {
        const auto set = m_set.find(id);
        if (!ours) {
            // The record goes only once the session's options are back on the device, so a later
            // pass can try again after a failure.
            if (set != m_set.end() && m_session && setDevice(id, *m_session))
                m_set.erase(set);
            continue;
        }
        // Asked before the first device is changed and then kept. If the query fails, no device is
        // changed and the next pass asks again.
        if (!m_session)
            m_session = sessionOptions();
        if (!m_session)
            continue;
        const QStringList wanted = merged(*m_session, *ours);
        // Spares a run of setxkbmap when the device already got this list. A failed run leaves the
        // record as it was, so the next pass tries again.
        if ((set == m_set.end() || set->second != wanted) && setDevice(id, wanted))
            m_set[id] = wanted;
    }
    // A device that went away has nothing to give back to.
    for (auto it = m_set.begin(); it != m_set.end();) {
        const bool present =
            std::any_of(devices.begin(), devices.end(), [&](const XDevice& d) { return d.id == it->first; });
        it = present ? std::next(it) : m_set.erase(it);
    }
}
