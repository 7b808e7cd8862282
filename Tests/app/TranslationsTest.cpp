#include "Localization.h"
#include "TranslationTable.h"

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Every table the application carries, including those of libraries without a
// test of their own table.
TEST(Translations, EveryEnglishTable)
{
    const QStringList tables = translationTables();
    EXPECT_GE(tables.size(), 15);
    for (const QString& name : tables)
        EXPECT_GT(checkTranslationTable(name), 10) << name.toStdString();
}

// The tables are one dictionary: a Chinese text means one English wherever it
// appears, since the first table that has it answers for every page.
TEST(Translations, EachChineseTextHasOneEnglish)
{
    QHash<QString, QString> english;
    QHash<QString, QString> firstTable;
    int shared = 0;
    for (const QString& name : translationTables()) {
        for (const auto& [chinese, translation] : translationPairs(name)) {
            const auto known = english.constFind(chinese);
            if (known == english.constEnd()) {
                english.insert(chinese, translation);
                firstTable.insert(chinese, name);
                continue;
            }
            ++shared;
            EXPECT_EQ(*known, translation) << chinese.toStdString() << ": " << firstTable.value(chinese).toStdString()
                                           << " and " << name.toStdString() << " differ";
        }
    }
    EXPECT_GT(shared, 20);
}

// A Chinese text shown here names this machine's parts, not those of the machine
// the texts were first written for; the one Mac left is another computer a zip
// file can be opened on.
TEST(Translations, ChineseTextsNameThisMachinesParts)
{
    static const QRegularExpression designedMachine(
        QStringLiteral("访达|这台 Mac|(?<!Windows 和 )(?<![A-Za-z])Mac(?![A-Za-z])|MacBook|macOS|⌘|⌃|⌥|"
                       "系统事件|Spotlight|启动台|活动监视器|Apple 芯片|FileVault|个人 › 应用程序|像以前一样|"
                       "程序坞会刷新一下|菜单栏面板底部|Library/Launch|共享 › 设为桌面图片|神奇效果|自动重启一下|"
                       "Xcode 缓存|权限只能在系统设置里撤销|登录项与扩展"));
    int checked = 0;
    for (const QString& name : translationTables()) {
        for (const QString& chinese : translationSources(name)) {
            const QString shown = Localization::forThisMachine(chinese);
            EXPECT_FALSE(designedMachine.match(shown).hasMatch()) << shown.toStdString();
            checked += shown != chinese;
        }
    }
    EXPECT_GT(checked, 25);
}
