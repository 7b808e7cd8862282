#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The services systemd starts by itself: for the machine (the system manager, the
// counterpart of launch daemons) and for the user's session (the user manager,
// the counterpart of launch agents). A service counts when it is enabled, when it
// runs, or when it is disabled although its preset would have it enabled (so a
// service someone switched off stays in view and can be switched on again); a
// masked service does not count, and templates ("name@.service") count only
// through their running instances. A user unit the administrator enabled for
// every user (`systemctl --global enable`, a link in /etc/systemd/user) is marked
// `global`: the user's own switch cannot disable it, only mask it for this user,
// and a unit so masked stays in view, disabled.
//
// The units are those `systemctl [--user] list-unit-files` and `list-units` name,
// described by one `systemctl [--user] show` of all of them. Where the manager does
// not answer (systemd is not this machine's init), the enabled units are still
// listed from their unit files, found in systemd's search folders, as not running.
// Any thread.
namespace SystemdUnits {

struct Unit {
    QString id;                     // "ssh.service"
    QString file;                   // the unit file on this machine; empty when unknown
    std::optional<QString> program; // the path of the first ExecStart command
    bool running = false;
    bool disabled = false;
    bool global = false; // a user unit enabled for every user, not by this one
    bool operator==(const Unit&) const = default;
};

// The startup services of the user's manager (`user`) or the machine's, in the
// order of their names.
QList<Unit> list(bool user);

// The unit's switch as `systemctl [--user] is-enabled` reports it ("enabled",
// "disabled", "masked", …); empty when the manager gives no answer.
QString switchState(bool user, const QString& id);

// One `systemctl show` text: blocks of "Key=value" lines, a blank line between
// units. Units without an Id are left out.
struct Shown {
    QString id;
    QString fragmentPath;
    QString unitFileState;
    QString unitFilePreset;
    QString activeState;
    QString subState;
    QString execStart;
};
QList<Shown> parseShow(const QString& output);

// The path of the first command of an ExecStart value as `systemctl show` prints it
// ("{ path=/usr/sbin/sshd ; argv[]=/usr/sbin/sshd -D ; … }") or as a unit file
// writes it ("-/usr/sbin/sshd -D", its prefixes "-", "@", "+", "!", "!!", ":"
// dropped); absent when it names no absolute path.
std::optional<QString> firstExecPath(const QString& execStart);

} // namespace SystemdUnits
