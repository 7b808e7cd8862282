#include "Localization.h"
#include "Fixture.h"
#include "Language.h"
#include "PreferenceDomain.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

TEST(L, FillsPlaceholdersInOrder)
{
    struct Case {
        QString result;
        const char* expected;
    };
    const Case cases[] = {
        {L("{0}：{1}", "a", "b"), "a：b"},
        {L("可用 {0} / 共 {1}", "5 GB"), "可用 5 GB / 共 {1}"},
        {L("没有条目的文字 {0}", 42), "没有条目的文字 42"},
        {L("{0} 和 {1}", "x{1}", "y"), "xy 和 y"},
        {L("{0}{0}", qint64(-7)), "-7-7"},
        {L("多余 {0}", 1, 2, 3), "多余 1"},
        {L("纯文本"), "纯文本"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, QString::fromUtf8(c.expected));
}

TEST(AppLanguage, StoresOnlyInTheApplicationsOwnDomain)
{
    Fixture fx;
    // A system-wide language list is not an override.
    PreferenceDomain::named(PreferenceDomain::globalDomain).set("AppleLanguages", QStringList{"en", "de"});
    EXPECT_EQ(AppLanguage::current(), QString());

    AppLanguage::set("en");
    EXPECT_EQ(AppLanguage::current(), "en");
    EXPECT_EQ(Defaults::standard().persistentDomain().value("AppleLanguages").toStringList(), QStringList{"en"});
    AppLanguage::set("");
    EXPECT_EQ(AppLanguage::current(), QString());
    EXPECT_FALSE(Defaults::standard().persistentDomain().contains("AppleLanguages"));

    ASSERT_EQ(AppLanguage::options().size(), 3u);
    EXPECT_EQ(AppLanguage::options()[1].code, "zh-Hans");
    EXPECT_EQ(AppLanguage::options()[2].name, "English");
}

TEST(Language, OverrideThenSystemThenChinese)
{
    using Language::Interface;
    EXPECT_EQ(Language::choose("en", {"zh_CN.UTF-8"}), Interface::English);
    EXPECT_EQ(Language::choose("zh-Hans", {"en_US.UTF-8"}), Interface::Chinese);
    EXPECT_EQ(Language::choose("", {"en_GB.UTF-8"}), Interface::English);
    EXPECT_EQ(Language::choose("", {"de_DE.UTF-8", "en"}), Interface::English);
    EXPECT_EQ(Language::choose("", {}), Interface::Chinese);
}

// Qt's own texts (dialog buttons, the file dialog) speak the interface language too.
TEST(Localization, QtsOwnTextsFollowTheInterfaceLanguage)
{
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    ASSERT_TRUE(Localization::installQtTranslations()); // tests run in Chinese
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_NE(lookIn, "Look in:");
    EXPECT_TRUE(std::any_of(lookIn.begin(), lookIn.end(), [](QChar c) { return c.script() == QChar::Script_Han; }))
        << lookIn.toStdString();
}

// The Chinese interface names this machine's parts; the rest of a text stays as written.
TEST(L, ChineseTextsNameThisMachine)
{
    struct Case {
        const char* written;
        const char* shown;
    };
    const Case cases[] = {
        {"这台 Mac 上没有 iPhone 备份。", "这台电脑上没有 iPhone 备份。"},
        {"在访达中显示", "在文件管理器中显示"},
        {"需要管理员密码（{0}）：卸载时访达会弹出密码框", "需要管理员密码（{0}）：卸载时系统会弹出密码框"},
        {"下载到 Mac", "下载到电脑"},
        {"传统 ZIP 加密，Windows 和 Mac 都能直接打开", "传统 ZIP 加密，Windows 和 Mac 都能直接打开"},
        {"这台 Mac 没有内置电池。在 MacBook 上会显示电池健康度、循环次数和电量历史。",
         "这台电脑没有内置电池。在笔记本电脑上会显示电池健康度、循环次数和电量历史。"},
        // Keys read as a PC keyboard labels them.
        {"⌃⌥←", "Ctrl+Alt+←"},
        {"⌥ Space", "Alt+Space"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L(c.written), QString::fromUtf8(c.shown)) << c.written;
    EXPECT_EQ(L("访达未能移除：{0}", "a/访达"), "未能移除：a/访达"); // arguments are not the text's words
}

// Chinese has one form for every count; the count fills its placeholder like a number.
TEST(L, CountFillsItsPlaceholder)
{
    EXPECT_EQ(L("共 {0} 项 · {1}", Count(1), "2 MB"), "共 1 项 · 2 MB");
    EXPECT_EQ(L("{0}：已选 {1} 张", "甲", Count(0)), "甲：已选 0 张");
}
