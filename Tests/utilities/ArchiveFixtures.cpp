#include "ArchiveFixtures.h"

#include "Fixture.h"
#include "Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace ArchiveFixtures {

namespace {

// The files an archive is made from, beside the archive's folder rather than in
// it, so tests see only what extraction puts there.
QString scratch(const QString& dir, const QString& name)
{
    const QString path = QFileInfo(dir).absolutePath() + QStringLiteral("/fixture-src/") + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace

void tool(const QStringList& args, const QString& cwd, bool legacyLocale)
{
    Process::Options o;
    const QString locale = legacyLocale ? QStringLiteral("C") : QStringLiteral("C.UTF-8");
    o.environment = QStringList{QStringLiteral("LC_ALL=") + locale, QStringLiteral("LANG=") + locale,
                                QStringLiteral("PATH=/usr/bin:/bin")};
    o.workingDirectory = cwd;
    o.captureErr = true;
    const auto r = Process::run(args.first(), args.mid(1), o);
    ASSERT_EQ(r.exitStatus, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
}

QString photosZip(const QString& dir)
{
    const QString src = scratch(dir, QStringLiteral("photos"));
    Fixture::write(src + QStringLiteral("/photos/a.jpg"), "a");
    Fixture::write(src + QStringLiteral("/photos/sub/b.jpg"), "b");
    Fixture::write(src + QStringLiteral("/photos/._a.jpg"), "fork");
    Fixture::write(src + QStringLiteral("/photos/.DS_Store"), "ds");
    Fixture::write(src + QStringLiteral("/__MACOSX/photos/._a.jpg"), "fork");
    const QString zip = dir + QStringLiteral("/photos.zip");
    tool({"/usr/bin/zip", "-r", "-q", zip, "photos", "__MACOSX"}, src);
    return zip;
}

QString twoFileZip(const QString& dir)
{
    const QString src = scratch(dir, QStringLiteral("a"));
    Fixture::write(src + QStringLiteral("/one.txt"), "1");
    Fixture::write(src + QStringLiteral("/two.txt"), "2");
    const QString zip = dir + QStringLiteral("/a.zip");
    tool({"/usr/bin/zip", "-q", zip, "one.txt", "two.txt"}, src);
    return zip;
}

QString tarGz(const QString& dir)
{
    const QString src = scratch(dir, QStringLiteral("b"));
    Fixture::write(src + QStringLiteral("/b1.txt"), "1");
    Fixture::write(src + QStringLiteral("/b2.txt"), "2");
    Fixture::write(src + QStringLiteral("/c/c.txt"), "3");
    const QString tgz = dir + QStringLiteral("/b.tar.gz");
    tool({"/usr/bin/bsdtar", "-czf", tgz, "b1.txt", "b2.txt", "c"}, src);
    return tgz;
}

QString lonelyGz(const QString& dir, const QByteArray& text)
{
    const QString src = scratch(dir, QStringLiteral("gz"));
    Fixture::write(src + QStringLiteral("/notes.txt"), text);
    tool({"/usr/bin/gzip", "notes.txt"}, src);
    const QString gz = dir + QStringLiteral("/notes.txt.gz");
    QFile::rename(src + QStringLiteral("/notes.txt.gz"), gz);
    return gz;
}

QString encryptedZip(const QString& dir, const QString& password)
{
    const QString src = scratch(dir, QStringLiteral("enc"));
    Fixture::write(src + QStringLiteral("/secret.txt"), "s");
    Fixture::write(src + QStringLiteral("/other.txt"), "o");
    const QString zip = dir + QStringLiteral("/enc.zip");
    tool({"/usr/bin/zip", "-q", "-P", password, zip, "secret.txt", "other.txt"}, src);
    return zip;
}

QString legacyNamesZip(const QString& dir)
{
    const QString src = scratch(dir, QStringLiteral("cp936"));
    // "中文.txt" in code page 936, written by its bytes (a QString cannot carry
    // them); zip in the C locale stores them as they are, without the UTF-8 flag.
    const QByteArray path = QFile::encodeName(src) + "/\xd6\xd0\xce\xc4.txt";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "gbk", 3), 3);
    ::close(fd);
    const QString zip = dir + QStringLiteral("/cp936.zip");
    tool({"/usr/bin/zip", "-q", "-r", zip, "."}, src, true);
    return zip;
}

QString utf8NamesZip(const QString& dir)
{
    const QString src = scratch(dir, QStringLiteral("utf8"));
    Fixture::write(src + QStringLiteral("/中文/文件.txt"), "u");
    const QString zip = dir + QStringLiteral("/utf8.zip");
    // bsdtar marks non-ASCII names as UTF-8 in the ZIP headers.
    tool({"/usr/bin/bsdtar", "-cf", zip, "--format", "zip", "中文"}, src);
    return zip;
}

QString manyEntriesZip(const QString& dir, int count)
{
    const QString src = scratch(dir, QStringLiteral("many"));
    QStringList args{"/usr/bin/zip", "-q", dir + QStringLiteral("/many.zip")};
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        Fixture::write(src + u'/' + name, QByteArray::number(i));
        args.append(name);
    }
    tool(args, src);
    return dir + QStringLiteral("/many.zip");
}

QString hostileTar(const QString& dir, const QString& outside)
{
    const QString src = scratch(dir, QStringLiteral("evil"));
    Fixture::write(src + QStringLiteral("/ok.txt"), "ok");
    Fixture::write(src + QStringLiteral("/evil"), "evil");
    Fixture::write(src + QStringLiteral("/abs.txt"), "abs");
    Fixture::write(src + QStringLiteral("/through"), "through");
    Fixture::symlink(outside, src + QStringLiteral("/link"));
    const QString tar = dir + QStringLiteral("/evil.tar");
    // The names are rewritten while archiving, as a hostile archive would carry them.
    tool({"/usr/bin/bsdtar", "-cf", tar, "-P", "-s", ",^evil$,../evil,", "-s", ",^abs.txt$,/abs.txt,", "-s",
          ",^through$,link/through,", "ok.txt", "evil", "abs.txt", "link", "through"},
         src);
    return tar;
}

QString specialEntriesTar(const QString& dir, int fifos)
{
    const QString src = scratch(dir, QStringLiteral("special"));
    Fixture::write(src + QStringLiteral("/ok.txt"), "ok");
    // Described rather than made, so no device node exists outside the archive.
    QByteArray manifest = "#mtree\n./ok.txt type=file mode=0644 contents=ok.txt\n"
                          "./null type=char mode=0666 device=native,1,3\n"
                          "./disk type=block mode=0660 device=native,8,0\n";
    for (int i = 0; i < fifos; ++i)
        manifest += i == 0 ? QByteArray("./pipe\\033 type=fifo mode=0644\n")
                           : "./fifo" + QByteArray::number(i) + " type=fifo mode=0644\n";
    Fixture::write(src + QStringLiteral("/entries.mtree"), manifest);
    const QString tar = dir + QStringLiteral("/special.tar");
    tool({"/usr/bin/bsdtar", "-cf", tar, "@entries.mtree"}, src);
    return tar;
}

QString cutTarGz(const QString& dir, const QString& name, int bigBytes)
{
    const QString src = scratch(dir, QStringLiteral("cut"));
    Fixture::write(src + QStringLiteral("/small.txt"), "small");
    QByteArray noise(bigBytes, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (char& c : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state);
    }
    Fixture::write(src + QStringLiteral("/big.bin"), noise);
    const QString full = src + QStringLiteral("/full.tar.gz");
    tool({"/usr/bin/bsdtar", "-czf", full, "small.txt", "big.bin"}, src);
    QFile f(full);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString cut = dir + u'/' + name;
    Fixture::write(cut, f.read(f.size() / 2));
    return cut;
}

QStringList entries(const QString& archive)
{
    Process::Options o;
    o.environment = QStringList{"LC_ALL=C.UTF-8", "LANG=C.UTF-8"};
    const auto r = Process::run(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("-tf"), archive}, o);
    QStringList names = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QStringList tree(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace ArchiveFixtures
