/*
 * Runs a feedback sender against a loopback HTTP server and checks which endpoints count as
 * configured, how replies and transport failures turn into a result, and what the multipart body
 * holds. A sending case overrides the bundle dictionary, points the endpoint key at an address on
 * this machine, sends, and runs the event loop until the sender is idle again. The server has to
 * exist before the dictionary that quotes its URL, because its port is known only once it listens.
 * The override is state of the whole process, so a scope object takes it off when the block ends.
 */
#include "FeedbackSender.h"
#include "BundleInfo.h"
#include "Fixture.h"
#include "LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Overrides the bundle dictionary while the object lives. The destructor resets to nullopt and not
// to the former dictionary, so scopes do not nest: once an inner one ends, the outer one's values
// are gone as well.
struct BundleScope {
    explicit BundleScope(const QVariantMap& dict) { BundleInfo::setOverride(dict); }
    ~BundleScope() { BundleInfo::setOverride(std::nullopt); }
};

// The endpoint is a QVariant so that a row can store a value of the wrong type, such as the number
// 42. The two version values come back in the body test as "2.3.0 (41)".
QVariantMap bundleWithEndpoint(const QVariant& endpoint)
{
    return {{"CFBundleShortVersionString", "2.3.0"}, {"CFBundleVersion", "41"}, {"QueldaFeedbackURL", endpoint}};
}

// Sends once and waits until the sender has handled the outcome.
void sendAndWait(FeedbackSender& sender, int& successes, const QList<std::optional<QByteArray>>& jpegs = {},
                 bool diagnostics = false, const QString& contact = {})
{
    // The blanks and the line break around the text are there on purpose: the body test expects
    // them back untrimmed. The callback keeps a reference to the caller's counter, which must
    // therefore outlive the send.
    sender.send(FeedbackSender::Kind::Suggestion, "  five letters\n", contact, diagnostics, jpegs,
                [&] { ++successes; });
    // The sender has to be busy, with any former result cleared, before send() returns. Otherwise
    // the wait below could end at once and the caller would read an old outcome. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    ASSERT_TRUE(sender.sending());
    ASSERT_FALSE(sender.hasResult());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.sending(); }, patienceMs));
}

} // namespace

TEST(FeedbackSender, EndpointMustBeConfiguredAndPrivate)
{
    struct Case {
        QVariant value;
        bool configured;
    };
    const Case cases[] = {
        {QVariant(), false},
        {QString(), false},
        {42, false},
        {"not a url", false},
        {"http://feedback.example.com/post", false}, // plain text over the network
        {"ftp://feedback.example.com/post", false},
        {"https://feedback.example.com/post", true},
        {"http://127.0.0.1:8080/post", true},
        {"http://localhost/post", true},
    };
    for (const Case& c : cases) {
        // An invalid variant means that the key is absent, so that row gets an empty dictionary.
        // QString() makes a valid variant and thus covers a key that is present but empty.
        BundleScope bundle(c.value.isValid() ? bundleWithEndpoint(c.value) : QVariantMap{});
        EXPECT_EQ(FeedbackSender::endpoint().has_value(), c.configured) << c.value.toString().toStdString();
    }
    BundleScope web({{"QueldaFeedbackWebURL", "https://example.com/feedback"}});
    EXPECT_EQ(FeedbackSender::webURL().value_or(QUrl()).toString(), "https://example.com/feedback");
    // Replaces the dictionary while the former scope is still alive. An empty web address must
    // read as none, not as an empty URL.
    BundleScope noWeb({{"QueldaFeedbackWebURL", ""}});
    EXPECT_FALSE(FeedbackSender::webURL());
}

TEST(FeedbackSender, WithoutEndpointNothingIsSent)
{
    BundleScope bundle({});
    FeedbackSender sender;
    // The spy also catches a sender that switches to sending and straight back, which the final
    // state alone would not show.
    QSignalSpy sendingSpy(&sender, &FeedbackSender::sendingChanged);
    int successes = 0;
    sender.send(FeedbackSender::Kind::Bug, "hello world", {}, false, {}, [&] { ++successes; });
    EXPECT_FALSE(sender.sending());
    EXPECT_EQ(sendingSpy.count(), 0);
    EXPECT_EQ(sender.result(), (FeedbackSender::Result{false, "没有配置反馈地址"}));
    EXPECT_EQ(successes, 0);
}

// The boolean "ok" in the body decides, not the HTTP status: 500 with ok true succeeds, 200 with
// ok false fails. The text "true" is no boolean, and an error that is no text, such as 7, gives
// way to the general failure message.
TEST(FeedbackSender, RepliesDecideTheOutcome)
{
    const QString failure = "发送失败，请检查网络后重试";
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        FeedbackSender::Result expected;
        int successes;
    };
    const Case cases[] = {
        {"accepted", 200, R"({"ok":true,"error":"ignored"})", {true, "已收到，谢谢你的反馈！"}, 1},
        {"accepted despite 500", 500, R"({"ok":true})", {true, "已收到，谢谢你的反馈！"}, 1},
        {"refused with text", 500, R"({"ok":false,"error":"内容太短"})", {false, "内容太短"}, 0},
        {"refused without text", 200, R"({"ok":false,"error":7})", {false, failure}, 0},
        {"ok as text", 200, R"({"ok":"true"})", {false, failure}, 0},
        {"html page", 200, "<html><body>Bad gateway</body></html>", {false, failure}, 0},
        {"array", 200, "[true]", {false, failure}, 0},
        {"empty", 204, "", {false, failure}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.status = c.status;
        server.replyBody = c.body;
        BundleScope bundle(bundleWithEndpoint(server.url()));
        FeedbackSender sender;
        int successes = 0;
        sendAndWait(sender, successes);
        // One request exactly: a refused or unreadable reply must not make the sender try again.
        EXPECT_EQ(server.requests, 1);
        EXPECT_EQ(sender.result(), c.expected);
        EXPECT_EQ(successes, c.successes);
    }
}

TEST(FeedbackSender, TransportFailuresAndTimeOut)
{
    {
        LoopbackHttpServer server;
        // The server takes the request but never answers, so the short timeout set below is what
        // ends the sending.
        server.silent = true;
        BundleScope bundle(bundleWithEndpoint(server.url()));
        FeedbackSender sender;
        sender.setTimeout(300);
        int successes = 0;
        sendAndWait(sender, successes);
        EXPECT_EQ(sender.result(), (FeedbackSender::Result{false, "发送失败，请检查网络后重试"}));
        EXPECT_EQ(successes, 0);
    }
    {
        // Listening for a moment yields a port number from the system. The inner scope then closes
        // the probe, so nothing listens on that port when the sender connects.
        quint16 closedPort;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closedPort = probe.serverPort();
        }
        BundleScope bundle(bundleWithEndpoint(QString("http://127.0.0.1:%1/").arg(closedPort)));
        FeedbackSender sender;
        int successes = 0;
        sendAndWait(sender, successes);
        EXPECT_EQ(sender.result(), (FeedbackSender::Result{false, "发送失败，请检查网络后重试"}));
    }
}

TEST(FeedbackSender, BodyCarriesEveryFieldAndTheConvertedImages)
{
    Fixture fx;
    // The diagnostics summary sent at the end of this test is expected to carry this name on its
    // second line.
    Fixture::write(fx.inRoot("/etc/os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    LoopbackHttpServer server;
    server.replyBody = R"({"ok":true})";
    BundleScope bundle(bundleWithEndpoint(server.url()));
    FeedbackSender sender;
    int successes = 0;
    // The second picture could not be converted; the fourth and fifth are beyond the limit.
    sendAndWait(sender, successes,
                {QByteArray("JPEG-1"), std::nullopt, QByteArray("JPEG-3"), QByteArray("JPEG-4"), QByteArray("JPEG-5")});

    const QByteArray type = server.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=QueldaBoundary")) << type.toStdString();
    // Skips the equals sign and the 14 letters of QueldaBoundary. What remains is a UUID of 36
    // characters, with hyphens but without braces, in upper case.
    const QByteArray uuid = type.mid(type.indexOf('=') + 1 + 14);
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    const QByteArray body = server.requestBody;
    EXPECT_TRUE(body.endsWith("--QueldaBoundary" + uuid + "--\r\n"));

    // A text field's value, found by name in the last request.
    auto field = [&](const QByteArray& name) {
        // The boundary is read afresh on every call, since the lambda also serves the second
        // request, which need not share the boundary kept in uuid.
        const QByteArray t = server.header("Content-Type");
        const QByteArray boundary = t.mid(t.indexOf('=') + 1);
        const QByteArray& b = server.requestBody;
        const QByteArray head = "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        const qsizetype at = b.indexOf(head);
        // Keeps an absent field apart from an empty one: contact and system must be present even
        // when they hold nothing.
        if (at < 0)
            return QString("<missing>");
        // The value ends at the line break before the next boundary. That break belongs to the
        // delimiter, so the content's own final newline survives.
        const qsizetype start = at + head.size();
        return QString::fromUtf8(b.mid(start, b.indexOf("\r\n--" + boundary, start) - start));
    };
    EXPECT_EQ(field("type"), "suggestion");
    EXPECT_EQ(field("content"), "  five letters\n");
    EXPECT_EQ(field("contact"), "");
    EXPECT_EQ(field("version"), "2.3.0 (41)");
    EXPECT_EQ(field("system"), "");
    EXPECT_EQ(field("source"), "app");
    EXPECT_TRUE(
        body.contains("name=\"images[]\"; filename=\"screenshot1.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nJPEG-1\r\n"));
    EXPECT_TRUE(
        body.contains("name=\"images[]\"; filename=\"screenshot3.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nJPEG-3\r\n"));
    // The file number follows the position in the offered list: the third picture stays
    // screenshot3 although the second was left out.
    EXPECT_FALSE(body.contains("screenshot2.jpg"));
    EXPECT_FALSE(body.contains("JPEG-4"));
    // Six text fields and two images open eight parts. The closing delimiter has two more hyphens
    // before its line break and is not counted.
    EXPECT_EQ(body.count("--QueldaBoundary" + uuid + "\r\n"), 8);

    // Diagnostics included: the summary travels in the system field.
    sendAndWait(sender, successes, {}, true, "me@example.com");
    EXPECT_EQ(field("contact"), "me@example.com");
    EXPECT_TRUE(field("system").startsWith("Quelda Toolkit 2.3.0 (41)\nDebian GNU/Linux 12 (bookworm)\n"))
        << field("system").toStdString();
    // Eight breaks pin the length of the summary, so a line gained or lost shows up here.
    EXPECT_EQ(field("system").count('\n'), 8);
    EXPECT_EQ(successes, 2);
}
