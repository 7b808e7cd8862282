#include "AtomicFile.h"
#include "FileSystemFaults.h"
#include "Fixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// A write that does not fit leaves the file as it was, whatever its size (the
// small one is what QSaveFile got wrong: it reported success and left 0 bytes).
TEST(AtomicFile, AFullDiskLeavesEveryFileAsItWasAndSaysSo)
{
    Fixture fx;
    const QString folder = fx.base() + "/disk";
    FullDisk disk(folder);
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << disk.unavailable().toStdString();
    const QByteArray original = "<plist>the settings as they were</plist>";
    const QString prefs = Fixture::write(folder + "/prefs.plist", original);
    disk.fill();

    for (const qsizetype size : {qsizetype(10), qsizetype(200 * 1024)}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(AtomicFile::write(prefs, QByteArray(size, 'n')), ENOSPC);
        EXPECT_EQ(Fixture::read(prefs), original);
        EXPECT_EQ(AtomicFile::write(folder + "/new.json", QByteArray(size, 'n')), ENOSPC);
        EXPECT_EQ(entries(folder), (QStringList{".full-disk-filler", "prefs.plist"})) << "nothing half-written is left";
    }

    // With room again the same write goes through.
    disk.release();
    EXPECT_EQ(AtomicFile::write(prefs, "new"), 0);
    EXPECT_EQ(Fixture::read(prefs), "new");
}

// A write the kernel cuts short (here a file-size limit, which needs no root) is
// caught by its count: the file stays whole.
TEST(AtomicFile, AWriteCutShortChangesNothing)
{
    Fixture fx;
    const QString path = Fixture::write(fx.inHome("history.json"), "[\"pinned\"]");
    const int code = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 255;
        return AtomicFile::write(path, QByteArray(4096, 'x'));
    });
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(Fixture::read(path), "[\"pinned\"]");
    EXPECT_EQ(entries(fx.home()), QStringList{"history.json"});
}

TEST(AtomicFile, KeepsTheModeAndWritesThroughALink)
{
    Fixture fx;
    const QString kept = Fixture::write(fx.inHome("kept"), "a");
    ::chmod(kept.toUtf8().constData(), 0640);
    ASSERT_EQ(AtomicFile::write(kept, "b"), 0);
    EXPECT_EQ(modeOf(kept), 0640u);
    ASSERT_EQ(AtomicFile::write(kept, "c", AtomicFile::Folders::existing, 0600), 0);
    EXPECT_EQ(modeOf(kept), 0600u);

    const mode_t mask = ::umask(022);
    ASSERT_EQ(AtomicFile::write(fx.inHome("fresh"), "d"), 0);
    ::umask(mask);
    EXPECT_EQ(modeOf(fx.inHome("fresh")), 0644u);

    // A dotfile kept elsewhere stays a link; the file it names gets the bytes.
    const QString real = Fixture::write(fx.inHome("dotfiles/mimeapps.list"), "old");
    Fixture::symlink("dotfiles/mimeapps.list", fx.inHome("mimeapps.list"));
    ASSERT_EQ(AtomicFile::write(fx.inHome("mimeapps.list"), "new"), 0);
    EXPECT_TRUE(QFileInfo(fx.inHome("mimeapps.list")).isSymLink());
    EXPECT_EQ(Fixture::read(real), "new");
}

TEST(AtomicFile, FoldersAndWhatIsNoFile)
{
    Fixture fx;
    EXPECT_EQ(AtomicFile::write(fx.inHome("a/b/c.txt"), "x"), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(fx.inHome("a")));
    EXPECT_EQ(AtomicFile::write(fx.inHome("a/b/c.txt"), "x", AtomicFile::Folders::make), 0);
    EXPECT_EQ(Fixture::read(fx.inHome("a/b/c.txt")), "x");
    EXPECT_EQ(AtomicFile::write(fx.inHome("a/b"), "x"), EISDIR);
    EXPECT_EQ(entries(fx.inHome("a/b")), QStringList{"c.txt"});
}
