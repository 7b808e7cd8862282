#pragma once

#include <QByteArray>
#include <QList>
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
// The same by a path already under the system root.
std::optional<quint64> numberAt(const char* path);

// /proc/PID/stat, split after the command name, which may itself hold spaces and
// parentheses and so is cut out first (at most 64 bytes of it are kept). fields[0]
// is the stat file's 3rd field (the state), so its field n is fields[n - 3]:
// fields[1] the parent, fields[4] the terminal, fields[11] and [12] user and system
// time, fields[19] the start time, fields[21] the resident pages.
struct Stat {
    QByteArray comm;
    QList<QByteArray> fields;
};
// Absent when the text holds no command name in parentheses; the fields are as
// many as the text has, so callers check for the ones they read.
std::optional<Stat> parseStat(const QByteArray& text);

} // namespace ProcFiles
