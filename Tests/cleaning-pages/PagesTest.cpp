#include "AppSort.h"
#include "ByteCount.h"
#include "CleanListModel.h"
#include "CleanListView.h"
#include "Fixture.h"
#include "FolderChips.h"
#include "ListPage.h"
#include "PageTestSupport.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using PageTestSupport::child;
using PageTestSupport::item;

namespace {

CleanItem app(const QString& title, qint64 size, std::optional<QDateTime> used = std::nullopt)
{
    CleanItem i = item("/Applications/" + title + ".app", size);
    i.title = title;
    i.date = used;
    return i;
}

QStringList titles(const QList<CleanItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.title;
    return out;
}

QStringList visibleChips(const FolderChips& chips)
{
    QStringList out;
    for (auto* label : chips.findChildren<QLabel*>("chipPath"))
        if (label->parentWidget()->isVisibleTo(const_cast<FolderChips*>(&chips)))
            out << label->text();
    return out;
}

} // namespace

TEST(AppsView, SortsBySizeNameOrLastUseKeepingTiesInOrder)
{
    const QDateTime old = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime recent = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QList<CleanItem> items{app("app 10", 5, recent), app("App 2", 5), app("Zed", 9, old), app("beta", 1),
                                 app("Alpha", 5, recent)};
    const struct {
        int sort;
        QStringList expected;
    } cases[] = {
        {AppSort::bySize, {"Zed", "app 10", "App 2", "Alpha", "beta"}},
        {AppSort::byName, {"Alpha", "App 2", "app 10", "beta", "Zed"}},
        {AppSort::leastRecentlyUsed, {"App 2", "beta", "Zed", "app 10", "Alpha"}},
        {7, {"Zed", "app 10", "App 2", "Alpha", "beta"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(AppSort::sorted(items, c.sort)), c.expected) << c.sort;
}

TEST(AppsView, ShowsAFreshScanInTheChosenOrderAndResortsOnAChoice)
{
    Fixture fx;
    Prefs prefs;
    prefs.setAppSort(AppSort::byName);
    ScanModel model(false, [](const ScanModel::Reporter&) {
        return QList<CleanItem>{app("b", 1), app("App 10", 3), app("App 2", 2)};
    });
    ListPage view(Page::apps, model, prefs);
    view.list().startScan();
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));
    EXPECT_EQ(titles(model.items()), (QStringList{"App 2", "App 10", "b"}));

    child<SegmentedPicker>(&view, "sortPicker")->choose(0);
    EXPECT_EQ(prefs.appSort(), 0);
    EXPECT_EQ(titles(model.items()), (QStringList{"App 10", "App 2", "b"}));
}

TEST(ScreenshotsView, AgeChangeRescansOnlyAfterAScanWithTheNewAge)
{
    Fixture fx;
    Prefs prefs;
    ScanModel model(false);
    ListPage view(Page::shots, model, prefs);
    auto* picker = child<SegmentedPicker>(&view, "agePicker");

    picker->choose(1); // 7 days, before any scan: nothing starts
    EXPECT_EQ(prefs.shotDays(), 7);
    EXPECT_FALSE(model.scanning());

    view.list().startScan();
    ASSERT_TRUE(waitFor([&] { return model.scanned() && !model.scanning(); }));
    // The scanner now installed is bound to the age of that moment; a new age rebinds and scans.
    picker->choose(2);
    EXPECT_EQ(prefs.shotDays(), 30);
    EXPECT_TRUE(model.scanning());
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
}

TEST(FolderPages, ScanUsesTheFoldersListedWhenItStarts)
{
    Fixture fx;
    Prefs prefs;
    const QString a = Fixture::mkdir(fx.inHome("Desktop/a"));
    Fixture::mkdir(fx.inHome("Documents/b"));
    prefs.setInvalidRoots({fx.inHome("Desktop")});
    ScanModel model(false);
    ListPage view(Page::invalid, model, prefs);
    view.scan();
    ASSERT_TRUE(waitFor([&] { return model.scanned() && !model.scanning(); }));
    QStringList found;
    for (const auto& i : model.items())
        found << i.url;
    EXPECT_TRUE(found.contains(a)) << found.join(", ").toStdString();
    EXPECT_FALSE(found.contains(fx.inHome("Documents/b")));

    // The duplicates page binds its folders and size the same way.
    prefs.setDupRoots({fx.inHome("Desktop")});
    prefs.setDupMinSize(1);
    Fixture::writeSized(fx.inHome("Desktop/one.bin"), 2000, 'x');
    Fixture::writeSized(fx.inHome("Desktop/two.bin"), 2000, 'x');
    ScanModel dups(true);
    ListPage dupView(Page::dups, dups, prefs);
    dupView.scan();
    ASSERT_TRUE(waitFor([&] { return dups.scanned() && !dups.scanning(); }));
    EXPECT_EQ(dups.items().size(), 2);
}

TEST(FolderPages, DuplicateGroupHeadersSayWhatIsLeftAfterAMoveToTheTrash)
{
    Fixture fx;
    Prefs prefs;
    prefs.setDupRoots({fx.inHome("Documents")});
    prefs.setDupMinSize(1);
    QStringList copies;
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        copies << Fixture::writeSized(fx.inHome("Documents/") + name, 4096, 'x');
    Fixture::writeSized(fx.inHome("Documents/p.bin"), 2048, 'y');
    Fixture::writeSized(fx.inHome("Documents/q.bin"), 2048, 'y');
    ScanModel model(true);
    ListPage view(Page::dups, model, prefs);
    view.scan();
    ASSERT_TRUE(waitFor([&] { return model.scanned() && !model.scanning(); }));
    ASSERT_EQ(model.groups().size(), 2);
    ASSERT_TRUE(model.groups()[0].name.contains("3 份"));
    const QString second = model.groups()[1].name;

    // The copy the group's title names stays out of the selection.
    QString copy;
    for (const CleanItem& item : model.items())
        if (copies.contains(item.url) && item.preselected)
            copy = item.url;
    model.setSelected({copy});
    model.trashSelected();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));
    ASSERT_FALSE(QFile::exists(copy));

    auto* list = child<QAbstractItemView>(&view, "list");
    ASSERT_NE(list, nullptr);
    QStringList headers;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex index = list->model()->index(r, 0);
        if (index.data(CleanListModel::KindRole).toInt() == int(CleanListModel::Kind::group))
            headers << index.data().toString();
    }
    ASSERT_EQ(headers.size(), 2);
    EXPECT_TRUE(headers[0].startsWith("#1  ")) << qPrintable(headers[0]);
    EXPECT_TRUE(headers[0].endsWith(" · 2 份 · 可释放 " + ByteCount::file(4096))) << qPrintable(headers[0]);
    EXPECT_EQ(headers[1], second);
}

TEST(FolderChips, AppendsNewFoldersInOrderAndRemovesEveryEqualEntry)
{
    EXPECT_EQ(FolderChips::appended({"/a", "/b"}, {"/c", "/a", "/d"}), (QStringList{"/a", "/b", "/c", "/d"}));
    EXPECT_EQ(FolderChips::removed({"/a", "/b", "/a", "/c"}, "/a"), (QStringList{"/b", "/c"}));

    Fixture fx;
    QStringList list{fx.inHome("Pictures"), "/srv/data"};
    FolderChips chips([&] { return list; }, [&](const QStringList& l) { list = l; });
    EXPECT_EQ(visibleChips(chips), (QStringList{"~/Pictures", "/srv/data"}));

    chips.setPicker([](QWidget*) { return std::optional<QStringList>(std::nullopt); });
    chips.pick();
    EXPECT_EQ(list.size(), 2);
    chips.setPicker([&](QWidget*) { return std::optional<QStringList>({"/srv/data", fx.inHome("Music"), "/opt/x"}); });
    chips.pick();
    EXPECT_EQ(list, (QStringList{fx.inHome("Pictures"), "/srv/data", fx.inHome("Music"), "/opt/x"}));
    EXPECT_EQ(visibleChips(chips).size(), 4);
    // Too narrow for one line, the chips take more lines and each shows in full.
    chips.show();
    chips.resize(300, chips.heightForWidth(300));
    chips.layout()->activate();
    int lines = 0;
    for (auto* label : chips.findChildren<QLabel*>("chipPath")) {
        const QWidget* chip = label->parentWidget();
        if (!chip->isVisibleTo(&chips))
            continue;
        EXPECT_TRUE(chips.rect().contains(QRect(chip->mapTo(&chips, QPoint(0, 0)), chip->size())))
            << label->text().toStdString();
        lines += chip->x() == 0;
    }
    EXPECT_GE(lines, 2);

    // Remove the second chip by its button.
    QToolButton* remove = nullptr;
    for (auto* b : chips.findChildren<QToolButton*>("removeChip"))
        if (b->parentWidget()->findChild<QLabel*>("chipPath")->text() == "/srv/data")
            remove = b;
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(list, (QStringList{fx.inHome("Pictures"), fx.inHome("Music"), "/opt/x"}));
    EXPECT_EQ(visibleChips(chips), (QStringList{"~/Pictures", "~/Music", "/opt/x"}));
}
