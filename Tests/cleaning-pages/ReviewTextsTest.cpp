#include "ReviewTexts.h"
#include "CleanGroups.h"
#include "PageTestSupport.h"

#include <gtest/gtest.h>

using PageTestSupport::item;

namespace {

QList<CleanItem> withImpacts(int count, Risk risk)
{
    QList<CleanItem> items;
    for (int i = 0; i < count; ++i) {
        CleanItem it = item(QString("/h/i%1").arg(i), 10);
        it.title = QString("项目%1").arg(i);
        it.impact = QString("影响%1").arg(i);
        it.risk = risk;
        items.append(it);
    }
    return items;
}

QSet<QString> pathsOf(const QList<CleanItem>& items)
{
    QSet<QString> s;
    for (const auto& i : items)
        s.insert(i.url);
    return s;
}

} // namespace

TEST(ReviewTexts, ConfirmationListsAtMostFiveImpactsOfRiskyItems)
{
    const struct {
        int count;
        Risk risk;
        int listed;
        bool moreLine;
    } cases[] = {
        {5, Risk::caution, 5, false},
        {6, Risk::system, 5, true},
        {3, Risk::safe, 0, false}, // safe items are never listed, impact or not
    };
    for (const auto& c : cases) {
        const QList<CleanItem> items = withImpacts(c.count, c.risk);
        const QString text = ReviewTexts::confirmMessage(items, pathsOf(items), 1000, 0);
        EXPECT_TRUE(text.startsWith(QString("将把 %1 项（1 KB）移到废纸篓，需要时可以从废纸篓中恢复。").arg(c.count)))
            << text.toStdString();
        EXPECT_EQ(text.count("\n• "), c.listed) << c.count;
        if (c.listed) {
            EXPECT_TRUE(text.contains(QString("\n\n以下 %1 项删除后会有影响：\n• 项目0：影响0").arg(c.count)));
        }
        EXPECT_EQ(text.contains(QString("\n…等共 %1 项，详见列表中每项下方的说明").arg(c.count)), c.moreLine)
            << c.count;
        EXPECT_FALSE(text.contains("⚠️"));
    }
}

TEST(ReviewTexts, ConfirmationNamesAdministratorItemsAndLostDuplicateGroups)
{
    QList<CleanItem> items = withImpacts(3, Risk::caution);
    items[0].adminReason = QString("属于管理员");
    items[2].adminReason = QString("含系统扩展");
    // Only selected items count: item 2 is left out.
    const QSet<QString> selected{items[0].url, items[1].url};
    const QString text = ReviewTexts::confirmMessage(items, selected, 20, 2);
    EXPECT_TRUE(text.contains("\n\n其中 1 个应用需要管理员权限（属于管理员、含系统扩展或有系统级后台程序）"));
    EXPECT_TRUE(text.contains("\n\n以下 2 项删除后会有影响："));
    EXPECT_TRUE(text.endsWith(
        "\n\n⚠️ 有 2 组重复文件的所有副本都被选中，这些文件将一份都不保留！"));
    // Administrator note before impacts, impacts before the warning.
    EXPECT_LT(text.indexOf("管理员权限"), text.indexOf("删除后会有影响"));
}

TEST(ReviewTexts, FailureAlertShowsEightLinesThenCountAndHint)
{
    QStringList failures;
    for (int i = 0; i < 10; ++i)
        failures << QString("~/f%1：权限不足").arg(i);
    const QString withFDA = ReviewTexts::failureText(failures, true);
    const QStringList lines = withFDA.split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 8), failures.mid(0, 8));
    EXPECT_EQ(lines[8], "…等共 10 项");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "这些项目仍留在原处，没有被删除。App Store 安装的应用可能需要在文件管理器中手动删除。");

    const QString few = ReviewTexts::failureText(failures.mid(0, 8), false);
    EXPECT_FALSE(few.contains("…等共"));
    EXPECT_TRUE(few.endsWith("\n\n这些项目仍留在原处，没有被删除。标着“属于管理员”的，请在文件管理器中删除；"
                             "其余的点“去开启权限”，打开“Quelda 工具箱”的开关后，点橙色提示条上的“重新打开”再试。"));
}

TEST(CleanGroups, GroupsInFirstSeenOrderAndSumsEveryMember)
{
    QList<CleanItem> items{item("/b1", 1, "B"), item("/a1", 2, "A"), item("/b2", 4, "B")};
    items[2].blocked = QString("正在运行");
    const QList<CleanGroup> groups = CleanGroups::build(items);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, "B");
    EXPECT_EQ(groups[0].rows, (QList<int>{0, 2}));
    EXPECT_EQ(groups[0].size, 5); // blocked members count
    EXPECT_EQ(groups[0].selectable, 1);
    EXPECT_EQ(groups[1].start, 2);
    EXPECT_EQ(groups[1].name, "A");
    EXPECT_FALSE(CleanGroups::isFlat(groups));

    EXPECT_TRUE(CleanGroups::isFlat(CleanGroups::build({item("/x", 1), item("/y", 1)})));
    // Untitled items among titled ones form a section with an empty name where they first appear.
    const auto mixed = CleanGroups::build({item("/t", 1, "T"), item("/u", 1), item("/t2", 1, "T")});
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[1].name, "");
    EXPECT_FALSE(CleanGroups::isFlat(mixed));
}

TEST(ReviewTexts, ConfirmationSaysWhatAPackageManagerRemovesNeverReachesTheTrash)
{
    QList<CleanItem> items = withImpacts(3, Risk::caution);
    items[0].remover = Remover::flatpakSystem;
    items[0].adminReason = QString("系统范围安装的 Flatpak 应用");
    items[1].remover = Remover::package;
    items[1].adminReason = QString("由软件包管理器卸载");
    const QString text = ReviewTexts::confirmMessage(items, pathsOf(items), 30, 0);
    EXPECT_TRUE(text.contains("\n\n其中 2 个应用由安装它的软件包管理器卸载，不经过废纸篓，卸载后无法从废纸篓恢复"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("需要管理员权限"))
        << "their managers ask for a password themselves, not the file manager";
}
