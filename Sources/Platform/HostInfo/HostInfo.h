#pragma once

#include <QString>

// Facts about the machine that the diagnostics summary reports. System files are
// read through Roots::system, so tests describe a machine with a fixture tree.
namespace HostInfo {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// A field of /etc/os-release ("NAME", "BUILD_ID", …) without its quotes; empty
// when the file or the field is missing.
QString osRelease(const QString& key);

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
