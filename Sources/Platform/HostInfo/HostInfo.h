#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Facts about the machine that the diagnostics summary reports. System files are
// read through Roots::system, so tests describe a machine with a fixture tree.
namespace HostInfo {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The running system's own name and version, as it names itself: PRETTY_NAME of
// os-release ("Debian GNU/Linux 12 (bookworm)"), else its NAME and VERSION, else
// "Linux" and the kernel release.
QString systemName();

// A field of /etc/os-release (else /usr/lib/os-release: "NAME", "BUILD_ID", …)
// without its quotes; empty when the file or the field is missing.
QString osRelease(const QString& key);

// A value of os-release text (shell-style assignments, quoted or not), unquoted;
// absent when the key is missing. Control characters are dropped and the value is
// cut at 256 characters: the file is read, not trusted.
std::optional<QString> osReleaseValue(const QByteArray& text, const QByteArray& key);

// The distribution's version ("VERSION_ID" of /etc/os-release, refined by
// /etc/debian_version when that names a point release of the same major), else the
// kernel release. Parts that are missing or not numbers count as 0.
Version systemVersion();

// The first decimal numbers of a version text: "12.5" → 12.5.0, "6.1.0-18-amd64" → 6.1.0.
Version parseVersion(const QString& text);

// The machine's model name (/sys/class/dmi/id/product_name): at most 64 bytes, cut
// at the first zero byte or line break; empty when it cannot be read.
QString modelIdentifier();

// Installed physical memory in bytes.
qint64 physicalMemory();

} // namespace HostInfo
