#include "Fixture.h"
#include "Page.h"
#include "PageGroup.h"
#include "PermissionList.h"
#include "Symbols.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(PermissionList, RowsFollowTheStatuses)
{
    Fixture fx;
    Permissions perms({[] { return true; }, [] { return false; }, [] { return false; }, [] { return true; },
                       [] { return true; }});
    PermissionList list(perms, true);
    using K = Permissions::Kind;
    for (K k : Permissions::allKinds)
        EXPECT_EQ(list.stateText(k), QStringLiteral("用到时询问"));
    list.show();
    EXPECT_EQ(list.stateText(K::fullDisk), QStringLiteral("已开启"));
    EXPECT_EQ(list.stateText(K::accessibility), QStringLiteral("去开启"));
    EXPECT_EQ(list.stateText(K::automation), QStringLiteral("用到时询问"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.stateText(K::notifications) == QStringLiteral("已开启"); }));

    perms.request(K::automation);
    EXPECT_TRUE(list.paneNote().startsWith(QStringLiteral("控制“访达”")));
}

TEST(Symbols, EveryPageAndGroupSymbolHasAnIcon)
{
    QStringList symbols;
    for (Page p : Pages::all())
        symbols.append(Pages::icon(p));
    for (const PageGroup& g : PageGroup::all())
        symbols.append(g.icon);
    for (const QString& s : symbols) {
        EXPECT_TRUE(Symbols::isKnown(s)) << s.toStdString();
        EXPECT_FALSE(Symbols::icon(s).isNull()) << s.toStdString();
    }
    EXPECT_FALSE(Symbols::isKnown(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}
