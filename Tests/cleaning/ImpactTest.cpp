/*
 * Checks which rule a cache name falls under, and which risk and text a cache or log name is
 * graded with. Names and expected results sit in tables walked by one loop, and each expectation
 * prints its name so that a failing row can be told apart. The first test compares rule positions,
 * because an earlier rule has to win over a later one that also fits. The second reaches its
 * graders through function pointers, so library caches, dot caches and logs share one loop.
 */
#include "Impact.h"
#include "JunkScanner.h"

#include <gtest/gtest.h>

namespace {

// Position of the rule that recognises a name (1-based), 0 for none.
int ruleNumber(const QString& name, const QList<Impact::Rule>& rules)
{
    // match returns a pointer into the list it was given, so subtracting the start of the list
    // gives the index: the fourth rule is 3 elements in and comes out as 4.
    const Impact::Rule* r = Impact::match(name, rules);
    return r ? int(r - rules.data()) + 1 : 0;
}

} // namespace

TEST(ImpactMatch, LibraryCacheNames)
{
    const struct {
        const char* name;
        int rule;
    } cases[] = {
        {"Google", 1},
        {"com.google.Chrome.canary", 1},
        {"Microsoft Edge", 4},
        {"com.apple.Safari", 7},
        {"com.apple.SafariServices", 0}, // the stem must end at ".", "-" or "_"
        {"pip-tools", 15},
        {"uv_cache", 15},
        {"pipenv", 0},
        {"uvx", 0},
        {"my-telegram", 0},
        {"Telegram", 10},
        {"com.tinyspeck.slackmacgap.ShipIt", 11}, // an earlier rule wins over shipit
        {"ShipIt", 20},
    };
    const auto& rules = Impact::libraryCacheRules();
    // The table names rules by position, so a rule added or removed shifts the numbers behind it.
    // This stops the test before such rows are compared.
    ASSERT_EQ(rules.size(), 20);
    for (const auto& c : cases)
        EXPECT_EQ(ruleNumber(c.name, rules), c.rule) << c.name;
    EXPECT_EQ(ruleNumber("Google", {}), 0);

    // Browser rules carry the browser note right behind their own text.
    const Impact::Rule* chrome = Impact::match("google", rules);
    EXPECT_TRUE(chrome->text.startsWith(
        "Chrome 等 Google 软件的网页缓存（图片、脚本、代码缓存）。删除后网页首次打开会慢一些。"));
    EXPECT_EQ(Impact::match("com.apple.safari", rules)->risk, Risk::system);
    EXPECT_FALSE(Impact::match("telegram", rules)->text.contains("删除后网页首次打开会慢一些"));
}

TEST(ImpactMatch, GradingOfCachesAndLogs)
{
    // The com.apple. prefix of a log is recognised in either case, but DiagnosticReports must be
    // spelled exactly: in small letters it is graded as an ordinary log.
    const struct {
        const char* name;
        Impact::Note (*grade)(const QString&);
        Risk risk;
        const char* textStart;
    } cases[] = {
        {"com.apple.Safari", JunkScanner::gradeLibraryCache, Risk::system, "Safari 网页缓存"},
        {"com.apple.akd", JunkScanner::gradeLibraryCache, Risk::system, "系统组件的缓存，系统会自动重建；部分"},
        {"MyEditor", JunkScanner::gradeLibraryCache, Risk::safe, "该应用的临时缓存"},
        {"AdsPower", JunkScanner::gradeLibraryCache, Risk::caution, "AdsPower"},
        {"huggingface", JunkScanner::gradeDotCache, Risk::caution, "AI 模型文件"},
        {"ms-playwright", JunkScanner::gradeDotCache, Risk::caution, "自动化测试用的浏览器"},
        {"bun", JunkScanner::gradeDotCache, Risk::safe, "包管理器的下载缓存"},
        {"mystery", JunkScanner::gradeDotCache, Risk::caution, "程序的缓存（这里的每个程序都把缓存放在这个文件夹）"},
        {"DiagnosticReports", Impact::log, Risk::system, "系统日志/崩溃报告"},
        {"com.apple.xpc.launchd", Impact::log, Risk::system, "系统日志/崩溃报告"},
        {"COM.APPLE.x", Impact::log, Risk::system, "系统日志/崩溃报告"},
        {"diagnosticreports", Impact::log, Risk::safe, "运行日志"},
        {"MyApp", Impact::log, Risk::safe, "运行日志"},
    };
    for (const auto& c : cases) {
        const Impact::Note note = c.grade(c.name);
        EXPECT_EQ(note.risk, c.risk) << c.name;
        EXPECT_TRUE(note.text.startsWith(QString::fromUtf8(c.textStart))) << c.name << " " << note.text.toStdString();
    }
}
