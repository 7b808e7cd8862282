#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

// The login window's preferences as the system keeps them, answered from the
// display manager that greets the user here: "GuestEnabled" (a Boolean, always
// present) and "autoLoginUser" (the user logged in without a password, present only
// when automatic login is on).
//
// The display managers read are those installed as packages (gdm3, lightdm, sddm);
// where /etc/X11/default-display-manager names one of them, only that one.
//   GDM:    [daemon] AutomaticLoginEnable with AutomaticLogin, or TimedLoginEnable
//           with TimedLogin (a login after a delay is no less password-free), in
//           /etc/gdm3/daemon.conf, then /etc/gdm3/custom.conf.
//   LightDM: autologin-user of any seat in
//           /usr/share/lightdm/lightdm.conf.d/*.conf, /etc/lightdm/lightdm.conf.d/*.conf
//           and /etc/lightdm/lightdm.conf, a later file overriding an earlier one; a
//           seat (seat0, and each one a section names) takes [Seat:*] (or the older
//           [SeatDefaults]), then the [Seat:<pattern>] sections that match its name;
//           the guest session is on where a seat's allow-guest is true and its script
//           (guest-account-script, by default "guest-account") is installed.
//   SDDM:   [Autologin] User in /usr/lib/sddm/sddm.conf.d/*.conf,
//           /etc/sddm.conf.d/*.conf and /etc/sddm.conf.
// Read through the system root, each file bounded.
namespace LoginWindow {

QVariantMap preferences();

// The keys of one INI file's sections, as "section/key", a later one replacing an
// earlier one; added to `values`.
void parseIni(const QByteArray& text, QHash<QString, QString>* values);

} // namespace LoginWindow
