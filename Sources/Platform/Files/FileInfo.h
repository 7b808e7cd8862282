#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <unordered_set>

// Metadata of one file-system item, read without following a final symbolic link
// unless asked to.
struct FileInfo {
    bool ok = false; // false when the item's values could not be read
    bool isDir = false;
    bool isFile = false;
    bool isSymlink = false;
    qint64 size = 0;                // logical length in bytes
    qint64 allocated = 0;           // blocks × 512
    std::optional<QDateTime> birth; // absent where the file system keeps none
    std::optional<QDateTime> modified;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0;
    unsigned uid = 0;

    static FileInfo read(const QString& path, bool followLinks = false);

    // A directory the system shows as one file: an application or other bundle.
    bool isPackage(const QString& path) const { return isDir && hasPackageExtension(path); }

    static bool hasPackageExtension(const QString& path);
    static bool isHiddenName(const QString& name) { return name.startsWith(u'.'); }
};

// (device, inode): the identity of a file, the same for every hard link to it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

// The files a walk has met, by identity: a file reached again (through overlapping
// roots or another hard link) is recognised.
class SeenFiles {
public:
    // True the first time the file of these values is offered.
    bool firstTime(const struct stat& st)
    {
        return m_seen.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}).second;
    }

private:
    std::unordered_set<FileIdentity, FileIdentityHash> m_seen;
};
