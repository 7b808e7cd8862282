#include "DuplicateScanner.h"

#include "ByteCount.h"
#include "DirWalker.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "FileInfo.h"
#include "InvalidScanner.h"
#include "Localization.h"
#include "Workers.h"

#include <QDir>
#include <QThread>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace DuplicateScanner {

namespace {

using Reporter = std::function<void(const QString&)>;
using Digest = std::array<unsigned char, 32>;

constexpr size_t chunkBytes = 1 << 20;

struct DigestHash {
    size_t operator()(const Digest& d) const noexcept
    {
        size_t h;
        std::memcpy(&h, d.data(), sizeof h);
        return h;
    }
};

const EVP_MD* sha256Method()
{
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

// Read buffers outlive the threads that use them: a fresh 1 MiB buffer costs 256
// page faults on first use, which on a busy or virtual machine is more than the
// hashing of a small file. Each is taken by one thread at a time and given back.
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
        void* p = mmap(nullptr, chunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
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

// One hashing thread's tools: a reused digest context and a pooled read buffer.
struct Hasher {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char* buffer = BufferPool::take();
    Hasher() = default;
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    ~Hasher()
    {
        EVP_MD_CTX_free(ctx);
        BufferPool::give(buffer);
    }

    // Feeds the file from `offset` into `into` until `limit` bytes in all were read
    // (a negative limit reads to the end) or the file ends. Returns the position
    // reached, or -1 on a read error.
    qint64 feed(int fd, EVP_MD_CTX* into, qint64 offset, qint64 limit)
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
            EVP_DigestUpdate(into, buffer, size_t(n));
            done += n;
        }
    }

    // The digest of the file's first `limit` bytes (all of it for a negative limit).
    // When `resume` is given, it receives the state after the first `limit` bytes so
    // a later whole-file digest can go on from there instead of reading them again.
    // False when the file cannot be read, and when `expected` is given and the read
    // ended elsewhere: a digest of part of what was listed must match nothing.
    bool digest(const char* path, qint64 limit, Digest& out, EVP_MD_CTX* resume = nullptr, qint64 expected = -1)
    {
        if (!buffer || !ctx)
            return false;
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        EVP_DigestInit_ex(ctx, sha256Method(), nullptr);
        const qint64 read = feed(fd, ctx, 0, limit);
        if (resume)
            EVP_MD_CTX_copy_ex(resume, ctx);
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, out.data(), &len);
        close(fd);
        return read >= 0 && (expected < 0 || read == expected);
    }

    // Completes a digest started by digest(…, resume) from byte `offset` on; false
    // unless the file reads without error to its end at exactly `size` bytes.
    bool finish(const char* path, EVP_MD_CTX* resumed, qint64 offset, qint64 size, Digest& out)
    {
        if (!buffer)
            return false;
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        posix_fadvise(fd, offset, 0, POSIX_FADV_SEQUENTIAL);
        const qint64 read = feed(fd, resumed, offset, -1);
        unsigned int len = 0;
        EVP_DigestFinal_ex(resumed, out.data(), &len);
        close(fd);
        return read == size;
    }
};

struct FileRef {
    std::string path;
    qint64 size = 0;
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

QString nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return QString::fromLocal8Bit(path.data() + slash + 1, qsizetype(path.size() - slash - 1));
}

struct Group {
    qint64 size = 0;
    std::vector<uint32_t> files;
};

} // namespace

std::optional<QByteArray> sha256(const QString& path, std::optional<qint64> limit)
{
    Digest d;
    Hasher hasher;
    if (!hasher.digest(path.toLocal8Bit().constData(), limit.value_or(-1), d))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
}

QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const Reporter& report)
{
    return scan(roots, minSize, report, [](const QString& path) { return FS::creationDate(path); });
}

QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const Reporter& report, const DateSource& creationDate)
{
    const auto say = [&report](const QString& text) {
        if (report)
            report(text);
    };

    // Stage 1: walk and bucket by exact size; each file identity counts once.
    std::vector<FileRef> files;
    std::unordered_map<qint64, std::vector<uint32_t>> buckets;
    std::vector<qint64> bucketOrder;
    SeenFiles seen;
    const QStringList known = ExternalAppData::knownDirs();
    const QString scannedText = Localization::lookup(QStringLiteral("已扫描 {0} 个文件…"));

    for (const QString& rawRoot : roots) {
        const QString root = QDir::cleanPath(rawRoot);
        DirWalker::walk(root, [&](const DirWalker::Entry& e) {
            if (e.isHidden())
                return DirWalker::Action::SkipChildren;
            const unsigned char type = e.type();
            if (type == DT_DIR) {
                const QString path = e.qpath();
                if (FileInfo::hasPackageExtension(path) || ExternalAppData::shouldSkip(path, known)
                    || InvalidScanner::isProject(path))
                    return DirWalker::Action::SkipChildren;
                return DirWalker::Action::Continue;
            }
            if (type != DT_REG)
                return DirWalker::Action::Continue;
            const struct stat* st = e.stat();
            if (!st || !S_ISREG(st->st_mode) || st->st_size < minSize || !seen.firstTime(*st))
                return DirWalker::Action::Continue;
            auto [it, fresh] = buckets.try_emplace(qint64(st->st_size));
            if (fresh)
                bucketOrder.push_back(qint64(st->st_size));
            it->second.push_back(uint32_t(files.size()));
            files.push_back({std::string(e.path()), qint64(st->st_size)});
            say(Localization::fill(scannedText, {QString::number(files.size())}));
            return DirWalker::Action::Continue;
        });
    }

    // Stage 2: head digests of every file that shares its size with another.
    std::vector<uint32_t> shared;
    std::vector<qint64> sharedSizes;
    for (qint64 size : bucketOrder) {
        const auto& list = buckets[size];
        if (list.size() < 2)
            continue;
        sharedSizes.push_back(size);
        shared.insert(shared.end(), list.begin(), list.end());
    }
    std::vector<Digest> heads(files.size());
    std::vector<char> headOk(files.size(), 0);
    // Files above the head size keep the digest state after their head, so their
    // whole-file digest reads only the rest.
    std::unordered_map<uint32_t, EVP_MD_CTX*> resume;
    for (uint32_t f : shared)
        if (files[f].size > headBytes)
            resume.emplace(f, EVP_MD_CTX_new());
    struct ContextsGuard {
        std::unordered_map<uint32_t, EVP_MD_CTX*>& map;
        ~ContextsGuard()
        {
            for (auto& [f, ctx] : map)
                EVP_MD_CTX_free(ctx);
        }
    } contextsGuard{resume};
    const QString compareText = Localization::lookup(QStringLiteral("正在比对内容 {0}/{1}：{2}"));
    forEachParallel(
        shared.size(),
        [&](size_t i, Hasher& hasher) {
            const uint32_t f = shared[i];
            const auto r = resume.find(f);
            headOk[f] = hasher.digest(files[f].path.c_str(), headBytes, heads[f],
                                      r == resume.end() ? nullptr : r->second, std::min(headBytes, files[f].size));
        },
        [&](size_t i) {
            say(Localization::fill(
                compareText, {QString::number(i + 1), QString::number(shared.size()), nameOf(files[shared[i]].path)}));
        });

    // Files whose heads matched: complete groups for small sizes, candidates for a
    // full digest above the head size.
    std::vector<Group> groups;
    std::vector<std::vector<uint32_t>> fullSets;
    std::vector<qint64> fullSetSizes;
    for (qint64 size : sharedSizes) {
        std::vector<std::pair<Digest, std::vector<uint32_t>>> byHead;
        std::unordered_map<Digest, size_t, DigestHash> index;
        for (uint32_t f : buckets[size]) {
            if (!headOk[f])
                continue;
            auto [it, fresh] = index.try_emplace(heads[f], byHead.size());
            if (fresh)
                byHead.push_back({heads[f], {}});
            byHead[it->second].second.push_back(f);
        }
        for (auto& [digest, list] : byHead) {
            if (list.size() < 2)
                continue;
            if (size <= headBytes) {
                groups.push_back({size, std::move(list)});
            } else {
                fullSets.push_back(std::move(list));
                fullSetSizes.push_back(size);
            }
        }
    }

    // Stage 3: whole-file digests for the large files whose heads matched.
    std::vector<uint32_t> fullJobs;
    for (const auto& set : fullSets)
        fullJobs.insert(fullJobs.end(), set.begin(), set.end());
    std::vector<Digest> fulls(files.size());
    std::vector<char> fullOk(files.size(), 0);
    const QString fullText = Localization::lookup(QStringLiteral("正在计算完整哈希：{0}"));
    forEachParallel(
        fullJobs.size(),
        [&](size_t i, Hasher& hasher) {
            const uint32_t f = fullJobs[i];
            fullOk[f] = hasher.finish(files[f].path.c_str(), resume.at(f), headBytes, files[f].size, fulls[f]);
        },
        [&](size_t i) { say(Localization::fill(fullText, {nameOf(files[fullJobs[i]].path)})); });
    for (size_t s = 0; s < fullSets.size(); ++s) {
        std::vector<std::pair<Digest, std::vector<uint32_t>>> byFull;
        std::unordered_map<Digest, size_t, DigestHash> index;
        for (uint32_t f : fullSets[s]) {
            if (!fullOk[f])
                continue;
            auto [it, fresh] = index.try_emplace(fulls[f], byFull.size());
            if (fresh)
                byFull.push_back({fulls[f], {}});
            byFull[it->second].second.push_back(f);
        }
        for (auto& [digest, list] : byFull)
            if (list.size() >= 2)
                groups.push_back({fullSetSizes[s], std::move(list)});
    }

    // Stage 4: largest reclaimable space first; in each group the earliest-created
    // copy (then the shorter path) is kept.
    const auto reclaimable = [](const Group& g) { return g.size * qint64(g.files.size() - 1); };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const Group& a, const Group& b) { return reclaimable(a) > reclaimable(b); });

    QList<CleanItem> items;
    int number = 0;
    for (const Group& g : groups) {
        struct Copy {
            QString path;
            std::optional<QDateTime> date;
        };
        std::vector<Copy> copies;
        for (uint32_t f : g.files) {
            const QString path = QString::fromLocal8Bit(files[f].path.data(), qsizetype(files[f].path.size()));
            copies.push_back({path, creationDate ? creationDate(path) : std::nullopt});
        }
        std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
            if (a.date.has_value() != b.date.has_value())
                return a.date.has_value();
            if (a.date && *a.date != *b.date)
                return *a.date < *b.date;
            return a.path.size() < b.path.size();
        });
        ++number;
        const qint64 freed = reclaimable(g);
        const QString keptName = copies.front().path.mid(copies.front().path.lastIndexOf(u'/') + 1);
        const QString title =
            L("#{0}  {1} · {2} 份 · 可释放 {3}", number, keptName, copies.size(), ByteCount::file(freed));
        for (size_t i = 0; i < copies.size(); ++i) {
            CleanItem item;
            item.url = copies[i].path;
            item.title = copies[i].path.mid(copies[i].path.lastIndexOf(u'/') + 1);
            item.detail = i == 0 ? L("【保留·最早】") + FS::tilde(copies[i].path) : FS::tilde(copies[i].path);
            item.size = g.size;
            item.date = copies[i].date;
            item.group = title;
            item.preselected = i != 0;
            item.risk = Risk::safe;
            items.append(item);
        }
    }
    return items;
}

} // namespace DuplicateScanner
