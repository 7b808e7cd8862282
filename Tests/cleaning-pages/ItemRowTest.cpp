#include "ItemRow.h"
#include "FileActions.h"
#include "Fixture.h"
#include "PageTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using PageTestSupport::item;

TEST(ItemRow, TextsOfDetailNotesExpandButtonAndDate)
{
    Fixture fx;
    CleanItem i = item(fx.inHome("Library/Caches/com.x"), 1);
    EXPECT_EQ(ItemRow::detailText(i), "~/Library/Caches/com.x");
    i.detail = "缓存";
    EXPECT_EQ(ItemRow::detailText(i), "缓存");

    EXPECT_FALSE(ItemRow::noteText(i));
    i.adminReason = QString("属于管理员");
    EXPECT_EQ(ItemRow::noteText(i), QString("需要管理员密码（属于管理员）：卸载时系统会弹出密码框"));
    i.blocked = QString("正在运行，请先退出");
    EXPECT_EQ(ItemRow::noteText(i), QString("正在运行，请先退出")); // the administrator note is not shown

    EXPECT_EQ(ItemRow::expandTitle(3, false), "查看残留（3）");
    EXPECT_EQ(ItemRow::expandTitle(3, true), "收起残留");

    ItemRow::Options withCaption{false, QString("上次使用")};
    EXPECT_TRUE(ItemRow::hasDateColumn(i, withCaption));
    EXPECT_FALSE(ItemRow::hasDateColumn(i, {}));
    EXPECT_EQ(ItemRow::dateText(std::nullopt), "—");
    EXPECT_EQ(ItemRow::dateText(QDateTime(QDate(2024, 3, 9), QTime(12, 0))), "2024年3月9日");
}

TEST(ItemRow, RelatedPathsAreTaggedByWhereTheyLie)
{
    Fixture fx;
    const struct {
        QString path;
        ItemRow::Place place;
        const char* tag;
    } cases[] = {
        {fx.home(), ItemRow::Place::system, "系统级"},
        {"/Library/LaunchDaemons/com.x.plist", ItemRow::Place::system, "系统级"},
        {fx.home() + "-other/file", ItemRow::Place::system, "系统级"},
        {fx.inHome("Pictures/Project"), ItemRow::Place::userFolder, "用户文件夹 · 可能含草稿或作品"},
        {fx.inHome("Library/Preferences/com.x.plist"), ItemRow::Place::plain, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemRow::place(c.path), c.place) << c.path.toStdString();
        EXPECT_EQ(ItemRow::placeTag(c.place), QString(c.tag));
    }
}

TEST(ItemRow, LayoutKeepsTheSizeColumnAlignedAndGrowsWithNotes)
{
    Fixture fx;
    CleanItem plain = item(fx.inHome("a"), 1);
    CleanItem noted = plain;
    noted.impact = QString("会退出登录");
    noted.adminReason = QString("属于管理员");
    noted.related = {fx.inHome("b")};
    const QRect rect(0, 0, 800, 0);
    const auto a = ItemRow::layout(plain, {}, rect, false);
    const auto b = ItemRow::layout(noted, {true, QString("上次使用")}, rect, false);
    EXPECT_EQ(a.size.right(), b.size.right());
    EXPECT_EQ(a.size.width(), ItemRow::sizeWidth);
    EXPECT_GT(b.height, a.height);
    EXPECT_TRUE(a.expand.isNull());
    EXPECT_FALSE(b.expand.isNull());
    EXPECT_TRUE(a.date.isNull());
    EXPECT_EQ(b.date.width(), ItemRow::dateWidth);
    EXPECT_EQ(b.picture.width(), 44);
    EXPECT_EQ(a.picture.width(), 28);
}

TEST(FileActions, OpeningRevealsWhatWouldRun)
{
    Fixture fx;
    const QString exe = Fixture::write(fx.inHome("tool"),
                                       "\x7f"
                                       "ELF");
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        QString path;
        bool runs;
    } cases[] = {
        {exe, true},
        {Fixture::write(fx.inHome("run.sh"), "#!/bin/sh\n"), true},
        {Fixture::write(fx.inHome("app.desktop"), "[Desktop Entry]\nExec=x\n"), true},
        {Fixture::write(fx.inHome("notes.txt"), "hello"), false},
        {Fixture::write(fx.inHome("photo.png"), "png"), false},
        {Fixture::mkdir(fx.inHome("Folder.app")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileActions::wouldRun(c.path), c.runs) << c.path.toStdString();
}
