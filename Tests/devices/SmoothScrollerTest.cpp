#include "SmoothScroller.h"
#include "EventPoster.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Rig {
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
    Rig r;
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
        Rig r;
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
    Rig r;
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

// On its own thread the scroller glides in real time and stops by itself.
TEST(SmoothScroller, OwnThreadGlidesToTheEnd)
{
    RecordingEventPoster poster;
    SmoothScroller scroller(poster);
    scroller.add(2, 0, 0);
    QElapsedTimer timer;
    timer.start();
    std::int64_t sum = 0;
    std::size_t seen = 0;
    while (timer.elapsed() < 3000) {
        const auto posted = poster.posted();
        if (posted.size() == seen && seen > 0 && timer.elapsed() > 600)
            break; // the glide has been over for a while
        seen = posted.size();
        QThread::msleep(100);
    }
    for (const auto& p : poster.posted()) {
        sum += p.event.integer(TapEvent::Field::scrollPointDelta1);
        EXPECT_NE(p.thread, std::this_thread::get_id());
    }
    EXPECT_NEAR(double(sum), 120, 4);
}
