#pragma once

#include <QByteArray>
#include <QStringList>

// The `defaults` command of the desktop the program was written for, over the
// preference domains of this program (PreferenceDomain), so a domain written with
// it is the one every reader sees. It knows:
//   read DOMAIN [KEY]
//   write DOMAIN KEY [-bool|-boolean|-int|-integer|-float|-string] VALUE
//   delete DOMAIN [KEY]
// DOMAIN is a domain name, or NSGlobalDomain, -g or -globalDomain for the global
// domain. A name that could leave the preferences folder is refused.
namespace DefaultsTool {

struct Output {
    int status = 0;
    QByteArray out;
    QByteArray err;
};

Output run(const QStringList& args);

} // namespace DefaultsTool
