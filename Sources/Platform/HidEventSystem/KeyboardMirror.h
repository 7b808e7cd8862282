#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

// Carries a governed keyboard's modifier mapping over to XKB, which lays out the
// keys of this desktop, as options:
//   the four Option/Command swaps   altwin:swap_alt_win (Option is Alt here,
//                                   Command the Super key)
//   Caps Lock to Escape             caps:escape
//   Caps Lock to Control            caps:ctrl_modifier
//   Caps Lock to nothing            caps:none
// Under GNOME the options are GNOME's input-source setting, which its session
// applies to every keyboard: the last governed keyboard of a pass decides. On
// another desktop under X11 each keyboard gets its own through setxkbmap -device.
// Elsewhere nothing can be carried out. The user's own options are kept; before its
// first change the mirror notes what was there and gives that back when no keyboard
// is governed any longer (a profile switched off, or quitting). Main thread.
class KeyboardMirror {
public:
    enum class Reach {
        none,          // nothing on this desktop takes the options
        eachKeyboard,  // X11: every keyboard its own
        everyKeyboard, // GNOME: one set for all keyboards
    };

    // A keyboard of one pass: its numbers and name, and the mapping of a governed
    // one (pairs of HID usages, as the event system's "UserKeyMapping" holds them).
    struct Keyboard {
        qint64 vendor = 0;
        qint64 product = 0;
        QString name;
        std::optional<QList<QPair<qint64, qint64>>> mapping;
    };
    // An X input device of a keyboard, for setxkbmap -device.
    struct XDevice {
        int id = 0;
        qint64 vendor = 0;
        qint64 product = 0;
    };
    using XDevices = std::function<QList<XDevice>()>;

    // `devices` lists the X server's keyboards (tests give their own).
    explicit KeyboardMirror(XDevices devices = &xinputKeyboards);
    // The keyboards of the X server of $DISPLAY with their numbers, through XInput 2.
    static QList<XDevice> xinputKeyboards();

    static QStringList options(const QList<QPair<qint64, qint64>>& mapping);
    // The options this mirror ever sets; the rest are the user's.
    static const QStringList& managed();

    Reach reach() const;
    // Applies one pass over the listed keyboards, in list order.
    void apply(const QList<Keyboard>& pass);
    // Under GNOME, when governed keyboards want different options: the name of the
    // one whose options apply to all; empty otherwise.
    QString deciding() const { return m_deciding; }

private:
    void applyGnome(const QList<Keyboard>& pass);
    void applyX11(const QList<Keyboard>& pass);
    static QStringList merged(const QStringList& own, const QStringList& ours);
    std::optional<QStringList> sessionOptions();
    bool setDevice(int id, const QStringList& options);

    XDevices m_devices;
    QString m_deciding;
    // GNOME: the user's list before the first change.
    std::optional<QStringList> m_gnomeOriginal;
    // X11: the session's options before the first change, and what each device got.
    std::optional<QStringList> m_session;
    std::map<int, QStringList> m_set;
};
