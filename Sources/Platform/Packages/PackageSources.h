#pragma once

#include "Process.h"

#include <QStringList>

#include <optional>

// Whether the package manager installs only what a trusted key signed: the
// counterpart here of the application gatekeeper. APT checks the signature of
// every source unless a source is marked trusted ("[trusted=yes]" in a one-line
// entry of /etc/apt/sources.list or sources.list.d/*.list, "Trusted: yes" in a
// deb822 sources.list.d/*.sources stanza that is not switched off) or its
// configuration allows unsigned packages (APT::Get::AllowUnauthenticated) or
// unsigned repositories (Acquire::AllowInsecureRepositories). Read through the
// system root.
namespace PackageSources {

// What lets unsigned packages in: the first trusted source's file, or the name of
// the option that allows them; absent when APT accepts only signed sources.
std::optional<QString> unsignedWay();

// "spctl --status" prints "assessments enabled" when APT accepts only signed
// sources, "assessments disabled" otherwise; anything else is refused.
Process::Result spctl(const QStringList& args);

} // namespace PackageSources
