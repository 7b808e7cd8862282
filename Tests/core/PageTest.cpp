/*
 * Checks the page catalogue, its search, its grouping and the strings in which the sidebar stores
 * its state. A page's raw value is a Chinese text, and the recent pages are stored as a
 * comma-separated list of these texts. Collapsed groups are stored in the same form by group
 * identifier. The SidebarState calls take the stored string and return the new one, so the tests
 * feed each result into the next call.
 */
#include "Page.h"
#include "PageGroup.h"
#include "SidebarState.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keeps the order of Pages::all(), so an expected list with several pages has to follow catalogue
// order as well.
QList<Page> matching(const QString& query)
{
    QList<Page> out;
    for (Page p : Pages::all()) {
        if (Pages::matches(p, query))
            out.append(p);
    }
    return out;
}

} // namespace

TEST(PageMatches, Table)
{
    struct Case {
        const char* query;
        QList<Page> expected;
    };
    // The query for the network page is typed with U+2011, the non-breaking hyphen, and not with
    // the ASCII one.
    const Case cases[] = {
        {"ZIP", {Page::archive}},
        {"  zip\t", {Page::archive}},
        {"清理", {Page::junk, Page::shots, Page::dev}},
        // No Xcode here: the subtitle names what this machine has.
        {"开发工具缓存", {Page::dev}},
        {"Xcode", {}},
        {"wi\u2011fi", {Page::network}},
        {"super+shift+v", {Page::clipboard}},
        {"no such thing", {}},
        // The query is not split: an inner space must occur as typed.
        {"uninstall app", {Page::apps}},
        {"junk app", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matching(QString::fromUtf8(c.query)), c.expected) << c.query;

    // Only spaces and tabs are trimmed; an empty query matches all 26 pages.
    EXPECT_EQ(matching(QStringLiteral("   ")).size(), 26);
    EXPECT_EQ(matching(QString()).size(), 26);
    EXPECT_TRUE(matching(QStringLiteral("\n")).isEmpty());
}

TEST(PageCatalogue, RawValuesRoundTripAndUnknownTextsGiveNoPage)
{
    // A set drops duplicates, so a size of 26 proves the raw values distinct. Two pages sharing
    // one could not both round-trip.
    QSet<QString> titles;
    for (Page p : Pages::all()) {
        EXPECT_EQ(Pages::fromRawValue(Pages::rawValue(p)), p);
        titles.insert(Pages::rawValue(p));
    }
    EXPECT_EQ(titles.size(), 26);
    EXPECT_EQ(Pages::fromRawValue(QStringLiteral("首页")), Page::home);
    // Unlike the search, this lookup is exact: a space before or after the title is enough to give
    // no page.
    for (const char* text : {"Home", "", " 首页", "首页 "})
        EXPECT_FALSE(Pages::fromRawValue(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(Pages::all().front(), Page::home);
    EXPECT_EQ(Pages::all().back(), Page::settings);
    EXPECT_EQ(Pages::otherPages(), (QList<Page>{Page::feedback, Page::settings}));
}

TEST(PageGroups, EveryPageButHomeFeedbackSettingsOnce)
{
    const QList<PageGroup> groups = PageGroup::all();
    EXPECT_EQ(groups, PageGroup::all());
    QStringList ids;
    QList<Page> seen;
    for (const PageGroup& g : groups) {
        ids.append(g.id);
        seen.append(g.pages);
    }
    EXPECT_EQ(ids, (QStringList{"clean", "phone", "desktop", "system", "security"}));
    // The 26 pages less the three outside the groups make 23. The total would miss one page listed
    // twice while another is left out, so the loop below counts each page.
    EXPECT_EQ(seen.size(), 23);
    for (Page p : Pages::all()) {
        const bool outside = p == Page::home || p == Page::feedback || p == Page::settings;
        EXPECT_EQ(seen.count(p), outside ? 0 : 1) << Pages::rawValue(p).toStdString();
    }
}

TEST(SidebarState, CollapseToggles)
{
    QString raw;
    // An absent identifier is added and a present one removed. The result is written in sorted
    // order, so clean comes before system although it was added later.
    raw = SidebarState::toggled(raw, "system");
    EXPECT_EQ(raw, "system");
    raw = SidebarState::toggled(raw, "clean");
    EXPECT_EQ(raw, "clean,system");
    raw = SidebarState::toggled(raw, "clean");
    EXPECT_EQ(raw, "system");
    raw = SidebarState::toggled(raw, "system");
    EXPECT_EQ(raw, "");

    // Empty pieces are dropped; unknown identifiers stay and sort in.
    EXPECT_EQ(SidebarState::collapsed(",,clean,,"), (QSet<QString>{"clean"}));
    EXPECT_EQ(SidebarState::toggled(",old,,clean,", "desktop"), "clean,desktop,old");
}

TEST(SidebarState, RecentPages)
{
    QString raw;
    for (Page p : {Page::apps, Page::junk, Page::apps})
        raw = SidebarState::remembered(raw, p);
    // The newest page comes first, and the second visit to apps moves it to the front instead of
    // listing it twice.
    EXPECT_EQ(raw, "应用管理,垃圾与缓存");

    // The pages outside the groups are not remembered, so the string comes back unchanged.
    for (Page p : {Page::home, Page::feedback, Page::settings})
        EXPECT_EQ(SidebarState::remembered(raw, p), raw);

    QString seven;
    for (Page p : {Page::apps, Page::junk, Page::dups, Page::dev, Page::monitor, Page::battery, Page::network})
        seven = SidebarState::remembered(seven, p);
    // Seven pages went in and six remain: apps, the oldest, fell off the end.
    EXPECT_EQ(seven, "网络工具,电池,系统监控,开发者清理,重复文件,垃圾与缓存");

    // Unknown names are skipped when read, kept when written.
    EXPECT_EQ(SidebarState::recent("电池,旧页面,,截图清理"), (QList<Page>{Page::battery, Page::shots}));
    EXPECT_EQ(SidebarState::remembered("旧页面", Page::disk), "磁盘分析,旧页面");
}
