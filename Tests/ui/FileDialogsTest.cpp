#include "FileDialogs.h"
#include "DateText.h"
#include "Localization.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

// A page's file dialog lists a folder as a folder and its dates as the interface
// language writes them, whatever the process's locale says.
TEST(FileDialogs, FolderKindAndDatesInTheInterfaceLanguage)
{
    Localization::installQtTranslations(); // tests run in Chinese
    FileDialogs::followInterfaceLanguage();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("子文件夹")));
    const QString folder = dir.filePath(QStringLiteral("子文件夹"));
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6));
    const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ASSERT_EQ(utime(folder.toLocal8Bit().constData(), &times), 0);

    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel* model = tree->model();
    QModelIndex row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex root = tree->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r) {
            if (model->index(r, 0, root).data().toString() == QStringLiteral("子文件夹"))
                row = model->index(r, 0, root);
        }
        return row.isValid();
    }, patienceMs));
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
    EXPECT_EQ(row.siblingAtColumn(3).data().toString(), DateText::locale().toString(when, QLocale::ShortFormat));
    EXPECT_TRUE(row.siblingAtColumn(3).data().toString().contains(QStringLiteral("2021")));
}
