#include "X11ClipboardReader.h"
#include "Fixture.h"
#include "XClipboardOwner.h"
#include "XServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A private X server, an owner of its clipboard played by the test, and the reader
// over a timer the test runs.
struct ClipboardRead : ::testing::Test {
    XServer server;
    std::unique_ptr<XClipboardOwner> owner;
    std::vector<std::function<void()>> timers;
    std::unique_ptr<X11ClipboardReader> reader;

    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no Xvfb here";
        owner = std::make_unique<XClipboardOwner>(server.name());
        ASSERT_TRUE(owner->ok());
        reader = std::make_unique<X11ClipboardReader>(
            server.name(), [this](int, std::function<void()> work) { timers.push_back(std::move(work)); });
    }
    void TearDown() override
    {
        reader.reset();
        // Whatever the owner was still asked ends with the reads.
        settle();
    }

    // A read's answer, once it came.
    struct Answer {
        std::optional<Pasteboard::Snapshot> snapshot;
    };
    std::shared_ptr<Answer> read(const Pasteboard::Request& request)
    {
        auto answer = std::make_shared<Answer>();
        reader->read(request, [answer](Pasteboard::Snapshot s) { answer->snapshot = std::move(s); });
        return answer;
    }
    static Pasteboard::Request bounded(qsizetype bytes)
    {
        Pasteboard::Request request;
        request.uriListBytes = request.textBytes = request.pictureBytes = bytes;
        return request;
    }
};

// A large value comes in chunks, each sent only once the reader took the last; the
// read ends with the empty one and hands every chunk over in order.
TEST_F(ClipboardRead, AValueSentInChunksIsTakenWholeOnlyAtItsEnd)
{
    owner->own({"image/png"});
    const auto answer = read(bounded(1000));
    owner->answerTargets(owner->expect("TARGETS"));
    const XClipboardOwner::Request picture = owner->expect("image/png");
    owner->announce(picture, 10);
    QByteArray sent;
    for (const QByteArray& chunk : {QByteArray(300, 'a'), QByteArray(300, 'b'), QByteArray(400, 'c'), QByteArray()}) {
        ASSERT_TRUE(owner->readerTookLast(picture));
        EXPECT_FALSE(answer->snapshot);
        owner->chunk(picture, "image/png", chunk);
        sent += chunk;
    }
    ASSERT_TRUE(waitFor([&] { return answer->snapshot.has_value(); }));
    EXPECT_EQ(answer->snapshot->picture.encoded, sent);
    EXPECT_EQ(answer->snapshot->types, QStringList{"image/png"});
    EXPECT_TRUE(owner->readerWindowGone(picture));
}

// A picture past its bound is given up as soon as that is known, and what was
// taken of it is dropped: when announced, before a byte of it travels.
TEST_F(ClipboardRead, APicturePastItsBoundIsGivenUpAsSoonAsItShows)
{
    enum class Way { announced, inChunks, inOnePiece };
    for (const Way way : {Way::announced, Way::inChunks, Way::inOnePiece}) {
        SCOPED_TRACE(int(way));
        owner->own({"image/png", "image/bmp"});
        const auto answer = read(bounded(1000));
        owner->answerTargets(owner->expect("TARGETS"));
        const XClipboardOwner::Request picture = owner->expect("image/png");
        switch (way) {
        case Way::announced:
            owner->announce(picture, 1001);
            EXPECT_FALSE(owner->readerTookLast(picture));
            break;
        case Way::inChunks:
            owner->announce(picture, 10);
            ASSERT_TRUE(owner->readerTookLast(picture));
            owner->chunk(picture, "image/png", QByteArray(600, 'a'));
            ASSERT_TRUE(owner->readerTookLast(picture));
            owner->chunk(picture, "image/png", QByteArray(600, 'b'));
            EXPECT_FALSE(owner->readerTookLast(picture));
            break;
        case Way::inOnePiece: owner->answer(picture, "image/png", QByteArray(1001, 'a')); break;
        }
        ASSERT_TRUE(waitFor([&] { return answer->snapshot.has_value(); }));
        EXPECT_TRUE(answer->snapshot->picture.isNull());
        EXPECT_TRUE(owner->readerWindowGone(picture));
        // Too large as PNG, the picture is not asked for in another form.
        EXPECT_EQ(owner->waiting(), 0);
    }
}

// A list of URLs keeps its whole lines within the bound and a text the bound's
// bytes, both then marked cut; the transfer ends there.
TEST_F(ClipboardRead, AListOrATextPastItsBoundIsCutThere)
{
    owner->own({"text/uri-list", "UTF8_STRING", "image/png"});
    const auto answer = read(bounded(40));
    owner->answerTargets(owner->expect("TARGETS"));
    const XClipboardOwner::Request list = owner->expect("text/uri-list");
    owner->announce(list, 10);
    ASSERT_TRUE(owner->readerTookLast(list));
    owner->chunk(list, "text/uri-list", "https://example.org/a\r\nhttps://exa");
    ASSERT_TRUE(owner->readerTookLast(list));
    owner->chunk(list, "text/uri-list", "mple.org/b\r\nhttps://example.org/c\r\n");
    EXPECT_FALSE(owner->readerTookLast(list));
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", QByteArray(41, 'x'));
    ASSERT_TRUE(waitFor([&] { return answer->snapshot.has_value(); }));
    EXPECT_EQ(answer->snapshot->uriList, "https://example.org/a\r\n");
    EXPECT_TRUE(answer->snapshot->uriListCut);
    EXPECT_EQ(answer->snapshot->text, QString(40, u'x'));
    EXPECT_TRUE(answer->snapshot->textCut);
    // Text came with it: no picture is asked for.
    EXPECT_EQ(owner->waiting(), 0);
}

// What a password manager marks secret, or a type the caller stops at, is never
// asked for: only the list of types and the hint travel.
TEST_F(ClipboardRead, MarkedContentsNeverTravel)
{
    struct Case {
        QByteArrayList offered;
        QByteArray hint;
        QString reported;
    } cases[] = {
        {{"x-kde-passwordManagerHint", "UTF8_STRING"}, "secret\n", QString::fromLatin1(Pasteboard::concealedType)},
        {{"org.nspasteboard.TransientType", "UTF8_STRING"}, {}, "org.nspasteboard.TransientType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported.toStdString());
        owner->own(c.offered);
        Pasteboard::Request request = bounded(100);
        request.stopTypes =
            QStringList{QString::fromLatin1(Pasteboard::concealedType), "org.nspasteboard.TransientType"};
        const auto answer = read(request);
        owner->answerTargets(owner->expect("TARGETS"));
        if (!c.hint.isEmpty())
            owner->answer(owner->expect("x-kde-passwordManagerHint"), "UTF8_STRING", c.hint);
        ASSERT_TRUE(waitFor([&] { return answer->snapshot.has_value(); }));
        EXPECT_TRUE(answer->snapshot->types.contains(c.reported));
        EXPECT_FALSE(answer->snapshot->text);
        EXPECT_EQ(owner->waiting(), 0);
    }

    // A hint that says nothing secret leaves the text to be read.
    owner->own({"x-kde-passwordManagerHint", "UTF8_STRING"});
    const auto answer = read(bounded(100));
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("x-kde-passwordManagerHint"), "UTF8_STRING", "public");
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", "中文 text");
    ASSERT_TRUE(waitFor([&] { return answer->snapshot.has_value(); }));
    EXPECT_EQ(answer->snapshot->text, QStringLiteral("中文 text"));
    EXPECT_FALSE(answer->snapshot->types.contains(QString::fromLatin1(Pasteboard::concealedType)));
}

// An owner that never answers holds the read only until the time limit, which runs
// on the test's timer: nothing ends it before that, and then it ends empty.
TEST_F(ClipboardRead, AnOwnerThatNeverAnswersIsLeftAtTheTimeLimit)
{
    owner->own({"UTF8_STRING"});
    const auto answer = read(bounded(100));
    const XClipboardOwner::Request targets = owner->expect("TARGETS");
    ASSERT_EQ(timers.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer->snapshot);
    int ran = 0;
    ASSERT_TRUE(waitFor([&] {
        auto due = std::move(timers);
        timers.clear();
        for (auto& work : due) {
            work();
            ++ran;
        }
        return answer->snapshot.has_value();
    }));
    EXPECT_GE(ran, 2) << "a limit of a whole period without a word";
    EXPECT_TRUE(answer->snapshot->types.isEmpty());
    EXPECT_TRUE(owner->readerWindowGone(targets));
    // The answer that comes too late reaches nobody, and the next read is served.
    owner->answerTargets(targets);
    const auto next = read(bounded(100));
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", "late");
    ASSERT_TRUE(waitFor([&] { return next->snapshot.has_value(); }));
    EXPECT_EQ(next->snapshot->text, QStringLiteral("late"));
}
