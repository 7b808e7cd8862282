#include "FS.h"
#include "Fixture.h"
#include "Workers.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
qint64 allocated(const QString& path)
{
    struct stat st {};
    lstat(path.toLocal8Bit().constData(), &st);
    return qint64(st.st_blocks) * 512;
}

// The allocated bytes below `root` as a plain recursive walk finds them: every item
// that is neither a folder nor a link, links never followed.
qint64 walkedSum(const QString& root)
{
    qint64 sum = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root.toStdString(), error), end; it != end;
         it.increment(error))
        if (!it->is_directory(error) && !it->is_symlink(error))
            sum += allocated(QString::fromStdString(it->path().string()));
    return sum;
}

// Folders this process holds open (threads starting hold other descriptors).
int openFolders()
{
    int folders = 0;
    for (const QFileInfo& fd :
         QDir("/proc/self/fd").entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        folders += QFileInfo(fd.symLinkTarget()).isDir();
    return folders;
}
} // namespace

TEST(FSSize, CountsFilesNotLinksOrFolders)
{
    Fixture fx;
    const QString big = fx.inHome("big");
    qint64 bigTotal = 0;
    for (int i = 0; i < 5; ++i)
        bigTotal += allocated(Fixture::writeSized(big + QString("/f%1").arg(i), 300000));
    EXPECT_EQ(FS::size(big), bigTotal);

    // A link to a big folder is 0, and links inside a tree count nothing.
    const QString tree = fx.inHome("tree");
    const qint64 hidden = allocated(Fixture::writeSized(tree + "/.hidden", 50000));
    const qint64 inPackage = allocated(Fixture::writeSized(tree + "/Tool.app/Contents/MacOS/Tool", 70000));
    Fixture::symlink(big, tree + "/link-to-big");
    Fixture::symlink(big + "/f0", tree + "/link-to-file");
    Fixture::symlink(big, fx.inHome("alias"));
    EXPECT_EQ(FS::size(fx.inHome("alias")), 0);
    EXPECT_EQ(FS::size(tree), hidden + inPackage);

    // Hard links count once per link, as the walk meets each of them.
    const QString hl = fx.inHome("hard");
    const qint64 one = allocated(Fixture::writeSized(hl + "/a", 40000));
    ASSERT_EQ(link((hl + "/a").toLocal8Bit().constData(), (hl + "/b").toLocal8Bit().constData()), 0);
    EXPECT_EQ(FS::size(hl), 2 * one);

    EXPECT_EQ(FS::size(Fixture::mkdir(fx.inHome("empty"))), 0);
    EXPECT_EQ(FS::size(fx.inHome("missing")), 0);
    EXPECT_EQ(FS::size(big + "/f1"), allocated(big + "/f1"));
}

TEST(FSSize, SkipsUnreadableFoldersAndGoesOn)
{
    Fixture fx;
    const QString tree = fx.inHome("tree");
    const qint64 readable = allocated(Fixture::writeSized(tree + "/open/a", 20000));
    Fixture::writeSized(tree + "/closed/b", 20000);
    QFile::setPermissions(tree + "/closed", QFile::WriteOwner);
    for (const QString& dir : {fx.base(), fx.base() + "/home", fx.home(), tree, tree + "/open"})
        chmod(dir.toLocal8Bit().constData(), 0755);
    chmod((tree + "/open/a").toLocal8Bit().constData(), 0644);
    const int code = asNobodyHere([&] { return FS::size(tree) == readable ? 0 : 1; });
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
}

TEST(FS, ExistsPlainDirAndTilde)
{
    Fixture fx;
    const QString dangling = fx.inHome("dangling");
    Fixture::symlink(fx.inHome("gone"), dangling);
    EXPECT_TRUE(FS::exists(dangling));
    EXPECT_FALSE(FS::exists(fx.inHome("gone")));

    const QString folder = Fixture::mkdir(fx.inHome("Folder"));
    const QString bundle = Fixture::mkdir(fx.inHome("Some.app"));
    const QString file = Fixture::write(fx.inHome("file.txt"));
    Fixture::symlink(folder, fx.inHome("folder-link"));
    EXPECT_TRUE(FS::isPlainDir(folder));
    EXPECT_FALSE(FS::isPlainDir(bundle));
    EXPECT_FALSE(FS::isPlainDir(fx.inHome("folder-link")));
    EXPECT_FALSE(FS::isPlainDir(file));
    EXPECT_FALSE(FS::isPlainDir(fx.inHome("missing")));

    EXPECT_EQ(FS::tilde(fx.home()), "~");
    EXPECT_EQ(FS::tilde(fx.home() + "/Desktop/a"), "~/Desktop/a");
    EXPECT_EQ(FS::tilde("/Applications/X.app"), "/Applications/X.app");
    // Only a whole home folder is abbreviated.
    EXPECT_EQ(FS::tilde(fx.home() + "er/x"), fx.home() + "er/x");

    EXPECT_TRUE(FS::modDate(file).has_value());
    EXPECT_FALSE(FS::modDate(fx.inHome("missing")).has_value());
}

TEST(FS, FullDiskAccessIsMissingOnlyWhereAProtectedLocationIsClosedToUs)
{
    Fixture fx;
    EXPECT_TRUE(FS::hasFullDiskAccess()); // nothing protected here: nothing keeps us out
    const QStringList open{"Library/Containers/com.x", "Library/Application Support/MobileSync/Backup",
                           "Library/Caches/x"};
    for (const QString& dir : open)
        Fixture::mkdir(fx.inHome(dir));
    Fixture::symlink(fx.inHome("gone"), fx.inHome("Library/Group Containers")); // a link to nothing closes nothing
    EXPECT_TRUE(FS::hasFullDiskAccess());
    const QStringList chain{fx.base(),
                            fx.base() + "/home",
                            fx.home(),
                            fx.inHome("Library"),
                            fx.inHome("Library/Caches"),
                            fx.inHome("Library/Containers"),
                            fx.inHome("Library/Application Support"),
                            fx.inHome("Library/Application Support/MobileSync")};

    struct Case {
        const char* closed;
        bool granted;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"Library/Containers", false},
                          Case{"Library/Application Support/MobileSync", false}, Case{"Library/Caches", true}}) {
        for (const QString& dir : chain)
            chmod(dir.toLocal8Bit().constData(), 0755);
        if (c.closed)
            chmod(fx.inHome(c.closed).toLocal8Bit().constData(), 0700);
        const int code = runAsNobody([] { return FS::hasFullDiskAccess() ? 0 : 1; });
        if (code < 0)
            GTEST_SKIP() << "cannot drop rights here";
        EXPECT_EQ(code, c.granted ? 0 : 1) << (c.closed ? c.closed : "nothing closed");
    }
}

TEST(FS, UninstallTarget)
{
    Fixture fx;
    const QString apps = fx.inRoot("/Applications");
    struct Case {
        const char* app;
        QStringList siblings;
        bool folder;
    };
    const Case cases[] = {
        {"Alone.localized/Alone.app", {}, true},
        {"Marked.localized/Marked.app", {".localized", ".DS_Store"}, true},
        {"Two.localized/One.app", {"Two.app"}, false},
        {"Extra.localized/Extra.app", {"readme.txt"}, false},
        {"Plain.app", {}, false},
        {"Vendor/Tool.app", {}, false},
    };
    for (const Case& c : cases) {
        const QString app = Fixture::mkdir(apps + "/" + c.app);
        const QString parent = app.left(app.lastIndexOf('/'));
        for (const QString& s : c.siblings)
            Fixture::write(parent + "/" + s);
        EXPECT_EQ(FS::uninstallTarget(app), c.folder ? parent : app) << c.app;
    }
}

TEST(FS, DescribeNamesPathAndReason)
{
    Fixture fx;
    const QString missing = fx.inHome("Documents/none.txt");
    EXPECT_EQ(FS::describe(FS::Error::fromErrno(ENOENT), missing), "~/Documents/none.txt：文件不存在");
    // What the Trash answers when the item's volume offers no Trash it may use.
    EXPECT_EQ(FS::describe(FS::Error::fromErrno(ENOTSUP), missing), "~/Documents/none.txt：所在的卷没有可用的废纸篓");

    const QString container = Fixture::write(fx.inHome("Library/Containers/com.x/data"));
    const QString plain = Fixture::write(fx.inHome("Library/Caches/x"));
    EXPECT_EQ(
        FS::describe(FS::Error::fromErrno(EPERM), container),
        "~/Library/Containers/com.x/data：没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）");
    FS::Error e;
    e.code = 257;
    EXPECT_EQ(FS::describe(e, plain), "~/Library/Caches/x：没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）");

    // What the user cannot write belongs to the administrator.
    const QString rootOwned = Fixture::write(fx.inRoot("/Library/Owned/item"));
    chmod(rootOwned.toLocal8Bit().constData(), 0444);
    chmod((fx.inRoot("/Library/Owned")).toLocal8Bit().constData(), 0555);
    const int code = runAsNobody([&] {
        return FS::describe(FS::Error::fromErrno(EACCES), rootOwned)
                   .endsWith("属于管理员（root），需在文件管理器中删除并输入管理员密码")
            ? 0
            : 1;
    });
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
}

TEST(FSSize, SharesOutBroadAndDeepTreesAndCountsEachFileOnce)
{
    Fixture fx;
    // A broad top, one branch far deeper and heavier than the rest, and several
    // sizings at once, as the disk page runs them.
    const QString root = fx.inHome("tree");
    qint64 expected = 0;
    for (int i = 0; i < 12; ++i)
        expected += allocated(Fixture::writeSized(root + QString("/top%1/f").arg(i), 5000 + i));
    QString deep = root + "/deep";
    for (int level = 0; level < 40; ++level) {
        deep += QString("/l%1").arg(level);
        for (int j = 0; j < 4; ++j)
            expected += allocated(Fixture::writeSized(deep + QString("/side%1/g").arg(j), 3000));
    }
    std::vector<std::thread> others;
    std::atomic<int> wrong = 0;
    for (int i = 0; i < 4; ++i)
        others.emplace_back([&] { wrong += FS::size(root) != expected; });
    EXPECT_EQ(FS::size(root), expected);
    for (std::thread& t : others)
        t.join();
    EXPECT_EQ(wrong, 0);
}

// Trees whose folders are shared out over the threads in different ways: each sums
// to what a plain walk finds, leaves no folder open and gives every helper back.
TEST(FSSize, EveryShapeOfTreeSumsExactly)
{
    struct Shape {
        const char* name;
        std::function<void(const QString&)> build;
    };
    const Shape shapes[] = {
        {"one folder with hundreds of sub-folders",
         [](const QString& root) {
             for (int i = 0; i < 500; ++i)
                 Fixture::write(root + QString("/d%1/f").arg(i), QByteArray(1 + i % 9000, 'x'));
         }},
        {"one folder of thousands of files among sub-folders and links",
         [](const QString& root) {
             for (int i = 0; i < 1500; ++i) {
                 Fixture::write(root + QString("/f%1").arg(i), QByteArray(i % 7 ? 1 + i * 37 % 9000 : 0, 'x'));
                 if (i % 100 == 0) {
                     Fixture::write(root + QString("/d%1/f").arg(i), QByteArray(1 + i, 'x'));
                     Fixture::symlink(root + QString("/f%1").arg(i), root + QString("/l%1").arg(i));
                 }
             }
         }},
        {"a chain hundreds of levels deep",
         [](const QString& root) {
             QString deep = root;
             for (int level = 0; level < 200; ++level) {
                 deep += QString("/l%1").arg(level);
                 Fixture::write(deep + "/f", QByteArray(100 + level, 'x'));
             }
         }},
        {"a broad tree with empty folders, empty files and links",
         [](const QString& root) {
             for (int i = 0; i < 5; ++i)
                 for (int j = 0; j < 20; ++j) {
                     const QString folder = root + QString("/a%1/b%2").arg(i).arg(j);
                     Fixture::mkdir(folder + "/empty");
                     Fixture::write(folder + "/zero");
                     Fixture::symlink(root, folder + "/up");
                     for (int k = 0; k < 5; ++k)
                         Fixture::write(folder + QString("/c%1/f").arg(k), QByteArray(4096 * k + 1, 'x'));
                 }
         }},
    };
    for (const Shape& shape : shapes) {
        Fixture fx;
        const QString root = fx.inHome("tree");
        shape.build(root);
        const qint64 expected = walkedSum(root);
        const int folders = openFolders();
        EXPECT_EQ(FS::size(root), expected) << shape.name;
        EXPECT_EQ(openFolders(), folders) << shape.name;
        // Every helper is back in the budget soon after the sizing has returned.
        EXPECT_TRUE(waitFor([] { return Workers::Team(Workers::capacity(), [] {}).size() == Workers::capacity(); }))
            << shape.name;
    }
}

// Below the folder asked about, a mounted disk-like file system is summed and a
// kernel pseudo file system is not; the folder asked about is summed whatever its
// device. A child process mounts them in a mount namespace of its own, which this
// process sees through /proc/<child>/root, so the sizing runs here, where the
// budget's threads live.
TEST(FSSize, EntersMountsButNotPseudoFileSystems)
{
    Fixture fx;
    const QString tree = fx.inHome("tree");
    const qint64 own = allocated(Fixture::writeSized(tree + "/own", 20000));
    const QByteArray disk = Fixture::mkdir(tree + "/disk").toLocal8Bit();
    const QByteArray proc = Fixture::mkdir(tree + "/deeper/proc").toLocal8Bit();
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(done[1]);
        char mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount("quelda", disk.constData(), "tmpfs", 0, nullptr) == 0
            && mount("proc", proc.constData(), "proc", 0, nullptr) == 0;
        if (mounted) {
            const int file = open((disk + "/f").constData(), O_WRONLY | O_CREAT, 0644);
            mounted = file >= 0 && write(file, std::string(30000, 'x').data(), 30000) == 30000 && close(file) == 0;
        }
        (void)!write(ready[1], &mounted, 1);
        char end = 0;
        (void)!read(done[0], &end, 1);
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char mounted = 0;
    const bool told = read(ready[0], &mounted, 1) == 1;
    const QString seen = QString("/proc/%1/root").arg(child) + tree;
    if (told && mounted) {
        const qint64 inside = allocated(seen + "/disk/f");
        EXPECT_GT(inside, 0);
        EXPECT_EQ(FS::size(seen), own + inside);
        EXPECT_EQ(FS::size(seen + "/disk"), inside);
        EXPECT_EQ(FS::size(seen + "/deeper/proc"), 0);
    }
    close(done[1]);
    close(ready[0]);
    waitpid(child, nullptr, 0);
    if (!told || !mounted)
        GTEST_SKIP() << "cannot mount here";
}

TEST(FSSize, NeverWalksKernelPseudoFileSystems)
{
    // /proc and /sys hold no files on a disk; walking them would also take long.
    EXPECT_EQ(FS::size("/proc"), 0);
    EXPECT_EQ(FS::size("/sys"), 0);
}
