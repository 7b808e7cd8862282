#include "SmoothScroller.h"
#include "EventPoster.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

struct ScrollRig {
    RecordingEventPoster poster;
    SmoothScroller scroller{poster, SmoothScroller::Ticks::manual};

    std::vector<std::int64_t> vertical() const
    {
        std::vector<std::int64_t> out;
        for (const auto& p : poster.posted())
            out.push_back(p.event.integer(TapEvent::Field::scrollPointDelta1));
        return out;
    }
    void glideOut()
    {
        for (int i = 0; i < 1000 && scroller.gliding(); ++i)
            scroller.tick();
    }
};

} // namespace

// One line down starts fast and eases out; every post is a marked pixel scroll.
TEST(SmoothScroller, OneLineGlidesAndEnds)
{
    ScrollRig r;
    r.scroller.add(-1, 0, TapEvent::shiftFlag);
    r.scroller.tick();
    ASSERT_EQ(r.vertical(), std::vector<std::int64_t>{-11});
    EXPECT_DOUBLE_EQ(r.scroller.remainingY(), -49.2);
    const TapEvent first = r.poster.posted().front().event;
    EXPECT_EQ(first.type(), TapEvent::scrollWheel);
    EXPECT_EQ(first.integer(TapEvent::Field::sourceUserData), ownEventMarker);
    EXPECT_EQ(first.flags(), TapEvent::shiftFlag);
    r.scroller.tick();
    EXPECT_EQ(r.vertical().back(), -9); // 0.18 × 49.2 = 8.856
    r.glideOut();
    EXPECT_FALSE(r.scroller.gliding());
    std::int64_t sum = 0;
    for (auto v : r.vertical())
        sum += v;
    EXPECT_NEAR(double(sum), -60, 3);
}

// Less than a pixel is taken whole: 0.7 posts 1, 0.4 posts nothing, and both end the glide.
TEST(SmoothScroller, TheLastPixels)
{
    for (const auto& [pixels, posted] :
         {std::pair{0.7, std::vector<std::int64_t>{1}}, std::pair{0.4, std::vector<std::int64_t>{}}}) {
        ScrollRig r;
        r.scroller.add(pixels / SmoothScroller::pixelsPerLine, 0, 0);
        r.scroller.tick();
        EXPECT_EQ(r.vertical(), posted) << pixels;
        EXPECT_FALSE(r.scroller.gliding()) << pixels;
        EXPECT_EQ(r.scroller.remainingY(), 0);
    }
}

// A vertical turn drops the rest; horizontal steps add up; a pure horizontal step
// leaves the vertical rest alone; the latest flags are used.
TEST(SmoothScroller, TurnsAndFlags)
{
    ScrollRig r;
    r.scroller.add(-1, 1, TapEvent::commandFlag);
    r.scroller.tick(); // remaining -49.2, 49.2
    r.scroller.add(0, -1, TapEvent::commandFlag);
    r.scroller.tick(); // vertical untouched by the horizontal step
    EXPECT_NEAR(r.scroller.remainingY(), -49.2 * 0.82, 1e-9);
    EXPECT_NEAR(r.scroller.remainingX(), (49.2 - 60) * 0.82, 1e-9);
    r.scroller.add(1, 0, TapEvent::controlFlag);
    r.scroller.tick();
    EXPECT_NEAR(r.scroller.remainingY(), 60 * 0.82, 1e-9) << "the downward rest was dropped";
    EXPECT_EQ(r.poster.posted().back().event.flags(), TapEvent::controlFlag);
    r.scroller.add(1, 0, TapEvent::controlFlag);
    r.scroller.tick();
    EXPECT_NEAR(r.scroller.remainingY(), (60 * 0.82 + 60) * 0.82, 1e-9) << "the same direction adds";
}

// On its own thread the scroller glides through the same steps as by hand, one a
// tick however late the ticks come, and stops by itself.
TEST(SmoothScroller, OwnThreadGlidesToTheEnd)
{
    ScrollRig byHand;
    byHand.scroller.add(2, 0, 0);
    byHand.scroller.tick();
    byHand.glideOut();
    const std::vector<std::int64_t> expected = byHand.vertical();
    ASSERT_FALSE(byHand.scroller.gliding());
    ASSERT_NEAR(double(std::accumulate(expected.cbegin(), expected.cend(), std::int64_t(0))), 120, 4);

    RecordingEventPoster poster;
    SmoothScroller scroller(poster);
    scroller.add(2, 0, 0);
    ASSERT_TRUE(waitFor([&] { return poster.posted().size() >= expected.size(); }));
    scroller.stop();
    std::vector<std::int64_t> posted;
    for (const auto& p : poster.posted()) {
        posted.push_back(p.event.integer(TapEvent::Field::scrollPointDelta1));
        EXPECT_NE(p.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(posted, expected);
}
