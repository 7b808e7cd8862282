#include "DirWalker.h"
#include "FileInfo.h"
#include "Fixture.h"
#include "FolderList.h"
#include "PathBytes.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

// Names as older archives and Windows disks leave them, beside the valid name a
// lossy decoding of the Latin-1 one would give ("caf\uFFFD.bin").
const QByteArray latin1 = "caf\xe9.bin";
const QByteArray twin = "caf\xef\xbf\xbd.bin";
const QByteArray gbk = "\xd6\xd0\xce\xc4"; // "中文" in GBK

// A folder holding the three, each with contents of its own.
struct Names {
    Fixture fx;
    QString root = Fixture::mkdir(fx.inHome("disk"));
    Names()
    {
        Fixture::write(root + u'/' + PathBytes::decode(latin1), "latin-1");
        Fixture::write(root + u'/' + PathBytes::decode(twin), "twin");
        Fixture::writeSized(root + u'/' + PathBytes::decode(gbk) + "/inside.bin", 60000);
    }
};

} // namespace

TEST(PathBytes, EveryNameComesBackAsItsBytes)
{
    const QByteArray names[] = {
        latin1,
        twin,
        gbk,
        "plain",
        "中文 名字.txt",
        "emoji 😀",
        "\xe4\xb8",         // a sequence cut short
        "\xed\xa0\x80",     // an encoded surrogate
        "\xc0\xaf",         // a longer form of "/"
        "\xf4\x90\x80\x80", // above U+10FFFF
        "a\x80\x81z\xff",
    };
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString decoded = PathBytes::decode(bytes);
        EXPECT_EQ(PathBytes::encode(decoded), bytes);
        EXPECT_EQ(PathBytes::hasEscapedBytes(decoded), !bytes.isValidUtf8());
        if (bytes.isValidUtf8()) {
            EXPECT_EQ(decoded, QString::fromUtf8(bytes)) << "valid names decode as they always did";
        }
    }
    EXPECT_NE(PathBytes::decode(latin1), PathBytes::decode(twin));
    EXPECT_EQ(PathBytes::decode(latin1), QString("caf") + QChar(0xDCE9) + ".bin");
}

// A file manager writes a dragged or copied Latin-1 name as "%E9": the path keeps
// that byte instead of becoming U+FFFD, which would name the twin or nothing.
TEST(PathBytes, FileUrlsNameTheirBytes)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"file:///tmp/caf%E9.bin", "/tmp/" + latin1},
        {"file:///tmp/caf%EF%BF%BD.bin", "/tmp/" + twin},
        {"file:///tmp/%B2%E2%CA%D4%20x", "/tmp/\xb2\xe2\xca\xd4 x"},
        {"file://localhost/tmp/a", "/tmp/a"},
        {"https://example.org/a", ""},
    };
    for (const auto& [url, bytes] : cases) {
        SCOPED_TRACE(url);
        const QString path = PathBytes::fromFileUrl(QUrl::fromEncoded(url));
        EXPECT_EQ(PathBytes::encode(path), bytes);
        EXPECT_EQ(path.isEmpty(), bytes.isEmpty());
    }
}

TEST(FileNames, TheWalkerTheListingAndFileInfoNameEachFileItself)
{
    Names n;
    std::map<QString, QByteArray> walked;
    DirWalker::walk(n.root, [&](const DirWalker::Entry& e) {
        if (e.isFile())
            walked[e.qpath()] = Fixture::read(e.qpath());
        EXPECT_EQ(PathBytes::encode(e.qpath()).toStdString(), std::string(e.path()));
        if (const struct stat* st = e.stat()) {
            EXPECT_EQ(FileInfo::read(e.qpath()).inode, st->st_ino) << e.qpath().toStdString();
        }
        return DirWalker::Action::Continue;
    });
    const QString gbkFile = n.root + u'/' + PathBytes::decode(gbk) + "/inside.bin";
    EXPECT_EQ(walked[n.root + u'/' + PathBytes::decode(latin1)], "latin-1");
    EXPECT_EQ(walked[n.root + u'/' + PathBytes::decode(twin)], "twin");
    EXPECT_EQ(walked[gbkFile].size(), 60000);
    EXPECT_EQ(walked.size(), 3u);

    QStringList names = FolderList::names(n.root);
    names.sort();
    QStringList expected{PathBytes::decode(latin1), PathBytes::decode(twin), PathBytes::decode(gbk)};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(FileInfo::read(gbkFile).size, 60000);
}
