#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// APT's configuration as APT itself reads it: the fragments of
// /etc/apt/apt.conf.d in name order (names of letters, digits, "_", "-" and ".",
// without an extension or ending in ".conf"), then /etc/apt/apt.conf, a later
// value replacing an earlier one. Names are compared without regard to case, as
// APT does; "APT::Periodic::Unattended-Upgrade" and the same option written as
// nested scopes ("APT { Periodic { … }; };") are one name; "#clear name;" forgets
// what the files before it set under that name. Read through the system root, each
// file bounded. Any thread.
namespace AptConfig {

// Every scalar option, by its full name in lower case.
using Options = QHash<QString, QString>;

Options read();

// The options one file's text sets, added to (and replacing in) `options`.
void parse(const QByteArray& text, Options* options);

// APT's reading of a Boolean option: "true", "yes", "on", "enable" and a non-zero
// number are true; anything else, absent included, is false.
bool isTrue(const Options& options, const QString& name);

} // namespace AptConfig
