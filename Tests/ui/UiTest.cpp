#include "Card.h"
#include "Fixture.h"
#include "Page.h"
#include "PageGroup.h"
#include "PermissionList.h"
#include "Style.h"
#include "Symbols.h"
#include "SystemAppearance.h"
#include "SystemLook.h"
#include "TileGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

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

TEST(TileGrid, TilesOfAFixedHeightGetTheirRowsInsideACard)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* card = new Card("卡片");
    auto* grid = new TileGrid(220, 10);
    for (int i = 0; i < 6; ++i) {
        auto* tile = new QPushButton(QString::number(i));
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addTile(tile);
    }
    card->addContent(grid);
    layout->addWidget(card);
    layout->addStretch(1);
    page.resize(800, 600);
    page.show();
    QTest::qWait(0);
    // Three columns fit the width, so two rows with 10 between them.
    const int row = grid->tiles().front()->sizeHint().height();
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(grid->height(), 2 * row + 10);
    for (const QWidget* tile : grid->tiles())
        EXPECT_EQ(tile->height(), row);
}

TEST(SystemLook, WindowsFollowTheAppearanceAndFadedTextKeepsItsRole)
{
    Fixture fx;
    const QPalette light = QApplication::palette();
    std::unique_ptr<QLabel> secondary(Style::label("次要", Style::Text::body, nullptr, true));
    std::unique_ptr<QLabel> warning(Style::label("警告", Style::Text::body));
    Style::setTextColor(warning.get(), Style::tint(Style::Tint::orange));
    SystemLook::follow();

    SystemAppearance::setDark(true);
    const QColor darkText = SystemLook::darkPalette().color(QPalette::WindowText);
    ASSERT_TRUE(waitFor([&] { return QApplication::palette().color(QPalette::Window) == SystemLook::darkPalette().color(QPalette::Window); }));
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText).rgb(), darkText.rgb());
    EXPECT_NEAR(secondary->palette().color(QPalette::WindowText).alphaF(), 0.55, 0.01);
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), Style::tint(Style::Tint::orange));

    SystemAppearance::setDark(false);
    ASSERT_TRUE(waitFor([&] { return QApplication::palette().color(QPalette::Window) == light.color(QPalette::Window); }));
    EXPECT_EQ(secondary->palette().color(QPalette::WindowText).rgb(), light.color(QPalette::WindowText).rgb());
}
