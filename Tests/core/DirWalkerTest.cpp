#include "DirWalker.h"
#include "Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// A chain of `levels` folders named "d" below `root` with one file "big" at the
// bottom, made and removed relative to open folders: its path is far longer than
// any path a system call takes.
void makeChain(const QString& root, int levels)
{
    int fd = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = openat(fd, "big", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
}

void removeChain(const QString& root, int levels)
{
    int fd = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return;
    unlinkat(fd, "big", 0);
    for (int i = 0; i < levels; ++i) {
        const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = up;
        if (fd < 0 || unlinkat(fd, "d", AT_REMOVEDIR) != 0)
            break;
    }
    if (fd >= 0)
        close(fd);
}

// Lowers the process's descriptor limit for the length of a test so that exactly
// `free` more descriptors can be opened. The limit bounds the numbers of new
// descriptors, so the free numbers below it are counted.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int free)
    {
        std::vector<int> open;
        DirWalker::walk(std::string("/proc/self/fd"), [&open](const DirWalker::Entry& e) {
            open.push_back(std::stoi(std::string(e.name())));
            return DirWalker::Action::Continue;
        });
        rlim_t soft = 0;
        for (int left = free;; ++soft) {
            // The walk's own descriptor is closed again by now.
            const bool used =
                std::find(open.begin(), open.end(), int(soft)) != open.end() && fcntl(int(soft), F_GETFD) != -1;
            if (!used && left-- == 0)
                break;
        }
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace

// A tree far deeper than the descriptors left would allow one descriptor per level
// is walked to its bottom, and the rest of the process can still open descriptors
// while the walk is there.
TEST(DirWalker, DeepTreesCostNeitherStackNorDescriptors)
{
    Fixture fx;
    const int levels = 4000;
    makeChain(fx.home(), levels);
    {
        // Room for the walk's own and a few more.
        const DescriptorLimit limit(DirWalker::maxOpenFolders + 4);
        int deepest = 0;
        bool found = false;
        bool pipeOpened = false;
        const auto outcome = DirWalker::walk(fx.home(), [&](const DirWalker::Entry& e) {
            deepest = std::max(deepest, e.depth());
            if (e.name() == "big") {
                found = true;
                int ends[2];
                pipeOpened = pipe(ends) == 0;
                if (pipeOpened) {
                    close(ends[0]);
                    close(ends[1]);
                }
            }
            return DirWalker::Action::Continue;
        });
        EXPECT_TRUE(found);
        EXPECT_TRUE(pipeOpened);
        EXPECT_EQ(deepest, levels + 1);
        EXPECT_TRUE(outcome.complete());
    }
    removeChain(fx.home(), levels);
}

// A folder the walk cannot open (here: no descriptor is left for it) is reported,
// and the walk goes on with the rest.
TEST(DirWalker, SaysWhenAPartOfTheTreeCouldNotBeRead)
{
    Fixture fx;
    Fixture::write(fx.inHome("a/inner/one"), "1");
    Fixture::write(fx.inHome("b"), "2");
    QStringList seen;
    DirWalker::Outcome outcome;
    {
        // The root and one folder below it, nothing more.
        const DescriptorLimit limit(2);
        outcome = DirWalker::walk(fx.home(), [&seen](const DirWalker::Entry& e) {
            seen << e.qname();
            return DirWalker::Action::Continue;
        });
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"a", "b", "inner"}));
    EXPECT_TRUE(outcome.rootRead);
    EXPECT_EQ(outcome.unreadable, 1);
    EXPECT_FALSE(outcome.complete());
    EXPECT_TRUE(
        DirWalker::walk(fx.home(), [](const DirWalker::Entry&) { return DirWalker::Action::Continue; }).complete());
    EXPECT_FALSE(DirWalker::walk(fx.inHome("missing"), [](const DirWalker::Entry&) {
                     return DirWalker::Action::Continue;
                 }).rootRead);
}
