#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// Small reads of the kernel's text files (/proc, /sys) through the system root.
namespace ProcFiles {

// The whole file (at most `limit` bytes); nothing when it cannot be read.
std::optional<QByteArray> read(const QString& logicalPath, qsizetype limit = 1 << 20);
// A file relative to an open folder descriptor, into a reused buffer; false on failure.
bool readAt(int dirFd, const char* relative, QByteArray& buffer);
// A name of /proc that is a process id.
bool isProcessName(std::string_view name);
// A file holding one unsigned decimal number.
std::optional<quint64> number(const QString& logicalPath);

} // namespace ProcFiles
