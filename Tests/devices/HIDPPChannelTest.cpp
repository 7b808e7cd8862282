/*
 * Tests how a HID++ channel matches reports to waiting requests and ends each request exactly
 * once, by reply, error, timeout, refused send or close. The first test runs a table: sends, raw
 * reports and an optional close are scheduled on a virtual clock, then the clock runs past the
 * last deadline and each outcome is compared with its expected time and reply. The second looks at
 * the request that reaches the device. No real time passes, so end times are compared to the exact
 * millisecond.
 */
#include "HidppRig.h"

#include <QList>

namespace {

using Answer = EmulatedHidppDevice::Answer;

// `endings` counts resumptions, so a request that never ends (0) and one that ends twice (2) both
// fail. `at` stays -1 until the request has ended.
struct Outcome {
    int endings = 0;
    HIDPPChannel::Reply reply;
    qint64 at = -1;
};

// The channel is taken by value, so the suspended coroutine keeps it alive. `clock` and `out` are
// references and must outlive the wait.
Task<> ask(std::shared_ptr<HIDPPChannel> channel, VirtualClock& clock, quint8 index, quint8 feature, quint8 function,
           Outcome& out)
{
    auto reply = co_await channel->request(index, feature, function);
    ++out.endings;
    out.reply = std::move(reply);
    out.at = clock.now();
}

// Two hex digits make one byte, so "11ff001a" becomes the four header bytes 11, FF, 00 and 1A.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A long reply report: identifier, index, feature, function byte, payload, zeros to 20 bytes.
QByteArray longReport(const char* head, const char* payload = "")
{
    QByteArray r = hex(head) + hex(payload);
    r.resize(20, '\0');
    return r;
}

struct Send {
    qint64 at;
    quint8 index, feature, function;
};
struct Deliver {
    qint64 at;
    QByteArray report;
};
struct Expect {
    qint64 endedAt;
    HIDPPChannel::Reply reply;
};
struct Case {
    const char* name;
    QList<EmulatedHidppDevice::Script> scripts; // one per send, in send order
    QList<Send> sends;
    QList<Deliver> deliveries;
    // Milliseconds like the other times; a negative value means the channel is not closed during
    // the case.
    qint64 closeAt = -1;
    QList<Expect> expected; // one per send
};

// Sixteen bytes, the full payload of a 20-byte long report after its four header bytes. The
// emulated device gives this answer to function 1 of feature 0.
const QByteArray pingPayload = hex("040500") + QByteArray(13, '\0');

} // namespace

TEST(HIDPPChannel, RepliesErrorsTimeoutsAndCloseOnTheVirtualClock)
{
    // In the function byte the high half is the function and the low half the software id: 0x1A is
    // function 1 with id 0xA, and 0x00 carries id 0, which marks a notification. An error report
    // has FF in the feature place, followed by the feature and function byte of the failed
    // request. Requests with equal index, feature and function share a key, so several cases check
    // that one request's timer or refusal leaves its twin alone: the request sent at 200 ends at
    // 1200, not at 1000 with the first one's timer.
    const QList<Case> cases{
        {"equal keys are answered oldest first",
         {{Answer::silent}, {Answer::silent}},
         {{0, 0xFF, 0, 1}, {0, 0xFF, 0, 1}},
         {{100, longReport("11ff001a", "01")}, {200, longReport("11ff001a", "02")}},
         -1,
         {{100, hex("01") + QByteArray(15, '\0')}, {200, hex("02") + QByteArray(15, '\0')}}},
        {"a second request times out one second after its own send",
         {{Answer::normal, 200}, {Answer::silent}},
         {{0, 0xFF, 0, 1}, {200, 0xFF, 0, 1}},
         {},
         -1,
         {{200, pingPayload}, {1200, std::nullopt}}},
        {"an error report ends its request at once",
         {{Answer::silent}},
         {{0, 2, 5, 1}},
         {{30, longReport("1102ff051a", "05")}},
         -1,
         {{30, std::nullopt}}},
        {"a short report gives three payload bytes",
         {{Answer::silent}},
         {{0, 1, 2, 3}},
         {{10, hex("1001023a") + hex("aabbcc")}},
         -1,
         {{10, hex("aabbcc")}}},
        {"a long report gives sixteen payload bytes",
         {{Answer::normal, 10}},
         {{0, 0xFF, 0, 1}},
         {},
         -1,
         {{10, pingPayload}}},
        {"a notification (software id 0) never ends a request",
         {{Answer::silent}},
         {{0, 0xFF, 3, 0}},
         {{10, longReport("11ff0300", "01")}},
         -1,
         {{1000, std::nullopt}}},
        {"identifier 0x20 and 3-byte reports are ignored",
         {{Answer::silent}},
         {{0, 0xFF, 0, 1}},
         {{10, longReport("20ff001a", "01")}, {20, hex("11ff00")}, {30, hex("10ffff")}},
         -1,
         {{1000, std::nullopt}}},
        {"a HID++ 1.0 error ends by timeout", {{Answer::error10}}, {{0, 0xFF, 0, 1}}, {}, -1, {{1000, std::nullopt}}},
        {"a HID++ 2.0 error from the device", {{Answer::error20, 50}}, {{0, 0xFF, 0, 1}}, {}, -1, {{50, std::nullopt}}},
        {"close ends three waiters, their timeouts do nothing",
         {{Answer::silent}, {Answer::silent}, {Answer::silent}},
         {{0, 0xFF, 0, 1}, {0, 0xFF, 0, 1}, {100, 1, 4, 2}},
         {},
         300,
         {{300, std::nullopt}, {300, std::nullopt}, {300, std::nullopt}}},
        {"a refused send ends only its own request",
         {{Answer::normal, 400}, {Answer::refused}},
         {{0, 0xFF, 0, 1}, {100, 0xFF, 0, 1}},
         {},
         -1,
         {{400, pingPayload}, {100, std::nullopt}}},
        {"a request on a closed channel ends at once", {}, {{500, 0xFF, 0, 1}}, {}, 200, {{500, std::nullopt}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidppRig rig(EmulatedHidppDevice::Mouse::full());
        // The device uses up one script per request in send order, so these are queued before any
        // send takes place.
        for (const auto& s : c.scripts)
            rig.device->script(s);
        // Sized up front because the coroutines keep references to the elements; growing the
        // vector later would leave them dangling.
        std::vector<Outcome> outcomes(c.sends.size());
        for (qsizetype i = 0; i < c.sends.size(); ++i) {
            // Copied, since the lambda runs later, when the clock reaches the send time.
            const Send s = c.sends[i];
            rig.clock.after(int(s.at), [&rig, &outcomes, s, i] {
                spawn(ask(rig.channel, rig.clock, s.index, s.feature, s.function, outcomes[i]));
            });
        }
        for (const Deliver& d : c.deliveries)
            rig.device->deliver(d.report, int(d.at));
        if (c.closeAt >= 0)
            rig.clock.after(int(c.closeAt), [&rig] { rig.channel->close(); });
        // Well past the latest expected end at 1200, so a leftover timer that fired for an already
        // finished request would show up as a second ending.
        rig.clock.advance(5000);

        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(outcomes[i].endings, 1);
            EXPECT_EQ(outcomes[i].at, c.expected[i].endedAt);
            EXPECT_EQ(outcomes[i].reply, c.expected[i].reply);
        }
        // Ended requests must also leave the waiting list, whichever way they ended.
        EXPECT_EQ(rig.channel->waitingCount(), 0u);
    }
}

TEST(HIDPPChannel, WritesLongRequestsWithTheSoftwareId)
{
    HidppRig rig(EmulatedHidppDevice::Mouse::full());
    Outcome out;
    rig.device->script(Answer::silent);
    // The lambda captures nothing and takes its inputs as parameters. Those are kept in the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    spawn([](std::shared_ptr<HIDPPChannel> channel, Outcome& o) -> Task<> {
        o.reply = co_await channel->request(3, 7, 2, QByteArray::fromHex("0102030405060708090a0b0c0d0e0f1011"));
        ++o.endings;
    }(rig.channel, out));
    // The device stays silent, so the request ends by its one-second timeout, which falls exactly
    // on this advance.
    rig.clock.advance(1000);
    ASSERT_EQ(rig.device->log().size(), 1);
    const auto& r = rig.device->log().first();
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.featureIndex, 7);
    EXPECT_EQ(r.function, 2);
    EXPECT_EQ(r.softwareId, HIDPPChannel::softwareId);
    // Parameters longer than 16 bytes are not cut: the report grows past 20 bytes.
    EXPECT_EQ(r.params, QByteArray::fromHex("0102030405060708090a0b0c0d0e0f1011"));
    EXPECT_EQ(out.endings, 1);
}
