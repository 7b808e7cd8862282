/*
 * Runs the download of the adb tool against a small HTTP server in the test's own process, and
 * checks the manifest reader and the address rule on their own. DownloadWorld points the two
 * address preferences at RepositoryServer, and serve() fills its reply table with a manifest and
 * the archive it names. The manager tests set up that table, call downloadADB(), wait in
 * finished(), and only then read the outcome message and the folder on disk.
 */
#include "AdbDownload.h"
#include "AndroidTestSupport.h"
#include "PreferenceDomain.h"
#include "ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Serves fixed answers by path on 127.0.0.1, and counts the requests.
class RepositoryServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    // Keyed by the request target as sent, leading slash included. It is read when a request is
    // complete, so a test can change it until it starts to wait.
    QHash<QByteArray, Reply> replies;
    QHash<QByteArray, int> requests;

    RepositoryServer()
    {
        // No port is given, so the system picks a free one; url() has the right port only after
        // this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                // Deleted through the event loop, because this runs inside one of the socket's own
                // signals.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    // A request may come in pieces, with readyRead firing again for more data. The bytes gather
    // per socket until the blank line that ends the headers; a body is not waited for.
    void answer(QTcpSocket* s)
    {
        QByteArray& pending = m_pending[s];
        pending += s->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        // For "GET /repository2-3.xml HTTP/1.1" the second word is the path. value(1) gives an
        // empty path for a line without a space, and the result is a copy, so it outlives the
        // buffer removed next.
        const QByteArray path = pending.left(pending.indexOf('\r')).split(' ').value(1);
        m_pending.remove(s);
        ++requests[path];
        const Reply r = replies.value(path, {404, "not here"});
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: "
                 + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> m_pending;
};

QByteArray fakeAdbScript()
{
    QFile f(FakeAdb::program());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray goodZip()
{
    // The modes are Unix file modes in octal: 040755 is a folder, 0100755 a regular file that may
    // be executed.
    return ZipWriter::build({{"platform-tools/", {}, 040755},
                             {"platform-tools/adb", fakeAdbScript(), 0100755},
                             {"platform-tools/NOTICE.txt", "notice\n"}});
}

QByteArray sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// A manifest in the vendor's repository form: an older and a preview platform-tools
// entry beside the newest stable one, each with archives for three systems.
QByteArray manifest(const QByteArray& archive, const QByteArray& checksum)
{
    // One platform-tools entry of version major.0.2. The macosx archive stands before the linux
    // one with its own size and checksum, so a reader that takes the first archive gets the wrong
    // file.
    auto package = [&](const char* major, const char* channel, const QByteArray& linuxUrl, const QByteArray& size,
                       const QByteArray& sum) {
        return QByteArray("<remotePackage path=\"platform-tools\"><type-details/><revision><major>") + major
            + "</major><minor>0</minor><micro>2</micro></revision><display-name>Android SDK Platform-Tools</display-name>"
              "<channelRef ref=\""
            + channel
            + "\"/><archives>"
              "<archive><complete><size>999</size><checksum type=\"sha1\">"
            + QByteArray(40, 'a')
            + "</checksum><url>platform-tools-darwin.zip</url></complete><host-os>macosx</host-os></archive>"
              "<archive><complete><size>"
            + size + "</size><checksum type=\"sha1\">" + sum + "</checksum><url>" + linuxUrl
            + "</url></complete><host-os>linux</host-os></archive></archives></remotePackage>";
    };
    const QByteArray size = QByteArray::number(archive.size());
    // build-tools has the highest major, 99, so the path must be matched before versions are
    // compared. Of the platform-tools entries, taking the first would give 34 and taking the
    // highest 36, which is on channel-2; the newest on the stable channel is 35.
    return "<?xml version=\"1.0\"?><sdk:sdk-repository xmlns:sdk=\"http://schemas.android.com/sdk/android/repo/repository2/03\">"
           "<channel id=\"channel-0\">stable</channel><channel id=\"channel-2\">dev</channel>"
           "<remotePackage path=\"build-tools;35.0.0\"><revision><major>99</major></revision><archives><archive><complete>"
           "<size>1</size><checksum>"
        + QByteArray(40, 'b')
        + "</checksum><url>build-tools.zip</url></complete>"
          "<host-os>linux</host-os></archive></archives></remotePackage>"
        + package("34", "channel-0", "platform-tools_r34.0.2-linux.zip", "1", QByteArray(40, 'c'))
        + package("36", "channel-2", "platform-tools_r36.0.2-linux.zip", "1", QByteArray(40, 'd'))
        + package("35", "channel-0", "platform-tools_r35.0.2-linux.zip", size, checksum) + "</sdk:sdk-repository>";
}

struct DownloadWorld : AndroidWorld {
    RepositoryServer server;

    DownloadWorld()
    {
        QFile::remove(adbPath()); // no tool yet
        // The server member is built before this body runs, so its port is already known. The bare
        // file names in the manifest are resolved against the second address, giving
        // /platform-tools_r35.0.2-linux.zip.
        Defaults::standard().set("adbManifestURL", server.url("/repository2-3.xml"));
        Defaults::standard().set("adbDownloadURL", server.url("/"));
        adb.answer({"version"}, {"Android Debug Bridge version 1.0.41\n"});
        listing("R58M device model:Pixel_7\n");
        adb.fallback({{}, {}, 1});
    }

    // Only the r35 archive gets a reply, so a wrong choice of entry ends in a 404. The size in the
    // manifest is taken from the archive; the checksum is the caller's, so it can be made to
    // differ.
    void serve(const QByteArray& archive, const QByteArray& checksum)
    {
        server.replies["/repository2-3.xml"] = {200, manifest(archive, checksum)};
        server.replies["/platform-tools_r35.0.2-linux.zip"] = {200, archive};
    }

    // Call it after downloadADB(), which raises downloading() before it returns; earlier there is
    // no run to wait for.
    bool finished()
    {
        return waitFor([&] { return !manager->downloading(); });
    }
};

} // namespace

TEST(AdbDownload, NewestStableLinuxEntry)
{
    const AdbDownload::Source source{QUrl("https://dl.example.com/android/repository/repository2-3.xml"),
                                     QUrl("https://dl.example.com/android/repository/")};
    // The checksum goes in as forty capital E and is expected back in lower case; the size 3 is
    // the length of "zip".
    const auto archive = AdbDownload::newestLinuxArchive(manifest("zip", QByteArray(40, 'E')), source);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->url, QUrl("https://dl.example.com/android/repository/platform-tools_r35.0.2-linux.zip"));
    EXPECT_EQ(archive->size, 3);
    EXPECT_EQ(archive->sha1, QByteArray(40, 'e'));

    // An entry on another server, a short checksum or a broken manifest gives nothing.
    QByteArray elsewhere = manifest("zip", QByteArray(40, 'e'));
    // Both stable entries have to move to the other host: with r35 alone moved, r34 would be taken
    // instead. r36 keeps its address but is on channel-2, so nothing is left to choose.
    elsewhere.replace("<url>platform-tools_r35", "<url>https://evil.example.org/platform-tools_r35");
    elsewhere.replace("platform-tools_r34.0.2-linux.zip", "https://evil.example.org/x.zip");
    EXPECT_FALSE(AdbDownload::newestLinuxArchive(elsewhere, source).has_value());
    // A broken newest entry leaves the older stable one.
    const auto older = AdbDownload::newestLinuxArchive(manifest("zip", "abc"), source);
    // "abc" is not forty digits long, which drops r35; r34 with its forty c is next.
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->url.fileName(), "platform-tools_r34.0.2-linux.zip");
    EXPECT_FALSE(AdbDownload::newestLinuxArchive("<sdk><remotePackage path=\"platform-tools\">", source).has_value());
    EXPECT_FALSE(AdbDownload::newestLinuxArchive(QByteArray(), source).has_value());
}

TEST(AdbDownload, OnlyCheckedOrLocalAddresses)
{
    // https is accepted for a remote host, plain http only where the host is the machine itself,
    // which is what lets these tests use RepositoryServer.
    EXPECT_TRUE(AdbDownload::allowed(QUrl("https://dl.google.com/android/repository/")));
    EXPECT_TRUE(AdbDownload::allowed(QUrl("http://127.0.0.1:8080/x")));
    EXPECT_TRUE(AdbDownload::allowed(QUrl("http://[::1]/x")));
    EXPECT_TRUE(AdbDownload::allowed(QUrl("http://localhost/x")));
    EXPECT_FALSE(AdbDownload::allowed(QUrl("http://dl.google.com/android/repository/")));
    EXPECT_FALSE(AdbDownload::allowed(QUrl("ftp://127.0.0.1/x")));
    EXPECT_FALSE(AdbDownload::allowed(QUrl("file:///tmp/x")));
}

// The main road: the tool is fetched, checked and put in place, the list is read
// with it, and the page is told it is ready. A second press meanwhile does nothing.
TEST(AdbDownload, SuccessPutsTheToolInPlace)
{
    DownloadWorld w;
    const QByteArray zip = goodZip();
    w.serve(zip, sha1(zip));
    w.manager->start();
    ASSERT_EQ(w.manager->adb(), std::nullopt);
    w.manager->setMessage(AndroidManager::Message{false, "earlier"});

    w.manager->downloadADB();
    // Read before the event loop has run: the flag is raised and the earlier message cleared
    // within the call itself.
    EXPECT_TRUE(w.manager->downloading());
    EXPECT_EQ(w.manager->message(), std::nullopt);
    w.manager->downloadADB();
    ASSERT_TRUE(w.finished());

    EXPECT_EQ(w.server.requests.value("/repository2-3.xml"), 1);
    EXPECT_EQ(w.server.requests.value("/platform-tools_r35.0.2-linux.zip"), 1);
    const QString installed = AndroidManager::toolsDir() + "/adb";
    EXPECT_EQ(w.manager->adb(), installed);
    EXPECT_EQ(w.manager->message(), (AndroidManager::Message{true, "ADB 工具已就绪"}));
    EXPECT_TRUE(QFile::exists(AndroidManager::toolsDir() + "/NOTICE.txt"));
    AndroidWorld::settle();
    EXPECT_TRUE(w.adb.calls().contains(QStringList({"version"})));
    EXPECT_TRUE(w.adb.calls().contains(QStringList({"devices", "-l"})));
    EXPECT_EQ(w.manager->devices().size(), 1);
    // Nothing is left beside the tools: no archive, no staging folder.
    const QDir support(QFileInfo(AndroidManager::toolsDir()).path());
    EXPECT_EQ(support.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"platform-tools"}));
}

// Every failure is reported, and the copy there was stays as it was.
TEST(AdbDownload, FailuresKeepTheOldCopy)
{
    const QByteArray zip = goodZip();
    struct Case {
        const char* name;
        std::function<void(DownloadWorld&)> setUp;
        QString message;
    };
    const QList<Case> cases = {
        {"manifest missing", [](DownloadWorld&) {}, "下载失败：服务器返回 404"},
        {"archive missing",
         [&](DownloadWorld& w) {
             w.serve(zip, sha1(zip));
             // The manifest still names the archive, so here the 404 comes from the second
             // request.
             w.server.replies.remove("/platform-tools_r35.0.2-linux.zip");
         },
         "下载失败：服务器返回 404"},
        {"no platform-tools entry",
         [](DownloadWorld& w) {
             w.server.replies["/repository2-3.xml"] = {200, "<sdk-repository/>"};
         },
         "下载失败：找不到可下载的 ADB 工具"},
        {"checksum differs", [&](DownloadWorld& w) { w.serve(zip, QByteArray(40, '0')); }, "下载失败：文件校验不符"},
        {"not a zip",
         [](DownloadWorld& w) {
             const QByteArray junk = "<html>captive portal</html>";
             // The checksum fits the junk, so the run gets past that check and fails at unpacking.
             w.serve(junk, sha1(junk));
         },
         "下载失败：解压失败"},
        {"entry escaping the folder",
         [](DownloadWorld& w) {
             // The adb entry is a good one; ../x alone makes the archive unacceptable.
             const QByteArray bad = ZipWriter::build({{"platform-tools/adb", fakeAdbScript(), 0100755}, {"../x", "x"}});
             w.serve(bad, sha1(bad));
         },
         "下载失败：解压失败"},
        {"absolute entry",
         [](DownloadWorld& w) {
             const QByteArray bad =
                 ZipWriter::build({{"platform-tools/adb", fakeAdbScript(), 0100755}, {"/tmp/quelda-x", "x"}});
             w.serve(bad, sha1(bad));
         },
         "下载失败：解压失败"},
        {"adb is a link",
         [](DownloadWorld& w) {
             // 0120777 is the mode of a symbolic link, whose content is its target.
             const QByteArray bad = ZipWriter::build({{"platform-tools/adb", "/bin/true", 0120777}});
             w.serve(bad, sha1(bad));
         },
         "下载失败：解压失败"},
        {"adb does not answer version",
         [&](DownloadWorld& w) {
             w.serve(zip, sha1(zip));
             // Replaces the good answer from DownloadWorld: the archive unpacks, but a tool that
             // fails its version call is refused with the same message as a bad archive.
             w.adb.answer({"version"}, {{}, "broken\n", 1});
         },
         "下载失败：解压失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld w;
        const QString old = AndroidManager::toolsDir() + "/adb";
        Fixture::write(old, "old copy");
        c.setUp(w);
        w.manager->downloadADB();
        ASSERT_TRUE(w.finished());
        EXPECT_EQ(w.manager->message(), (AndroidManager::Message{false, c.message}));
        QFile kept(old);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old copy");
        const QString support = QFileInfo(AndroidManager::toolsDir()).path();
        EXPECT_FALSE(QFile::exists(support + "/x"));
        EXPECT_EQ(QDir(support).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"platform-tools"}));
    }
    // Outside the support folder, so the listing in the loop can't show it.
    EXPECT_FALSE(QFile::exists("/tmp/quelda-x"));
}
