// Duplicate-file benchmark helper.
//
//   bench_duplicates generate DIR FILES MAXBYTES [SEED]
//       writes FILES files of 1 KB to MAXBYTES (log-uniform sizes) in nested folders;
//       about a third belong to groups of 2–4 identical copies, some files share
//       size and head with another but differ in the last byte, and a few are hard
//       links to others.
//   bench_duplicates scan DIR MINSIZE
//       runs our scanner, prints its wall time in milliseconds on standard error and
//       its groups on standard output.
//   bench_duplicates considered DIR MINSIZE
//       prints the path of every file our scanner compares (its skip rules applied).
//   bench_duplicates canon FILE [CONSIDERED]
//       reads groups as jdupes/fdupes print them (paths, a blank line between
//       groups) and prints them in a canonical form: each path replaced by its file
//       identity, hard links merged, files not in the CONSIDERED list (when given)
//       left out, groups of fewer than two files dropped, sorted.
#include "DuplicateScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void fill(std::vector<char>& buf, size_t size, std::uint64_t seed)
{
    buf.resize(size);
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(buf.data() + i, &x, 8);
    }
    for (size_t i = size & ~size_t(7); i < size; ++i)
        buf[i] = char(x >> (i % 8));
}

bool writeFile(const std::string& path, const std::vector<char>& buf)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    return std::fclose(f) == 0 && ok;
}

int generate(const QString& dir, int files, qint64 maxBytes, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> logSize(std::log(1000.0),
                                                   std::log(double(std::max<qint64>(maxBytes, 1001))));
    std::uniform_int_distribution<int> copies(2, 4);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<char> buf;
    std::vector<std::string> written;
    int made = 0;
    std::uint64_t content = 0;
    const auto pathFor = [&](int n) {
        const QString folder = QString("%1/d%2/s%3").arg(dir).arg(n % 40).arg((n / 40) % 6);
        QDir().mkpath(folder);
        return (folder + QString("/f%1.bin").arg(n)).toStdString();
    };
    while (made < files) {
        const size_t size = size_t(std::exp(logSize(rng)));
        fill(buf, size, ++content);
        const int roll = pick(rng);
        int count = 1;
        if (roll < 14)
            count = copies(rng); // about a third of all files end up in groups
        for (int c = 0; c < count && made < files; ++c) {
            const std::string path = pathFor(made++);
            if (!writeFile(path, buf))
                return 1;
            written.push_back(path);
        }
        if (roll >= 14 && roll < 18 && size > 70000 && made < files) {
            // Same size and head, different tail.
            buf.back() = char(buf.back() ^ 0x5a);
            const std::string path = pathFor(made++);
            if (!writeFile(path, buf))
                return 1;
        }
        if (roll == 99 && !written.empty() && made < files) {
            if (link(written.back().c_str(), pathFor(made).c_str()) == 0)
                ++made;
        }
    }
    return 0;
}

int scan(const QString& dir, qint64 minSize)
{
    QElapsedTimer timer;
    timer.start();
    const QList<CleanItem> items = DuplicateScanner::scan({dir}, minSize, {});
    std::fprintf(stderr, "%lld\n", static_cast<long long>(timer.elapsed()));
    QTextStream out(stdout);
    QString group;
    bool first = true;
    for (const CleanItem& item : items) {
        if (!first && item.groupTitle() != group)
            out << "\n";
        first = false;
        group = item.groupTitle();
        out << item.url << "\n";
    }
    return 0;
}

int considered(const QString& dir, qint64 minSize)
{
    DuplicateScanner::forEachConsidered({dir}, minSize, [](std::string_view path) {
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc('\n', stdout);
    });
    return 0;
}

std::string identity(const char* path)
{
    struct stat st {};
    if (lstat(path, &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Calls fn for each line of the file (its end of line removed); false when it cannot be read.
template <typename F>
bool forEachLine(const QString& file, F&& fn)
{
    FILE* f = std::fopen(file.toLocal8Bit().constData(), "r");
    if (!f)
        return false;
    char* line = nullptr;
    size_t cap = 0;
    for (ssize_t n; (n = getline(&line, &cap, f)) >= 0;) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        fn(line);
    }
    std::free(line);
    std::fclose(f);
    return true;
}

int canon(const QString& file, const QString& consideredFile)
{
    std::set<std::string> allowed;
    if (!consideredFile.isEmpty()
        && !forEachLine(consideredFile, [&](const char* path) { allowed.insert(identity(path)); }))
        return 1;
    std::vector<std::set<std::string>> groups(1);
    const bool read = forEachLine(file, [&](const char* path) {
        if (!*path) {
            groups.emplace_back();
            return;
        }
        const std::string id = identity(path);
        if (!id.empty() && (consideredFile.isEmpty() || allowed.count(id)))
            groups.back().insert(id);
    });
    if (!read)
        return 1;
    std::vector<std::string> lines;
    for (const auto& g : groups) {
        if (g.size() < 2)
            continue;
        std::string joined;
        for (const std::string& id : g)
            joined += id + " ";
        lines.push_back(joined);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines)
        std::printf("%s\n", l.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 5 && a[1] == "generate")
        return generate(a[2], a[3].toInt(), a[4].toLongLong(), a.size() > 5 ? a[5].toUInt() : 7u);
    if (a.size() >= 4 && a[1] == "scan")
        return scan(a[2], a[3].toLongLong());
    if (a.size() >= 4 && a[1] == "considered")
        return considered(a[2], a[3].toLongLong());
    if (a.size() >= 3 && a[1] == "canon")
        return canon(a[2], a.value(3));
    std::fprintf(stderr,
                 "usage: %s generate DIR FILES MAXBYTES [SEED] | scan DIR MINSIZE | considered DIR MINSIZE"
                 " | canon FILE [CONSIDERED]\n",
                 argv[0]);
    return 2;
}
