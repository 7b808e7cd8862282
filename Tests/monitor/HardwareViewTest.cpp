#include "HardwareView.h"
#include "ClampedLabel.h"
#include "Fixture.h"
#include "MonitorFeed.h"
#include "StatTile.h"
#include "WithText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <gtest/gtest.h>

namespace {

HardwareInfo report()
{
    HardwareInfo info;
    info.model = QStringLiteral("<b>Example</b> Book");
    info.sections = {
        {QStringLiteral("处理器与内存"), QStringLiteral("cpu"), {{"芯片", "Example CPU"}, {"内存", "16 GB"}}},
        {QStringLiteral("显卡与显示器"),
         QStringLiteral("display"),
         {{"显卡", "GPU One"}, {"显示器", "已连接"}, {"显卡", "GPU Two"}}},
    };
    return info;
}

// Forgets the kept report and restores the machine's loader.
struct FreshReport {
    FreshReport() { HardwareView::cached().reset(); }
    ~FreshReport()
    {
        HardwareView::cached().reset();
        HardwareView::setLoader({});
    }
};

QStringList texts(const QWidget& w)
{
    QStringList list;
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (l->isVisibleTo(&w))
            list << l->text();
    }
    return list;
}

} // namespace

// The first visit shows the loading state until the report arrives; a second
// visit shows the kept report at once, without building it again.
TEST(HardwareView, LoadsOnceAndKeepsTheReport)
{
    Fixture fx;
    FreshReport fresh;
    std::atomic<int> builds{0};
    HardwareView::setLoader([&] {
        ++builds;
        return report();
    });
    MonitorFeed feed;
    {
        HardwareView first(feed.monitor);
        EXPECT_TRUE(withText<ClampedLabel>(first, "正在读取系统报告…"));
        EXPECT_TRUE(first.findChild<QProgressBar*>());
        first.show();
        EXPECT_TRUE(waitFor([&] { return first.loaded(); }));
        EXPECT_FALSE(withText<ClampedLabel>(first, "正在读取系统报告…"));
        EXPECT_EQ(first.findChild<QProgressBar*>(), nullptr);
    }
    HardwareView second(feed.monitor);
    second.show();
    EXPECT_TRUE(second.loaded());
    EXPECT_EQ(builds.load(), 1);
    QCoreApplication::processEvents(); // rows added to a shown page appear with the next events

    // The model with the chip, then every row in report order, rows with the same
    // key each on their own line; values can be selected; outside text stays plain.
    const QStringList shown = texts(second);
    EXPECT_TRUE(shown.contains("<b>Example</b> Book"));
    EXPECT_EQ(second.findChild<QLabel*>("chip")->text(), "Example CPU");
    EXPECT_EQ(second.findChild<QLabel*>("model")->textFormat(), Qt::PlainText);
    const qsizetype one = shown.indexOf("GPU One"), two = shown.indexOf("GPU Two");
    EXPECT_TRUE(one >= 0 && two > one);
    EXPECT_EQ(shown.count("显卡"), 2);
    EXPECT_TRUE(withText<QLabel>(second, "GPU Two")->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// A report whose first section has no rows shows the model with an empty chip text.
TEST(HardwareView, EmptyFirstSection)
{
    Fixture fx;
    FreshReport fresh;
    HardwareView::cached() =
        HardwareInfo{QStringLiteral("Mac"), {{QStringLiteral("处理器与内存"), QStringLiteral("cpu"), {}}}};
    MonitorFeed feed;
    HardwareView view(feed.monitor);
    view.show();
    EXPECT_EQ(view.findChild<QLabel*>("model")->text(), "Mac");
    EXPECT_EQ(view.findChild<QLabel*>("chip")->text(), "");
}

// The live tiles: fan whole with its maximum, "—" without sensors, clamped load
// and memory.
TEST(HardwareView, LiveTiles)
{
    Fixture fx;
    FreshReport fresh;
    HardwareView::cached() = report();
    MonitorFeed feed(quint64(0));
    HardwareView view(feed.monitor);
    view.show();
    const QList<StatTile*>& tiles = view.tiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->value(), "—");
    EXPECT_EQ(tiles[1]->value(), "—");
    EXPECT_EQ(tiles[1]->detail(), "转/分");
    feed.apply([](Sampler::Snapshot& s) {
        s.temperature = 64.4;
        s.fanRPM = 2400.6;
        s.fanMaxRPM = 6000.0;
        s.cpu = 1.7;
        s.memoryUsed = 3;
    });
    EXPECT_EQ(tiles[0]->value(), "64°C");
    EXPECT_EQ(tiles[0]->detail(), "各 CPU 核心传感器平均值");
    EXPECT_EQ(tiles[1]->value(), "2400");
    EXPECT_EQ(tiles[1]->detail(), "转/分 · 最高 6000");
    EXPECT_EQ(tiles[2]->value(), "100%");
    EXPECT_EQ(tiles[3]->value(), "100%"); // a total of 0 counts as 1
    EXPECT_EQ(tiles[3]->detail(), "已用 3 字节");
}
