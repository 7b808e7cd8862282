#include "AndroidAppList.h"
#include "AndroidFileBrowser.h"
#include "AndroidFileModel.h"
#include "AndroidTestSupport.h"
#include "AndroidView.h"
#include "ByteCount.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Message = AndroidManager::Message;

// A page over a ready phone showing /sdcard/DCIM: a folder and three files.
struct Tabs {
    AndroidWorld w;
    std::unique_ptr<AndroidView> page;
    AndroidFileBrowser* files = nullptr;

    Tabs()
    {
        w.readyPhone();
        w.adb.fallback({});
        w.manager->setPath("/sdcard/DCIM");
        w.manager->setFiles({{"Camera", true, 0, "2024-01-05 10:20"},
                             {"a.jpg", false, 1200, "2024-01-05 10:20"},
                             {"b.mp4", false, 5, "2024-01-05 10:20"},
                             {"c.txt", false, 7, "2024-01-05 10:20"}});
        page = std::make_unique<AndroidView>(*w.manager);
        files = page->findChild<AndroidFileBrowser*>("fileBrowser");
    }

    QTableView* list() const { return files->list(); }
    int row(const QString& name) const { return files->model()->rowOf(name); }

    void select(const QStringList& names)
    {
        QItemSelection selection;
        for (const QString& n : names)
            selection.select(files->model()->index(row(n), 0), files->model()->index(row(n), 2));
        list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    QStringList selectedRows() const
    {
        QStringList names;
        for (const QModelIndex& i : list()->selectionModel()->selectedRows())
            names.append(files->model()->file(i.row()).name);
        names.sort();
        return names;
    }

    template <typename T>
    T* find(const char* name) const
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    QMessageBox* dialog(const char* name) const
    {
        for (QMessageBox* box : page->findChildren<QMessageBox*>(QString::fromLatin1(name))) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

    void drop(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        QMimeData mime;
        mime.setUrls(urls);
        // A drop reaches the widget that took the drag's entry, as from a file manager.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &drop);
    }
};

QStringList texts(const QList<QAction*>& actions)
{
    QStringList t;
    for (QAction* a : actions) {
        if (!a->isSeparator())
            t.append(a->text());
    }
    return t;
}

QAction* action(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

} // namespace

TEST(AndroidTabs, DisplayPath)
{
    EXPECT_EQ(AndroidFileBrowser::displayPath("/sdcard"), "内部存储");
    EXPECT_EQ(AndroidFileBrowser::displayPath("/sdcard/DCIM/Camera"), "内部存储 › DCIM › Camera");
    EXPECT_EQ(AndroidFileBrowser::displayPath("/storage/emulated/0"), "内部存储 › storage › emulated › 0");
    EXPECT_EQ(AndroidFileBrowser::displayPath("/sdcard/Backup/sdcard_old"), "内部存储 › Backup › sdcard_old");
    EXPECT_EQ(AndroidFileBrowser::displayPath("/"), "内部存储 › ");
}

TEST(AndroidTabs, Icons)
{
    const QList<QPair<QString, QString>> cases = {
        {"Photo.JPG", "photo"},     {"a.heic", "photo"},         {"clip.3gp", "film"},
        {"v.MKV", "film"},          {"song.flac", "music.note"}, {"call.amr", "music.note"},
        {"app.apk", "shippingbox"}, {"slides.pptx", "doc.text"}, {"notes.txt", "doc.text"},
        {"a.7z", "doc.zipper"},     {"archive.tar.gz", "doc"},   {"README", "doc"},
        {".nomedia", "doc"},
    };
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(AndroidFileModel::symbol(name), symbol) << name.toStdString();
}

// What a row shows: the name, a file's size, the date; a folder shows no size.
TEST(AndroidTabs, Rows)
{
    Tabs t;
    AndroidFileModel* model = t.files->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, AndroidFileModel::name).data().toString(), "Camera");
    EXPECT_EQ(model->index(0, AndroidFileModel::size).data().toString(), "");
    EXPECT_EQ(model->index(1, AndroidFileModel::size).data().toString(), ByteCount::file(1200));
    EXPECT_EQ(model->index(1, AndroidFileModel::date).data().toString(), "2024-01-05 10:20");
    EXPECT_FALSE(model->index(1, AndroidFileModel::name).data(Qt::DecorationRole).value<QIcon>().isNull());
}

// The selection names files of one folder of one phone: a change of either empties it.
TEST(AndroidTabs, SelectionFollowsTheFolder)
{
    Tabs t;
    auto* pull = t.find<QPushButton>("pullButton");
    auto* remove = t.find<QPushButton>("deleteButton");
    EXPECT_FALSE(pull->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    t.select({"a.jpg", "c.txt"});
    EXPECT_EQ(t.page->selection(), QSet<QString>({"a.jpg", "c.txt"}));
    EXPECT_TRUE(pull->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    // Listed again after a change in the same folder: the same names stay selected.
    t.w.manager->setFiles({{"a.jpg", false, 1200, ""}, {"c.txt", false, 7, ""}, {"d.png", false, 1, ""}});
    EXPECT_EQ(t.selectedRows(), QStringList({"a.jpg", "c.txt"}));

    t.w.manager->setPath("/sdcard/Download");
    EXPECT_TRUE(t.page->selection().isEmpty());
    EXPECT_TRUE(t.selectedRows().isEmpty());
    EXPECT_FALSE(pull->isEnabled());

    t.select({"d.png"});
    t.w.manager->setSerial(QStringLiteral("OTHER"));
    EXPECT_TRUE(t.page->selection().isEmpty());
    EXPECT_TRUE(t.selectedRows().isEmpty());
}

// A camera folder of 20,000 entries: listed, sorted and shown, and all of it
// selectable at once.
TEST(AndroidTabs, LargeFolder)
{
    Tabs t;
    QByteArray listing = "total 80000\n";
    for (int i = 20000; i > 0; --i) {
        const QByteArray name = (i % 3 ? "IMG_" : "img_") + QByteArray::number(i) + ".jpg";
        listing += "-rw-rw---- 1 u0_a1 media_rw " + QByteArray::number(i) + " 2024-01-05 10:20 " + name + "\n";
    }
    listing += "drwxrwx--x 2 u0_a1 media_rw 3452 2024-01-05 10:20 Trips\n";
    t.w.adb.answer(AndroidWorld::onPhone({"shell", "ls -lab '/sdcard/DCIM/Camera/'"}), {listing});
    t.w.manager->list("/sdcard/DCIM/Camera");
    ASSERT_TRUE(waitFor([&] { return t.w.manager->path() == "/sdcard/DCIM/Camera"; }));
    AndroidFileModel* model = t.files->model();
    ASSERT_EQ(model->rowCount(), 20001);
    EXPECT_EQ(model->file(0).name, "Trips");
    // Digit runs compare by value, case is ignored.
    EXPECT_EQ(model->file(1).name, "IMG_1.jpg");
    EXPECT_EQ(model->file(3).name, "img_3.jpg");
    EXPECT_EQ(model->file(10).name, "IMG_10.jpg");
    EXPECT_EQ(model->file(20000).name, "IMG_20000.jpg");
    // The view reads the rows through the model from the manager's own records,
    // sorted before they reached the main thread: nothing copied or sorted again.
    EXPECT_TRUE(model->files().sharesRecordsWith(t.w.manager->files()));
    EXPECT_EQ(model->data(model->index(2, AndroidFileModel::name), Qt::DisplayRole).toString(), "IMG_2.jpg");
    EXPECT_EQ(model->data(model->index(2, AndroidFileModel::date), Qt::DisplayRole).toString(), "2024-01-05 10:20");
    EXPECT_EQ(model->rowOf("img_3.jpg"), 3);
    t.select({"IMG_10.jpg", "Trips", "IMG_2.jpg"});
    EXPECT_EQ(names(t.page->selectedFiles()), QStringList({"Trips", "IMG_2.jpg", "IMG_10.jpg"}));

    t.list()->selectAll();
    EXPECT_EQ(t.page->selection().size(), 20001);
    EXPECT_EQ(t.page->selectedFiles().size(), 20001);
}

namespace {

// The file model as the list sees it, counting the rows the list asks about.
class CountingFileModel : public AndroidFileModel {
public:
    mutable QSet<int> rowsAsked;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        rowsAsked.insert(row);
        return AndroidFileModel::index(row, column, parent);
    }
};

} // namespace

// A folder as large as a camera's arrives in one reset, and the shown list asks only
// for the rows on screen, at the top and after a scroll to the end: a view that
// laid out every row on the main thread would ask for all of them.
TEST(AndroidTabs, LargeFolderShownAsksOnlyForRowsOnScreen)
{
    Tabs t;
    t.page->resize(900, 700);
    t.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.page.get(), patienceMs));
    CountingFileModel counting;
    t.list()->setModel(&counting);
    QList<AndroidFile> many;
    for (int i = 0; i < 20000; ++i)
        many.append({"IMG_" + QString::number(i) + ".jpg", false, i, "2024-01-05 10:20"});
    counting.setFiles(AndroidListing::of(many));
    QCoreApplication::processEvents();
    t.list()->grab();
    EXPECT_LT(counting.rowsAsked.size(), 200);
    EXPECT_TRUE(counting.rowsAsked.contains(0));

    counting.rowsAsked.clear();
    t.list()->scrollToBottom();
    QCoreApplication::processEvents();
    t.list()->grab();
    EXPECT_LT(counting.rowsAsked.size(), 200);
    const QPoint lastLine(4, t.list()->viewport()->height() - 2);
    EXPECT_EQ(t.list()->indexAt(lastLine).row(), 19999);
    t.list()->setModel(t.files->model());
    t.page->hide();
}

// A double click opens a folder and clears the selection; on a file it only clears it.
TEST(AndroidTabs, DoubleClick)
{
    Tabs t;
    t.select({"a.jpg"});
    emit t.list()->doubleClicked(t.files->model()->index(t.row("c.txt"), 0));
    EXPECT_TRUE(t.page->selection().isEmpty());
    EXPECT_FALSE(t.w.manager->listing());

    emit t.list()->doubleClicked(t.files->model()->index(t.row("Camera"), 0));
    EXPECT_TRUE(t.w.manager->listing());
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.calls().last(), AndroidWorld::onPhone({"shell", "ls -lab '/sdcard/DCIM/Camera/'"}));
}

// A row's menu acts on the selection when the row is part of it, else on the row:
// downloading leaves the selection alone, deleting makes the row the selection.
TEST(AndroidTabs, ContextMenu)
{
    Tabs t;
    t.select({"a.jpg", "b.mp4"});
    std::unique_ptr<QMenu> folder(t.files->contextMenu(t.row("Camera"), nullptr));
    EXPECT_EQ(texts(folder->actions()), QStringList({"打开", "下载到电脑", "删除"}));

    std::unique_ptr<QMenu> other(t.files->contextMenu(t.row("c.txt"), nullptr));
    EXPECT_EQ(texts(other->actions()), QStringList({"下载到电脑", "删除"}));
    action(other.get(), "下载到电脑")->trigger();
    EXPECT_EQ(t.w.manager->busy(), "正在下载 1 项到“下载”文件夹…");
    EXPECT_EQ(t.page->selection(), QSet<QString>({"a.jpg", "b.mp4"}));
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.calls().last().mid(0, 4), AndroidWorld::onPhone({"pull", "/sdcard/DCIM/c.txt"}));

    std::unique_ptr<QMenu> selected(t.files->contextMenu(t.row("b.mp4"), nullptr));
    action(selected.get(), "下载到电脑")->trigger();
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.calls().last().mid(0, 5),
              AndroidWorld::onPhone({"pull", "/sdcard/DCIM/a.jpg", "/sdcard/DCIM/b.mp4"}));

    t.page->show();
    action(other.get(), "删除")->trigger();
    EXPECT_EQ(t.page->selection(), QSet<QString>({"c.txt"}));
    QMessageBox* box = t.dialog("deleteDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "从手机上删除 1 项？");
    box->reject();
    t.page->hide();
}

// A drop of APK files alone installs them; anything else in it, or a folder, is copied.
TEST(AndroidTabs, Drops)
{
    Tabs t;
    const QString a = Fixture::write(t.w.fixture.inHome("a.apk"), "a");
    const QString b = Fixture::write(t.w.fixture.inHome("b.APK"), "b");
    const QString photo = Fixture::write(t.w.fixture.inHome("photo.jpg"), "p");
    const QString folder = Fixture::mkdir(t.w.fixture.inHome("Trip"));

    t.drop({a, b});
    EXPECT_EQ(t.w.manager->busy(), "正在安装 a.apk…（手机上可能要点“继续安装”）");
    ASSERT_TRUE(waitFor([&] { return t.w.adb.count(AndroidWorld::onPhone({"install", "-r", b})) == 1; }));
    AndroidWorld::settle();

    t.drop({a, photo});
    EXPECT_EQ(t.w.manager->busy(), "正在传 2 项到手机…");
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.count(AndroidWorld::onPhone({"push", a, photo, "/sdcard/DCIM/"})), 1);

    t.drop({folder});
    EXPECT_EQ(t.w.manager->busy(), "正在传 1 项到手机…");
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.count(AndroidWorld::onPhone({"push", folder, "/sdcard/DCIM/"})), 1);
}

// "空文件夹" says so only once the listing has answered.
TEST(AndroidTabs, EmptyFolder)
{
    Tabs t;
    auto* empty = t.find<QLabel>("emptyFolder");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "空文件夹");
    EXPECT_FALSE(empty->isVisibleTo(t.list()));
    t.w.manager->setListing(true);
    t.w.manager->setFiles({});
    EXPECT_FALSE(empty->isVisibleTo(t.list()));
    t.w.manager->setListing(false);
    EXPECT_TRUE(empty->isVisibleTo(t.list()));
}

// The bar: back is off at the storage folder, the menu names the folder and offers
// the shortcuts.
TEST(AndroidTabs, FolderBar)
{
    Tabs t;
    auto* back = t.find<QPushButton>("backButton");
    auto* menu = t.find<QPushButton>("folderMenu");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(menu->text(), "内部存储 › DCIM");
    t.w.manager->setPath("/sdcard");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(menu->text(), "内部存储");
    t.w.manager->setPath("/");
    EXPECT_TRUE(back->isEnabled());

    t.w.manager->setShortcuts({{"相机照片", "/sdcard/DCIM/Camera"}, {"下载", "/sdcard/Download"}});
    EXPECT_EQ(texts(menu->menu()->actions()), QStringList({"内部存储", "相机照片", "下载"}));
    menu->menu()->actions().at(2)->trigger();
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.calls().last(), AndroidWorld::onPhone({"shell", "ls -lab '/sdcard/Download/'"}));
}

// The upload panel takes files and folders alike; what is chosen goes to the phone.
TEST(AndroidTabs, Upload)
{
    Tabs t;
    const QString folder = Fixture::mkdir(t.w.fixture.inHome("Trip"));
    t.page->show();
    t.files->pickUpload();
    auto* dialog = t.find<QFileDialog>("uploadDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->selectFile(folder);
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(t.w.manager->busy(), "正在传 1 项到手机…");
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.count(AndroidWorld::onPhone({"push", folder, "/sdcard/DCIM/"})), 1);
    t.page->hide();
}

// The application tab: the filter, the uninstall button of a row and the APK panel.
TEST(AndroidTabs, Applications)
{
    Tabs t;
    t.w.manager->setPackages({"com.example.app", "com.tencent.mm", "com.tencent.mobileqq"});
    t.page->setTab(1);
    t.page->resize(900, 1200);
    t.page->show();
    auto* apps = t.page->findChild<AndroidAppList*>("appList");
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->filter()->placeholderText(), "筛选包名");
    apps->filter()->setText("TENCENT");
    QAbstractItemModel* shown = apps->list()->model();
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->index(0, 0).data().toString(), "com.tencent.mm");
    EXPECT_EQ(t.page->appFilter, "TENCENT");

    const QRect row = apps->list()->visualRect(shown->index(0, 0));
    QTest::mouseClick(apps->list()->viewport(), Qt::LeftButton, {}, AndroidAppList::uninstallButtonRect(row).center());
    EXPECT_EQ(t.page->uninstalling(), "com.tencent.mm");
    QMessageBox* box = t.dialog("uninstallDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "卸载 com.tencent.mm？");
    box->reject();

    const QString a = Fixture::write(t.w.fixture.inHome("a.apk"), "a");
    t.page->pickAPK();
    auto* panel = t.find<QFileDialog>("apkDialog");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(panel->nameFilters().join(' ').contains("*.apk"));
    emit panel->filesSelected({a});
    EXPECT_EQ(t.w.manager->busy(), "正在安装 a.apk…（手机上可能要点“继续安装”）");
    panel->reject();
    AndroidWorld::settle();
    t.page->hide();
}
