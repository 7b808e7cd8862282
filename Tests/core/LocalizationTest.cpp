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
