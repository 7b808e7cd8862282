#include "AppMemoryRow.h"
#include "FakeRunningApps.h"
#include "Fixture.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

AppUsage usage(qint32 pid, const QString& name, quint64 bytes)
{
    return AppUsage{RunningApp{pid, name, {}, RunningApp::Policy::Regular, {}}, bytes};
}

void hover(QWidget& w, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
    }
}

} // namespace

// The bar shows twice the share of memory, so half of it fills the row.
TEST(AppMemoryRow, BarWidthIsTwiceTheShare)
{
    AppMemoryRow row(usage(7, "Editor", 25), 100, false);
    row.resize(400, 32);
    EXPECT_DOUBLE_EQ(row.barRect().width(), 200);
    row.setUsage(usage(7, "Editor", 60), 100);
    EXPECT_DOUBLE_EQ(row.barRect().width(), 400);
    EXPECT_DOUBLE_EQ(AppMemoryRow::barFraction(5, 0), 1.0); // a total of 0 counts as 1
    EXPECT_EQ(row.bytesText(), "60 字节");
}

// Hovering shows "退出" on another application's row, never on our own; pressing
// it asks the provider to end that application.
TEST(AppMemoryRow, QuitOnlyForOtherApplications)
{
    auto apps = std::make_shared<FakeRunningApps>();
    RunningAppList::setSystem(apps);
    AppMemoryRow other(usage(4242, "<b>Editor</b>", 1 << 20), 1 << 30, true);
    EXPECT_EQ(other.nameText(), "<b>Editor</b>"); // outside text stays plain text
    EXPECT_FALSE(other.quitShown());
    hover(other, true);
    EXPECT_TRUE(other.quitShown());
    other.quitButton()->click();
    EXPECT_TRUE(waitFor([&] { return apps->terminated() == QList<qint32>{4242}; }));
    hover(other, false);
    EXPECT_FALSE(other.quitShown());

    AppMemoryRow self(usage(qint32(QCoreApplication::applicationPid()), "QueldaToolkit", 1 << 20), 1 << 30, true);
    hover(self, true);
    EXPECT_TRUE(self.hovering());
    EXPECT_FALSE(self.quitShown());
    EXPECT_TRUE(self.quitButton()->isHidden());
    RunningAppList::setSystem(nullptr);
}
