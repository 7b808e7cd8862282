#include "DuplicateScanner.h"

#include "ByteCount.h"
#include "CleanGroups.h"
#include "DirWalker.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "FileInfo.h"
#include "InvalidScanner.h"
#include "Localization.h"
#include "ParallelWalk.h"
#include "PathBytes.h"
#include "Workers.h"

#include <QDir>
#include <QHash>
#include <QThread>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <span>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace DuplicateScanner {

namespace {

using Reporter = std::function<void(const QString&)>;
using Digest = std::array<unsigned char, 32>;

// Reads go in chunks of this size: large enough that a read costs little beside
// the hashing, small enough that every hashing thread's two buffers, once full,
// add up to less than the file list of a large scan.
constexpr size_t chunkBytes = 256 << 10;
// Files of equal size are first told apart by a quick hash of this many leading bytes.
constexpr qint64 startBytes = 4096;

std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
}

// A fast hash that sorts files into sets that may be equal. It decides nothing:
// the files of a set are compared byte for byte (or by a cryptographic digest)
// afterwards, so a collision costs one comparison, never a wrong group.
std::uint64_t quickHash(const unsigned char* data, size_t n)
{
    std::uint64_t a = 0x9E3779B97F4A7C15ull ^ n;
    std::uint64_t b = 0xC2B2AE3D27D4EB4Full;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, data + i, 8);
        std::memcpy(&y, data + i + 8, 8);
        a = mix(a ^ x);
        b = mix(b ^ y);
    }
    if (i + 8 <= n) {
        std::uint64_t x;
        std::memcpy(&x, data + i, 8);
        a = mix(a ^ x);
        i += 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, n - i);
    return mix(a ^ mix(b ^ tail) ^ (b << 29));
}

struct DigestHash {
    size_t operator()(const Digest& d) const noexcept
    {
        size_t h;
        std::memcpy(&h, d.data(), sizeof h);
        return h;
    }
};

// OpenSSL frees its state at exit unless told not to, and that cleanup assumes every
// thread that used it has ended. Pool threads that hashed may still be ending as the
// program exits, each freeing its own share of that state: the two freed the same
// memory now and then. The state is left to the system to reclaim instead. Asked
// before the library's first use, which decides.
bool openSslWithoutExitCleanup()
{
    static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    return ready;
}

const EVP_MD* sha256Method()
{
    static EVP_MD* md = openSslWithoutExitCleanup() ? EVP_MD_fetch(nullptr, "SHA256", nullptr) : nullptr;
    return md;
}

// The digest that decides which files are equal: a cryptographic one, since no
// byte comparison follows, and the fastest of those OpenSSL offers where the
// processor has no SHA instructions. Its first 32 bytes are kept.
const EVP_MD* groupingMethod()
{
    static EVP_MD* md = openSslWithoutExitCleanup() ? EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr) : nullptr;
    return md ? md : sha256Method();
}

// Read buffers outlive the threads that use them: a fresh buffer costs a page
// fault per 4 KiB on first use, which on a busy or virtual machine is more than the
// hashing of a small file. Each is taken by one thread at a time and given back.
// Their pages are made only as reads reach them, so scanning small files keeps no
// megabytes of untouched buffer in memory.
class BufferPool {
public:
    static unsigned char* take()
    {
        {
            std::lock_guard lock(mutex());
            if (!free().empty()) {
                unsigned char* b = free().back();
                free().pop_back();
                return b;
            }
        }
        void* p = mmap(nullptr, chunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    static void give(unsigned char* b)
    {
        if (!b)
            return;
        std::lock_guard lock(mutex());
        free().push_back(b);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<unsigned char*>& free()
    {
        static std::vector<unsigned char*> list;
        return list;
    }
};

// One hashing thread's tools: reused digest contexts and a pooled read buffer.
struct Hasher {
    const EVP_MD* method = groupingMethod();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_MD_CTX* head = EVP_MD_CTX_new();
    unsigned char* buffer = BufferPool::take();
    unsigned char* other = BufferPool::take();
    Hasher() = default;
    explicit Hasher(const EVP_MD* md)
        : method(md)
    {
    }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    ~Hasher()
    {
        EVP_MD_CTX_free(ctx);
        EVP_MD_CTX_free(head);
        BufferPool::give(buffer);
        BufferPool::give(other);
    }

    // The quick hash of the file's first `limit` bytes; false unless it had
    // exactly `expected` of them and they read without error.
    bool quickStart(const char* path, qint64 limit, qint64 expected, std::uint64_t& out)
    {
        if (!buffer || limit > qint64(chunkBytes))
            return false;
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        qint64 n = 0;
        while (n < limit) {
            const ssize_t got = pread(fd, buffer + n, size_t(limit - n), n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                n = got < 0 ? -1 : n;
                break;
            }
            n += got;
        }
        close(fd);
        if (n != expected)
            return false;
        out = quickHash(buffer, size_t(n));
        return true;
    }

    // True when every file reads without error to its end at exactly `size` bytes,
    // all equal to the first. The first file is opened once, and read once when it
    // fits in one chunk. Stops at the first difference.
    bool allSame(const std::vector<std::string>& paths, qint64 size)
    {
        if (!buffer || !other || paths.empty())
            return false;
        const int first = open(paths[0].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (first < 0)
            return false;
        qint64 heldAt = -1; // where the first file's chunk in `buffer` starts
        qint64 held = 0;    // its length, or -1 for a read error
        bool same = paths.size() >= 2;
        for (size_t i = 1; same && i < paths.size(); ++i) {
            const int fd = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            same = fd >= 0;
            for (qint64 done = 0; same;) {
                if (heldAt != done) {
                    held = readFull(first, buffer, done);
                    heldAt = done;
                }
                same = held >= 0 && readFull(fd, other, done) == held && std::memcmp(buffer, other, size_t(held)) == 0;
                done += held;
                // A chunk read short only at the end: both files end here.
                if (same && held < qint64(chunkBytes)) {
                    same = done == size;
                    break;
                }
            }
            if (fd >= 0)
                close(fd);
        }
        close(first);
        return same;
    }

    // The digest of the file's first `limit` bytes (all of it for a negative limit).
    // False when the file cannot be read, and when `expected` is given and the read
    // ended elsewhere: a digest of part of what was listed must match nothing.
    bool digest(const char* path, qint64 limit, Digest& out, qint64 expected = -1)
    {
        const int fd = start(path, limit < 0 || limit > headBytes);
        if (fd < 0)
            return false;
        const qint64 read = feed(fd, 0, limit);
        close(fd);
        finish(ctx, out);
        return read >= 0 && (expected < 0 || read == expected);
    }

    // The digest of the whole file, and on the way the digest of its first
    // `headLimit` bytes (`headRead` tells whether the file had them); false unless it
    // reads without error to its end at exactly `size` bytes.
    bool digestWithHead(const char* path, qint64 headLimit, qint64 size, Digest& headOut, bool& headRead, Digest& out)
    {
        headRead = false;
        const int fd = start(path, true);
        if (fd < 0)
            return false;
        qint64 read = feed(fd, 0, headLimit);
        if (read == headLimit) {
            EVP_MD_CTX_copy_ex(head, ctx);
            finish(head, headOut);
            headRead = true;
            read = feed(fd, read, -1);
        }
        close(fd);
        finish(ctx, out);
        return read == size;
    }

private:
    // Fills `into` from `offset` as far as the file goes (a chunk at most); the
    // byte count (less than a chunk only where the file ends), -1 on a read error.
    static qint64 readFull(int fd, unsigned char* into, qint64 offset)
    {
        size_t got = 0;
        while (got < chunkBytes) {
            const ssize_t n = pread(fd, into + got, chunkBytes - got, offset + qint64(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += size_t(n);
        }
        return qint64(got);
    }

    // Opens the file and starts a digest. Only a file read past its head is worth
    // the advice to read ahead (on a cold cache it doubles the read size).
    int start(const char* path, bool large)
    {
        if (!buffer || !ctx || !head)
            return -1;
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return -1;
        if (large)
            posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        EVP_DigestInit_ex(ctx, method, nullptr);
        return fd;
    }

    static void finish(EVP_MD_CTX* c, Digest& out)
    {
        unsigned char full[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(c, full, &len);
        out.fill(0);
        std::memcpy(out.data(), full, std::min<size_t>(len, out.size()));
    }

    // Feeds the file from `offset` on until `limit` bytes in all were read (a
    // negative limit reads to the end) or the file ends. Returns the position
    // reached, or -1 on a read error.
    qint64 feed(int fd, qint64 offset, qint64 limit)
    {
        qint64 done = offset;
        for (;;) {
            size_t want = chunkBytes;
            if (limit >= 0) {
                const qint64 left = limit - done;
                if (left <= 0)
                    return done;
                want = size_t(std::min<qint64>(left, qint64(chunkBytes)));
            }
            const ssize_t n = pread(fd, buffer, want, done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                return done;
            EVP_DigestUpdate(ctx, buffer, size_t(n));
            done += n;
        }
    }
};

// A sequence that grows in fixed blocks: a million records never need one large
// block, nor a copy of all of them (and twice the memory) when it grows. A block's
// memory is left as the system gives it until records are written there, so the
// block each walk thread starts costs only the pages its records fill.
template <typename T>
class Blocks {
    static_assert(std::is_trivially_destructible_v<T>);

public:
    size_t size() const { return m_size; }
    T& operator[](size_t i) { return *std::launder(reinterpret_cast<T*>(slot(i))); }
    const T& operator[](size_t i) const { return *std::launder(reinterpret_cast<const T*>(slot(i))); }
    void push_back(const T& value)
    {
        if (m_size % perBlock == 0)
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(perBlock * sizeof(T)));
        new (slot(m_size++)) T(value);
    }

private:
    static constexpr size_t perBlock = 16384;
    std::byte* slot(size_t i) const { return m_blocks[i / perBlock].get() + (i % perBlock) * sizeof(T); }
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    size_t m_size = 0;
};

// File names, each stored once and ended by a NUL, in blocks that never move.
class NameArena {
public:
    std::uint64_t add(std::string_view name)
    {
        if (m_blocks.empty() || m_used + name.size() + 1 > blockBytes) {
            // Not cleared: only the pages names are written to are made.
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(std::max(blockBytes, name.size() + 1)));
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = 0;
        const std::uint64_t id = (std::uint64_t(m_blocks.size() - 1) << 32) | m_used;
        m_used += name.size() + 1;
        return id;
    }
    const char* at(std::uint64_t id) const { return m_blocks[id >> 32].get() + (id & 0xffffffffu); }

private:
    static constexpr size_t blockBytes = 1 << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
};

constexpr qint64 noBirth = std::numeric_limits<qint64>::min();

// What the walk keeps of one file: all that the later passes need, so none of
// them looks a file up by its path again.
struct FileRec {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 birthMs = noBirth; // milliseconds since the epoch, as FileInfo reads them
    std::uint64_t name = 0;   // in the name arena of the walk thread that found it
    uint32_t folder = 0;      // its folder's number
    uint32_t entry = 0;       // its place in its folder's listing
    uint32_t bucket = 0;      // its size, numbered in the order sizes were first met
};

// What one thread of the walk found: its files in the order it listed them, and
// their names.
struct Part {
    Blocks<FileRec> files;
    NameArena names;
};

// The walk's findings: the files in walk order, their folders' paths by number (each
// ending in "/"), and the number of files of each size.
struct Found {
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<std::uint64_t> order; // each file as its part << 32 | its place there
    std::vector<std::string> folders;
    std::vector<qint64> bucketSizes;
    std::vector<uint32_t> bucketCounts;

    size_t count() const { return order.size(); }
    const FileRec& file(uint32_t f) const { return parts[order[f] >> 32]->files[order[f] & 0xffffffffu]; }
    FileRec& file(uint32_t f) { return parts[order[f] >> 32]->files[order[f] & 0xffffffffu]; }
    const char* name(uint32_t f) const { return parts[order[f] >> 32]->names.at(file(f).name); }
    std::string path(uint32_t f) const { return folders[file(f).folder] + name(f); }
    QString qpath(uint32_t f) const { return PathBytes::decode(path(f)); }
    QString qname(uint32_t f) const { return PathBytes::decode(name(f)); }
};

// Runs work(i) for i in [0, n) on the calling thread and on helpers from the
// budget. Items are taken in order; the calling thread reports each one, in order,
// before it works on the next one it took, so progress texts keep coming from the
// scanning thread and name what is being hashed. Small batches run inline;
// helpers are not worth asking for.
void forEachParallel(size_t n, const std::function<void(size_t, Hasher&)>& work,
                     const std::function<void(size_t)>& announce)
{
    const size_t threads = std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), n / 4);
    const bool parallel = n >= 16 && threads >= 2;
    std::atomic<size_t> next{0};
    Workers::Team helpers(parallel ? int(threads) - 1 : 0, [&] {
        Hasher hasher;
        for (size_t i; (i = next.fetch_add(1)) < n;)
            work(i, hasher);
    });
    Hasher hasher;
    size_t announced = 0;
    for (size_t taken; (taken = next.fetch_add(1)) < n;) {
        while (announced <= taken)
            announce(announced++);
        work(taken, hasher);
    }
    while (announced < n)
        announce(announced++);
}

struct Group {
    qint64 size = 0;
    std::vector<uint32_t> files;
};

constexpr uint32_t noFolder = std::numeric_limits<uint32_t>::max();

// A folder waiting to be listed: its path (ending in "/"), its number, and where it
// lies in its parent's listing.
struct FolderTag {
    std::string path;
    uint32_t number = 0;
    uint32_t parent = noFolder; // none for a root
    uint32_t entry = 0;
};

// A folder as listed: where its files lie in the part of the thread that listed it.
struct Listed {
    FolderTag tag;
    uint32_t part = 0;
    uint32_t filesBegin = 0;
    uint32_t filesEnd = 0;
};

// What the threads of one walk share.
struct WalkState {
    WalkState(qint64 least, Found& into, const Reporter& reporter)
        : minSize(least)
        , found(into)
        , say(reporter)
    {
        for (const QString& marker : InvalidScanner::projectMarkers())
            markers.push_back(PathBytes::encode(marker).toStdString());
    }

    const qint64 minSize;
    const QStringList known = ExternalAppData::knownDirs();
    std::vector<std::string> markers;
    Found& found;
    std::mutex mutex; // guards found.parts and listed
    std::vector<Listed> listed;
    std::atomic<uint32_t> folders{0};
    std::atomic<size_t> files{0};

    // Progress comes from the calling thread only, one text per file taken, as the
    // calling thread gets to it.
    void catchUp()
    {
        if (!say)
            return;
        for (const size_t now = files.load(); said < now;) {
            ++said;
            say(Localization::fill(said == 1 ? scannedOne : scannedMany, {QString::number(said)}));
        }
    }
    const std::thread::id caller = std::this_thread::get_id();

private:
    const Reporter& say;
    // Looked up once: the text is said for every file. The interface languages tell
    // one thing from many only.
    const QString scannedOne = Localization::lookup(QStringLiteral("已扫描 {0} 个文件…"), 1);
    const QString scannedMany = Localization::lookup(QStringLiteral("已扫描 {0} 个文件…"), 2);
    size_t said = 0;
};

// One walk thread: lists the folders it takes, keeps what it finds in a part of its
// own, and hands the folders it listed over as it leaves.
class Lister {
public:
    explicit Lister(WalkState& state)
        : m_state(state)
        , m_reports(std::this_thread::get_id() == state.caller)
    {
        std::lock_guard lock(state.mutex);
        m_partNumber = uint32_t(state.found.parts.size());
        state.found.parts.push_back(std::make_unique<Part>());
        m_part = state.found.parts.back().get();
    }
    Lister(const Lister&) = delete;
    Lister& operator=(const Lister&) = delete;
    ~Lister()
    {
        std::lock_guard lock(m_state.mutex);
        std::move(m_listed.begin(), m_listed.end(), std::back_inserter(m_state.listed));
    }

    // Every regular file of at least the least size in the folder, outside hidden
    // items; its sub-folders but packages, skipped names and known application data.
    // A folder below a root that holds a project marker is left whole.
    void list(int fd, const FolderTag& tag, ParallelWalk::Below<FolderTag>& below)
    {
        m_names.clear();
        m_entries.clear();
        DirWalker::list(fd, m_buffer, [&](const char* name, unsigned char type) {
            m_entries.push_back({uint32_t(m_names.size()), type});
            m_names.append(name);
            m_names.push_back(0);
        });
        if (tag.parent != noFolder && holdsMarker(fd))
            return;
        Listed listed{tag, m_partNumber, uint32_t(m_part->files.size()), 0};
        for (uint32_t i = 0; i < m_entries.size(); ++i) {
            const char* name = &m_names[m_entries[i].first];
            if (name[0] == '.')
                continue;
            unsigned char type = m_entries[i].second;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    type = IFTODT(st.st_mode);
            }
            if (type == DT_DIR) {
                std::string path = tag.path + name;
                const QString qpath = PathBytes::decode(path);
                if (FileInfo::hasPackageExtension(qpath) || ExternalAppData::shouldSkip(qpath, m_state.known))
                    continue;
                path.push_back('/');
                below.add(name, {std::move(path), m_state.folders++, tag.number, i});
            } else if (type == DT_REG) {
                addFile(fd, name, tag.number, i);
            }
        }
        listed.filesEnd = uint32_t(m_part->files.size());
        m_listed.push_back(std::move(listed));
        if (m_reports)
            m_state.catchUp();
    }

private:
    // True when the listed folder holds one of the project markers (links followed,
    // so a link to nothing counts as nothing).
    bool holdsMarker(int fd) const
    {
        for (const auto& [at, type] : m_entries) {
            const char* name = &m_names[at];
            if (std::find(m_state.markers.begin(), m_state.markers.end(), name) == m_state.markers.end())
                continue;
            struct stat st {};
            if ((type != DT_LNK && type != DT_UNKNOWN) || fstatat(fd, name, &st, 0) == 0)
                return true;
        }
        return false;
    }

    void addFile(int fd, const char* name, uint32_t folder, uint32_t entry)
    {
        // One call for all that later passes need: size, identity, birth time.
        struct statx sx {};
        if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_INO | STATX_BTIME,
                  &sx)
                != 0
            || !S_ISREG(sx.stx_mode) || qint64(sx.stx_size) < m_state.minSize)
            return;
        FileRec rec;
        rec.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        rec.inode = sx.stx_ino;
        rec.size = qint64(sx.stx_size);
        if (sx.stx_mask & STATX_BTIME)
            rec.birthMs = qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000;
        rec.name = m_part->names.add(name);
        rec.folder = folder;
        rec.entry = entry;
        m_part->files.push_back(rec);
        ++m_state.files;
        if (m_reports)
            m_state.catchUp();
    }

    WalkState& m_state;
    const bool m_reports;
    Part* m_part = nullptr;
    uint32_t m_partNumber = 0;
    std::vector<char> m_buffer = std::vector<char>(DirWalker::listBufferSize);
    std::string m_names;                                       // the folder's entry names
    std::vector<std::pair<uint32_t, unsigned char>> m_entries; // each name's start, its type
    std::vector<Listed> m_listed;
};

// Puts the files of one walked root into walk order, the order of a depth-first
// walk: in each folder its entries in listing order, a sub-folder's files where the
// sub-folder is listed.
void putInWalkOrder(std::vector<Listed>& listed, uint32_t firstFolder, uint32_t endFolder, Found& found)
{
    if (listed.empty())
        return;
    // Each folder's sub-folders by their place in its listing.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.tag.parent, a.tag.entry) < std::tie(b.tag.parent, b.tag.entry);
    });
    // Where each folder's sub-folders start in `listed`, by folder number.
    const size_t count = endFolder - firstFolder;
    std::vector<uint32_t> childrenFrom(count + 1, 0);
    for (const Listed& l : listed)
        if (l.tag.parent != noFolder)
            ++childrenFrom[l.tag.parent - firstFolder + 1];
    for (size_t f = 0; f < count; ++f)
        childrenFrom[f + 1] += childrenFrom[f];
    // The root sorts last (it has no parent); the others lie grouped by parent in
    // the order of the counts just summed.
    struct Frame {
        uint32_t folder; // place in `listed`
        uint32_t file;
        uint32_t child;
    };
    const auto enter = [&](uint32_t folder) {
        return Frame{folder, listed[folder].filesBegin, childrenFrom[listed[folder].tag.number - firstFolder]};
    };
    std::vector<Frame> stack{enter(uint32_t(listed.size() - 1))};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Listed& folder = listed[top.folder];
        const Part& part = *found.parts[folder.part];
        const uint32_t childrenEnd = childrenFrom[folder.tag.number - firstFolder + 1];
        const uint32_t fileEntry = top.file < folder.filesEnd ? part.files[top.file].entry : noFolder;
        const uint32_t childEntry = top.child < childrenEnd ? listed[top.child].tag.entry : noFolder;
        if (fileEntry == noFolder && childEntry == noFolder) {
            stack.pop_back();
        } else if (fileEntry < childEntry) {
            found.order.push_back(std::uint64_t(folder.part) << 32 | top.file++);
        } else {
            stack.push_back(enter(top.child++));
        }
    }
    if (found.folders.size() < endFolder)
        found.folders.resize(endFolder);
    for (Listed& l : listed)
        found.folders[l.tag.number] = std::move(l.tag.path);
}

// Stage 1: every regular file of at least minSize below the roots, outside hidden
// items, packages, skipped names, known application data and projects below a root.
// Each root's folders are listed in parallel; the files come out in the order of a
// depth-first walk all the same, roots in their order.
void walk(const QStringList& roots, qint64 minSize, const Reporter& say, Found& found)
{
    WalkState state(minSize, found, say);
    for (const QString& rawRoot : roots) {
        std::string root = PathBytes::encode(QDir::cleanPath(rawRoot)).toStdString();
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        // A chosen root that is a link to a folder is followed; links below it are not.
        const int fd = DirWalker::openRoot(root.c_str(), DirWalker::RootLink::follow);
        if (fd < 0)
            continue;
        struct stat st {};
        if (root.back() != '/')
            root.push_back('/');
        const uint32_t first = state.folders++;
        ParallelWalk::run(fd, fstat(fd, &st) == 0 ? st.st_dev : dev_t(-1), FolderTag{std::move(root), first},
                          [&state] { return Lister(state); });
        putInWalkOrder(state.listed, first, state.folders, found);
        state.listed.clear();
        state.catchUp();
    }
    // Sizes numbered in the order they are first met.
    std::unordered_map<qint64, uint32_t> bucketOf;
    for (size_t f = 0; f < found.count(); ++f) {
        FileRec& rec = found.file(uint32_t(f));
        auto [it, fresh] = bucketOf.try_emplace(rec.size, uint32_t(found.bucketSizes.size()));
        if (fresh) {
            found.bucketSizes.push_back(rec.size);
            found.bucketCounts.push_back(0);
        }
        rec.bucket = it->second;
        ++found.bucketCounts[it->second];
    }
}

// Files of one size, as a range of the candidate list.
struct Run {
    qint64 size = 0;
    size_t begin = 0;
    size_t end = 0;
};

// The files that share their size with another file: sizes in the order they were
// first met, files of a size in walk order. A file met again (another hard link,
// overlapping roots) keeps only its first path.
std::vector<uint32_t> candidates(const Found& found, std::vector<Run>& runs)
{
    const size_t buckets = found.bucketSizes.size();
    std::vector<size_t> start(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b)
        start[b + 1] = start[b] + (found.bucketCounts[b] >= 2 ? found.bucketCounts[b] : 0);
    std::vector<uint32_t> list(start[buckets]);
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t f = 0; f < found.count(); ++f) {
        const uint32_t b = found.file(uint32_t(f)).bucket;
        if (found.bucketCounts[b] >= 2)
            list[fill[b]++] = uint32_t(f);
    }
    size_t out = 0;
    std::vector<std::pair<FileIdentity, uint32_t>> ids;
    const auto identity = [&](uint32_t f) { return FileIdentity{found.file(f).device, found.file(f).inode}; };
    for (size_t b = 0; b < buckets; ++b) {
        const size_t begin = out;
        ids.clear();
        for (size_t i = start[b]; i < start[b + 1]; ++i)
            ids.push_back({identity(list[i]), list[i]});
        std::sort(ids.begin(), ids.end(), [](const auto& x, const auto& y) {
            return std::tie(x.first.device, x.first.inode, x.second)
                < std::tie(y.first.device, y.first.inode, y.second);
        });
        for (size_t i = start[b]; i < start[b + 1]; ++i) {
            const uint32_t f = list[i];
            const auto first =
                std::lower_bound(ids.begin(), ids.end(), identity(f), [](const auto& x, const FileIdentity& id) {
                    return std::tie(x.first.device, x.first.inode) < std::tie(id.device, id.inode);
                });
            if (first->second == f)
                list[out++] = f;
        }
        if (out - begin >= 2)
            runs.push_back({found.bucketSizes[b], begin, out});
        else
            out = begin;
    }
    list.resize(out);
    list.shrink_to_fit();
    return list;
}

// Splits positions into lists of equal key (positions without one are left out),
// in the order of each list's first member; lists of one are dropped.
template <typename K, typename Hash = std::hash<K>, typename Positions, typename KeyOf>
std::vector<std::vector<uint32_t>> splitBy(const Positions& positions, KeyOf keyOf)
{
    std::vector<std::vector<uint32_t>> lists;
    std::unordered_map<K, size_t, Hash> index;
    for (uint32_t p : positions) {
        const std::optional<K> key = keyOf(p);
        if (!key)
            continue;
        auto [it, fresh] = index.try_emplace(*key, lists.size());
        if (fresh)
            lists.emplace_back();
        lists[it->second].push_back(p);
    }
    std::erase_if(lists, [](const std::vector<uint32_t>& l) { return l.size() < 2; });
    return lists;
}

constexpr uint32_t noClass = std::numeric_limits<uint32_t>::max();

// Files of one size whose starts matched, as a range of the set member list.
struct Set {
    size_t begin = 0;
    size_t end = 0;
};

} // namespace

std::optional<QByteArray> sha256(const QString& path, std::optional<qint64> limit)
{
    Digest d;
    Hasher hasher(sha256Method());
    if (!hasher.digest(PathBytes::encode(path).constData(), limit.value_or(-1), d))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

namespace {

// Stages 2 and 3: the groups of files with equal content, each file named by its
// index in the walk's findings.
std::vector<Group> equalFiles(const Found& found, const Reporter& report)
{
    // Stage 2: a quick hash of the first few kilobytes of every file that shares
    // its size with another, which tells most files of equal size apart for little
    // reading; files up to the head size whose start matched another's are then
    // read whole.
    std::vector<Run> runs;
    const std::vector<uint32_t> shared = candidates(found, runs);
    std::vector<std::uint64_t> starts(shared.size());
    std::vector<char> startOk(shared.size(), 0);
    const QString compareText = Localization::lookup(QStringLiteral("正在比对内容 {0}/{1}：{2}"));
    forEachParallel(
        shared.size(),
        [&](size_t i, Hasher& hasher) {
            const qint64 size = found.file(shared[i]).size;
            startOk[i] =
                hasher.quickStart(found.path(shared[i]).c_str(), startBytes, std::min(startBytes, size), starts[i]);
        },
        [&](size_t i) {
            if (report)
                report(Localization::fill(
                    compareText, {QString::number(i + 1), QString::number(shared.size()), found.qname(shared[i])}));
        });
    // Files whose starts matched, in sets of one size and start: those up to the
    // head size, then the larger ones.
    std::vector<uint32_t> members;
    std::vector<Set> smallSets;
    std::vector<Set> largeSets;
    for (const Run& r : runs) {
        std::vector<uint32_t> positions(r.end - r.begin);
        std::iota(positions.begin(), positions.end(), uint32_t(r.begin));
        for (const auto& list : splitBy<std::uint64_t>(
                 positions, [&](uint32_t p) { return startOk[p] ? std::optional(starts[p]) : std::nullopt; })) {
            (r.size <= headBytes ? smallSets : largeSets).push_back({members.size(), members.size() + list.size()});
            members.insert(members.end(), list.begin(), list.end());
        }
    }

    // Content classes: files of one class are equal throughout, and so are their
    // heads for one head class; a class is named by its first file's position. A set
    // whose files all equal its first is one class after a byte comparison; any
    // other set is split by digests.
    std::vector<uint32_t> contentClass(shared.size(), noClass);
    std::vector<uint32_t> headClass(shared.size(), noClass);
    const auto classify = [&](const Set& set, Hasher& hasher, bool large) {
        const uint32_t first = members[set.begin];
        const qint64 size = found.file(shared[first]).size;
        std::vector<std::string> paths;
        for (size_t m = set.begin; m < set.end; ++m)
            paths.push_back(found.path(shared[members[m]]));
        if (hasher.allSame(paths, size)) {
            for (size_t m = set.begin; m < set.end; ++m)
                contentClass[members[m]] = headClass[members[m]] = first;
            return;
        }
        const size_t count = set.end - set.begin;
        std::vector<Digest> fulls(count);
        std::vector<Digest> heads(count);
        std::vector<char> fullOk(count, 0);
        std::vector<char> headOk(count, 0);
        for (size_t i = 0; i < count; ++i) {
            const std::string path = found.path(shared[members[set.begin + i]]);
            bool headRead = false;
            fullOk[i] = large ? hasher.digestWithHead(path.c_str(), headBytes, size, heads[i], headRead, fulls[i])
                              : hasher.digest(path.c_str(), -1, fulls[i], size);
            headOk[i] = headRead;
        }
        const auto name = [&](std::vector<uint32_t>& cls, const std::vector<Digest>& digests,
                              const std::vector<char>& ok) {
            for (size_t i = 0; i < count; ++i) {
                if (!ok[i])
                    continue;
                size_t j = 0;
                while (!(ok[j] && digests[j] == digests[i]))
                    ++j;
                cls[members[set.begin + i]] = members[set.begin + j];
            }
        };
        name(contentClass, fulls, fullOk);
        name(headClass, heads, headOk);
    };
    forEachParallel(
        smallSets.size(), [&](size_t i, Hasher& hasher) { classify(smallSets[i], hasher, false); }, [](size_t) {});

    // Stage 3: the large files whose starts matched, read whole.
    const QString fullText = Localization::lookup(QStringLiteral("正在计算完整哈希：{0}"));
    forEachParallel(
        largeSets.size(), [&](size_t i, Hasher& hasher) { classify(largeSets[i], hasher, true); },
        [&](size_t i) {
            if (!report)
                return;
            for (size_t m = largeSets[i].begin; m < largeSets[i].end; ++m)
                report(Localization::fill(fullText, {found.qname(shared[members[m]])}));
        });

    // Groups of equal content, in the order of their first file within each size
    // (larger files split by their heads first, as a head comparison orders them);
    // the sizes up to the head size before the larger ones.
    std::vector<Group> groups;
    std::vector<Group> large;
    const auto classOf = [](const std::vector<uint32_t>& cls) {
        return [&cls](uint32_t p) { return cls[p] == noClass ? std::nullopt : std::optional(cls[p]); };
    };
    for (const Run& r : runs) {
        std::vector<uint32_t> positions(r.end - r.begin);
        std::iota(positions.begin(), positions.end(), uint32_t(r.begin));
        if (r.size <= headBytes) {
            for (auto& list : splitBy<uint32_t>(positions, classOf(contentClass)))
                groups.push_back({r.size, std::move(list)});
        } else {
            for (const auto& byHead : splitBy<uint32_t>(positions, classOf(headClass)))
                for (auto& list : splitBy<uint32_t>(byHead, classOf(contentClass)))
                    large.push_back({r.size, std::move(list)});
        }
    }
    std::move(large.begin(), large.end(), std::back_inserter(groups));
    for (Group& g : groups)
        for (uint32_t& f : g.files)
            f = shared[f];
    return groups;
}

const QString duplicateTitleKey = QStringLiteral("#{0}  {1} · {2} 份 · 可释放 {3}");

// Texts are made at their exact size: a million of them would otherwise carry the
// spare room of a growing string.
QString exact(QString text)
{
    text.squeeze();
    return text;
}

// The titles of groups: the number, the kept copy's name, the number of copies and
// what removing all but the kept one frees. The text is looked up once per form.
class DuplicateTitles {
public:
    QString make(const QString& number, const QString& kept, qsizetype copies, qint64 freed)
    {
        auto form = m_forms.find(copies);
        if (form == m_forms.end())
            form = m_forms.insert(copies, Localization::lookup(duplicateTitleKey, copies));
        return exact(Localization::fill(
            *form, {number, kept.mid(kept.lastIndexOf(u'/') + 1), QString::number(copies), ByteCount::file(freed)}));
    }

private:
    QHash<qsizetype, QString> m_forms;
};

QList<CleanItem> run(const QStringList& roots, qint64 minSize, const Reporter& report, const DateSource* creationDate)
{
    auto found = std::make_unique<Found>();
    walk(roots, minSize, report, *found);
    std::vector<Group> groups = equalFiles(*found, report);

    // Stage 4: largest reclaimable space first; in each group the earliest-created
    // copy (then the shorter path) is kept.
    const auto reclaimable = [](const Group& g) { return g.size * qint64(g.files.size() - 1); };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const Group& a, const Group& b) { return reclaimable(a) > reclaimable(b); });

    // The copies' paths and birth times are taken out of the walk's findings, which
    // then go before the item list is made, and the list of paths goes before the
    // texts are made: the large parts never exist together, which keeps the peak of
    // a large scan down.
    struct Copy {
        QString url;
        qint64 birthMs;
    };
    std::vector<Copy> copiesOf;
    qsizetype total = 0;
    for (const Group& g : groups)
        total += qsizetype(g.files.size());
    copiesOf.reserve(size_t(total));
    for (const Group& g : groups)
        for (uint32_t f : g.files)
            copiesOf.push_back({found->qpath(f), found->file(f).birthMs});
    found.reset();

    QList<CleanItem> items;
    items.reserve(total);
    for (Copy& copy : copiesOf) {
        CleanItem& item = items.emplace_back();
        item.url = std::move(copy.url);
        if (creationDate)
            item.date = *creationDate ? (*creationDate)(item.url) : std::nullopt;
        else if (copy.birthMs != noBirth)
            item.date = QDateTime::fromMSecsSinceEpoch(copy.birthMs, Qt::UTC);
    }
    std::vector<Copy>().swap(copiesOf);

    const QString keptMark = L("【保留·最早】");
    DuplicateTitles titles;
    int number = 0;
    auto next = items.begin();
    for (const Group& g : groups) {
        const std::span<CleanItem> copies(next, g.files.size());
        next += qsizetype(g.files.size());
        std::stable_sort(copies.begin(), copies.end(), [](const CleanItem& a, const CleanItem& b) {
            if (a.date.has_value() != b.date.has_value())
                return a.date.has_value();
            if (a.date && *a.date != *b.date)
                return *a.date < *b.date;
            return a.url.size() < b.url.size();
        });
        ++number;
        const qint64 freed = reclaimable(g);
        const QString& kept = copies.front().url;
        const QString title = titles.make(QString::number(number), kept, qsizetype(copies.size()), freed);
        for (size_t i = 0; i < copies.size(); ++i) {
            CleanItem& item = copies[i];
            item.title = item.url.mid(item.url.lastIndexOf(u'/') + 1);
            item.detail = i == 0 ? exact(keptMark + FS::tilde(item.url)) : FS::tilde(item.url);
            item.size = g.size;
            item.group = title;
            item.preselected = i != 0;
            item.risk = Risk::safe;
        }
    }
    return items;
}

} // namespace

void forEachConsidered(const QStringList& roots, qint64 minSize, const std::function<void(std::string_view path)>& fn)
{
    Found found;
    walk(roots, minSize, {}, found);
    for (size_t f = 0; f < found.count(); ++f)
        fn(found.path(uint32_t(f)));
}

void retitle(const QList<QList<CleanItem*>>& groups)
{
    DuplicateTitles titles;
    CleanGroups::retitle(
        groups, Localization::lookup(duplicateTitleKey, 2), L("【保留·最早】"),
        // The kept copy went to the Trash: the earliest copy left is kept, as a new
        // scan would choose, since the members stand in the scan's order.
        [](const QList<CleanItem*>& members) { return members.front(); },
        [&](const QString& number, const QList<CleanItem*>& members, const CleanItem& kept, qint64 freed) {
            return titles.make(number, kept.url, members.size(), freed);
        });
}

QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const Reporter& report)
{
    return run(roots, minSize, report, nullptr);
}

QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const Reporter& report, const DateSource& creationDate)
{
    return run(roots, minSize, report, &creationDate);
}

} // namespace DuplicateScanner
