#pragma once

#include "PathBytes.h"

#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A fast recursive directory walk over openat/getdents64/fstatat.
//
// The walk never follows symbolic links and reuses its buffers, so a tree of
// hundreds of thousands of files costs one getdents64 call per few hundred entries
// plus one fstatat per entry the caller asks about. Its depth costs no stack: the
// folders being walked are a list, not a recursion. It holds at most
// `maxOpenFolders` descriptors however deep the tree goes, leaving the rest of the
// process its own: a folder whose descriptor was given up is opened again from
// its child's ".." when the walk comes back up to it, and checked to be the same
// folder (device and inode), as fts does. A folder that cannot be read is skipped
// and the walk goes on; the walk's result says how many there were.
//
// Below its root the walk never enters a kernel pseudo file system (/proc, /sys,
// /dev/pts, cgroups, …) mounted there: their items are not files on a disk, and
// /proc alone would add a copy of every process's view of the machine. Only a
// folder on another device than its parent is checked, so the test costs one
// fstat per folder. A walk whose root is such a file system (the process table's
// walk of /proc) is the caller's explicit choice and goes ahead.
class DirWalker {
public:
    enum class Action { Continue, SkipChildren, Stop };

    // How the walk opens its root. A root the user chose may itself be a symbolic
    // link to a folder (a home whose Pictures lives on another disk); that one link
    // is followed when asked. Links below the root are never followed.
    enum class RootLink { refuse, follow };

    // The open folder lies on a kernel pseudo file system. devtmpfs (/dev) reports
    // the type of tmpfs and cannot be told apart from it; it holds device nodes of
    // no size, and its pseudo sub-mounts (devpts, mqueue) are recognised.
    static bool isPseudoFileSystem(int fd)
    {
        struct statfs fs {};
        return fstatfs(fd, &fs) == 0 && isPseudoType(static_cast<unsigned long>(fs.f_type));
    }

    // The same for a file system type as statfs() reports it.
    static bool isPseudoType(unsigned long type)
    {
        switch (type) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case PSTOREFS_MAGIC:
        case BPF_FS_MAGIC:
        case NSFS_MAGIC:
        case SELINUX_MAGIC:
        case SMACK_MAGIC:
        case EFIVARFS_MAGIC:
        case BINFMTFS_MAGIC:
        case AUTOFS_SUPER_MAGIC:
        case 0x19800202 /* mqueue */:
        case 0x62656570 /* configfs */:
        case 0x65735543 /* fusectl */: return true;
        default: return false;
        }
    }

    class Entry {
    public:
        std::string_view path() const { return {m_path->data(), m_path->size()}; }
        std::string_view name() const { return {m_path->data() + m_nameOffset, m_path->size() - m_nameOffset}; }
        // The path and name decoded without loss (PathBytes): encoded again, they
        // are these bytes.
        QString qpath() const { return PathBytes::decode(path()); }
        QString qname() const { return PathBytes::decode(name()); }
        int depth() const { return m_depth; } // 1 for the root's own children
        int parentFd() const { return m_parentFd; }
        // The inode number the listing gave, without a stat.
        ino64_t ino() const { return m_ino; }
        bool isDir() const { return type() == DT_DIR; }
        bool isFile() const { return type() == DT_REG; }
        bool isSymlink() const { return type() == DT_LNK; }
        bool isHidden() const { return m_path->at(m_nameOffset) == '.'; }

        unsigned char type() const
        {
            if (m_type == DT_UNKNOWN) {
                if (const struct stat* st = stat())
                    m_type = IFTODT(st->st_mode);
            }
            return m_type;
        }

        // The item's own metadata (links not followed); nullptr when it cannot be read.
        const struct stat* stat() const
        {
            if (!m_statDone) {
                m_statDone = true;
                m_statOk = fstatat(m_parentFd, m_path->data() + m_nameOffset, &m_stat, AT_SYMLINK_NOFOLLOW) == 0;
            }
            return m_statOk ? &m_stat : nullptr;
        }

    private:
        friend class DirWalker;
        const std::string* m_path = nullptr;
        size_t m_nameOffset = 0;
        int m_parentFd = -1;
        int m_depth = 0;
        ino64_t m_ino = 0;
        mutable unsigned char m_type = DT_UNKNOWN;
        mutable bool m_statDone = false;
        mutable bool m_statOk = false;
        mutable struct stat m_stat {
        };
    };

    // A good size for the buffer list() reads a folder's entries into.
    static constexpr size_t listBufferSize = 32 * 1024;

    // Calls fn(name, type) for every entry of an open folder but "." and "..", with
    // the type the folder reports (DT_UNKNOWN where the file system does not say),
    // reading as many entries at a time as fit in `buffer`.
    template <typename F>
    static void list(int fd, std::vector<char>& buffer, F&& fn)
    {
        for (;;) {
            const long n = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
            if (n <= 0)
                return;
            for (long off = 0; off < n;) {
                const auto* d = reinterpret_cast<const Dirent*>(buffer.data() + off);
                off += d->d_reclen;
                if (!isDotOrDotDot(d->d_name))
                    fn(d->d_name, d->d_type);
            }
        }
    }

    // The entries of one folder as read, before any of them is offered: a caller
    // that decides by what a folder holds (a marker file) needs no probe per name.
    class Listing {
    public:
        // The folder's own path, and the depth of its entries (1 for the root's).
        std::string_view path() const { return m_path; }
        int depth() const { return m_depth; }
        int fd() const { return m_fd; }

        // Calls fn(name, d_type) for each entry ("." and ".." left out).
        template <typename F>
        void forEach(F&& fn) const
        {
            for (size_t off = 0; off < m_used;) {
                const auto* d = reinterpret_cast<const Dirent*>(m_buf + off);
                off += d->d_reclen;
                if (!isDotOrDotDot(d->d_name))
                    fn(std::string_view(d->d_name), d->d_type);
            }
        }

    private:
        friend class DirWalker;
        std::string_view m_path;
        const char* m_buf = nullptr;
        size_t m_used = 0;
        int m_fd = -1;
        int m_depth = 0;
    };

    // The most descriptors a walk holds at once.
    static constexpr int maxOpenFolders = 32;

    // What a walk saw of the tree.
    struct Outcome {
        bool rootRead = false; // the root opened as a folder
        long unreadable = 0;   // folders below it that could not be opened or read
        // The whole tree was read (what the caller skipped or cut by depth aside).
        bool complete() const { return rootRead && unreadable == 0; }
    };

    // Calls fn(Entry&) for every item below root (not for root itself), depth first.
    // Returning SkipChildren from a directory's entry keeps the walk out of it.
    // maxDepth limits how deep the walk goes (1 = the root's children only).
    template <typename F>
    static Outcome walk(const QString& root, F&& fn, int maxDepth = 1 << 20, RootLink link = RootLink::refuse)
    {
        return walk(PathBytes::encode(root).toStdString(), std::forward<F>(fn), maxDepth, link);
    }

    // The same for a root given as the file system's bytes.
    template <typename F>
    static Outcome walk(std::string root, F&& fn, int maxDepth = 1 << 20, RootLink link = RootLink::refuse)
    {
        return walkListed(
            std::move(root), [](const Listing&) { return true; }, fn, maxDepth, link);
    }

    // Opens a root folder for reading; -1 when it cannot be opened as a folder.
    static int openRoot(const char* path, RootLink link)
    {
        return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == RootLink::follow ? 0 : O_NOFOLLOW));
    }

    // The same, and each folder's listing (the root's too) is shown to enter() first;
    // when it returns false, none of the folder's entries is offered.
    template <typename E, typename F>
    static Outcome walkListed(std::string root, E&& enter, F&& fn, int maxDepth = 1 << 20,
                              RootLink link = RootLink::refuse)
    {
        DirWalker w;
        w.m_path = std::move(root);
        while (w.m_path.size() > 1 && w.m_path.back() == '/')
            w.m_path.pop_back();
        const int fd = openRoot(w.m_path.c_str(), link);
        if (fd < 0)
            return w.m_outcome;
        w.m_outcome.rootRead = true;
        w.m_maxDepth = maxDepth;
        w.run(fd, enter, fn);
        return w.m_outcome;
    }

private:
    // An entry as getdents64 returns it.
    struct Dirent {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };

    static bool isDotOrDotDot(const char* name)
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    // A folder being walked: its listing, how far its entries were offered, and its
    // descriptor while the walk holds one (-1 once given up).
    struct Frame {
        std::vector<char> listing;
        size_t used = 0;
        size_t next = 0;
        size_t base = 0; // the length of m_path up to the folder itself
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        bool entered = false;
    };

    std::string m_path;
    std::vector<Frame> m_frames;            // the root first, the folder being listed last
    std::vector<std::vector<char>> m_spare; // listings of finished folders, for reuse
    std::vector<char> m_read;               // what getdents64 reads into
    size_t m_lowestOpen = 0;                // frames below this one hold no descriptor
    int m_open = 0;
    int m_maxDepth = 0;
    Outcome m_outcome;

    // Reads all entries of fd into m_read; the byte count, or -1 when the folder
    // could not be read.
    long readAll(int fd)
    {
        if (m_read.size() < listBufferSize)
            m_read.resize(listBufferSize);
        size_t used = 0;
        for (;;) {
            if (m_read.size() - used < 4096)
                m_read.resize(m_read.size() * 2);
            const long n = syscall(SYS_getdents64, fd, m_read.data() + used, m_read.size() - used);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            used += size_t(n);
        }
        return long(used);
    }

    // A folder just opened below `parentDevice` that the walk must not enter.
    static bool isForeignPseudo(int fd, dev_t parentDevice, const struct stat& st)
    {
        return st.st_dev != parentDevice && isPseudoFileSystem(fd);
    }

    // Makes `fd` (already open, its stat in `st`) the folder walked next.
    template <typename E>
    void push(int fd, const struct stat& st, E& enter)
    {
        Frame frame;
        if (!m_spare.empty()) {
            frame.listing = std::move(m_spare.back());
            m_spare.pop_back();
        }
        const long used = readAll(fd);
        if (used < 0) {
            ++m_outcome.unreadable;
            close(fd);
            return;
        }
        // Kept at its own size: a deep tree holds a listing per level.
        frame.listing.assign(m_read.data(), m_read.data() + used);
        frame.used = size_t(used);
        frame.base = m_path.size();
        frame.fd = fd;
        frame.device = st.st_dev;
        frame.inode = st.st_ino;
        ++m_open;
        Listing listing;
        listing.m_path = m_path;
        listing.m_buf = frame.listing.data();
        listing.m_used = frame.used;
        listing.m_fd = fd;
        listing.m_depth = int(m_frames.size()) + 1;
        frame.entered = enter(std::as_const(listing));
        m_frames.push_back(std::move(frame));
        // The descriptor farthest up is given up first: the walk needs it last.
        while (m_open > maxOpenFolders && m_lowestOpen + 1 < m_frames.size()) {
            Frame& far = m_frames[m_lowestOpen++];
            if (far.fd >= 0) {
                close(far.fd);
                far.fd = -1;
                --m_open;
            }
        }
    }

    // Leaves the last folder, opening the one above again when its descriptor was
    // given up. When that fails (the folder was moved or removed meanwhile), what is
    // left of it and of the folders above it that have no descriptor cannot be read.
    void pop()
    {
        Frame done = std::move(m_frames.back());
        m_frames.pop_back();
        if (!m_frames.empty() && m_frames.back().fd < 0) {
            Frame& up = m_frames.back();
            up.fd = done.fd >= 0 ? openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
            struct stat st {};
            if (up.fd >= 0 && (fstat(up.fd, &st) != 0 || st.st_dev != up.device || st.st_ino != up.inode)) {
                close(up.fd);
                up.fd = -1;
            }
            if (up.fd >= 0) {
                ++m_open;
                m_lowestOpen = m_frames.size() - 1;
            } else if (up.next < up.used) {
                ++m_outcome.unreadable;
                up.next = up.used;
            }
        }
        if (done.fd >= 0) {
            close(done.fd);
            --m_open;
        }
        m_lowestOpen = std::min(m_lowestOpen, m_frames.empty() ? 0 : m_frames.size() - 1);
        m_path.resize(m_frames.empty() ? m_path.size() : m_frames.back().base);
        m_spare.push_back(std::move(done.listing));
    }

    template <typename E, typename F>
    void run(int rootFd, E& enter, F& fn)
    {
        struct stat st {};
        if (fstat(rootFd, &st) != 0)
            st.st_dev = dev_t(-1);
        push(rootFd, st, enter);
        bool stop = false;
        while (!m_frames.empty() && !stop) {
            Frame& top = m_frames.back();
            if (!top.entered || top.fd < 0 || top.next >= top.used) {
                pop();
                continue;
            }
            const auto* d = reinterpret_cast<const Dirent*>(top.listing.data() + top.next);
            top.next += d->d_reclen;
            const char* name = d->d_name;
            if (isDotOrDotDot(name))
                continue;
            const int depth = int(m_frames.size());
            m_path.resize(top.base);
            if (m_path.empty() || m_path.back() != '/')
                m_path.push_back('/');
            const size_t nameOffset = m_path.size();
            m_path.append(name);

            Entry e;
            e.m_path = &m_path;
            e.m_nameOffset = nameOffset;
            e.m_parentFd = top.fd;
            e.m_depth = depth;
            e.m_ino = d->d_ino;
            e.m_type = d->d_type;
            const Action a = fn(e);
            if (a == Action::Stop) {
                stop = true;
                break;
            }
            if (a == Action::SkipChildren || depth >= m_maxDepth || e.type() != DT_DIR)
                continue;
            const int child = openat(top.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                // Gone or replaced since the listing is no part of the tree now;
                // anything else (no rights, no descriptor left) hides a part of it.
                if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
                    ++m_outcome.unreadable;
                continue;
            }
            struct stat childStat {};
            if (fstat(child, &childStat) != 0) {
                ++m_outcome.unreadable;
                close(child);
                continue;
            }
            if (isForeignPseudo(child, top.device, childStat)) {
                close(child);
                continue;
            }
            m_path.resize(nameOffset + std::strlen(name));
            push(child, childStat, enter);
        }
        for (Frame& frame : m_frames) {
            if (frame.fd >= 0)
                close(frame.fd);
        }
        m_frames.clear();
    }
};
