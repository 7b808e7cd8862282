// Changing the selected phone: nothing of the previous phone stays on screen, and
// nothing it still answers reaches the page.
#include "AndroidFileBrowser.h"
#include "AndroidFileModel.h"
#include "AndroidOverviewCard.h"
#include "AndroidTestSupport.h"
#include "AndroidView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using Message = AndroidManager::Message;

// Two ready phones, each with its own storage, A selected and loaded.
struct TwoPhones {
    AndroidWorld w;
    QString a, b; // their storage folders

    TwoPhones()
    {
        a = w.adb.phone("A1");
        b = w.adb.phone("B2");
        Fixture::write(a + "/sdcard/only-on-a.txt", "a");
        Fixture::write(b + "/sdcard/only-on-b.txt", "b");
        w.listing("A1\tdevice model:Phone_A\nB2\tdevice model:Phone_B\n");
        w.manager->setAdb(w.adbPath());
        w.manager->refreshDevices();
        AndroidWorld::settle(); // the list, which loads A
        AndroidWorld::settle(); // A's data
    }
};

} // namespace

TEST(AndroidSwitch, ThePickerShowsOnlyTheNewPhoneAndDeletesOnIt)
{
    TwoPhones t;
    ASSERT_EQ(t.w.manager->serial(), "A1");
    ASSERT_EQ(names(t.w.manager->files()), QStringList{"only-on-a.txt"});
    AndroidView page(*t.w.manager);
    auto* picker = page.findChild<QComboBox*>("devicePicker");
    ASSERT_NE(picker, nullptr);

    picker->activated(picker->findData("B2"));
    // At once, before the new phone answers: nothing of A's is left to act on.
    EXPECT_TRUE(t.w.manager->files().isEmpty());
    EXPECT_EQ(t.w.manager->info(), std::nullopt);
    EXPECT_TRUE(t.w.manager->packages().isEmpty());
    AndroidWorld::settle();
    EXPECT_EQ(names(t.w.manager->files()), QStringList{"only-on-b.txt"});

    // Deleting from the list now shown removes B's file, on B.
    page.setSelection({"only-on-b.txt"});
    page.confirmDelete();
    auto* box = page.findChild<QMessageBox*>("deleteDialog");
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == "删除")
            button->click();
    }
    AndroidWorld::settle();
    EXPECT_EQ(t.w.adb.count({"-s", "B2", "shell", "rm -rf '/sdcard/only-on-b.txt'"}), 1);
    EXPECT_FALSE(QFile::exists(t.b + "/sdcard/only-on-b.txt"));
    EXPECT_TRUE(QFile::exists(t.a + "/sdcard/only-on-a.txt"));
}

// Whatever the previous phone answers after the change, listing, figures,
// applications or an operation's outcome, is dropped; and its operation no longer
// holds the new phone's buttons.
TEST(AndroidSwitch, LateAnswersOfThePreviousPhoneAreDropped)
{
    TwoPhones t;
    const auto slow = [](QByteArray out) { return FakeAdb::Answer(std::move(out), {}, 0, 0.2); };
    t.w.adb.answer({"-s", "A1", "shell", "ls -lab '/sdcard/Music/'"},
                   slow("-rw-rw---- 1 u g 5 2024-01-05 10:20 late.mp3\n"));
    t.w.adb.answer({"-s", "A1", "shell", AndroidManager::infoScript()}, slow("Late A\n\n\n14\n"));
    t.w.adb.answer({"-s", "A1", "shell", "pm list packages -3"}, slow("package:com.late.a\n"));
    t.w.adb.answer({"-s", "A1", "exec-out", "screencap", "-p"}, slow(QByteArray(2000, 'p')));
    t.w.manager->list("/sdcard/Music");
    t.w.manager->loadInfo();
    t.w.manager->loadPackages();
    t.w.manager->screenshot();
    ASSERT_TRUE(t.w.manager->busy().has_value());

    t.w.manager->select("B2");
    EXPECT_EQ(t.w.manager->busy(), std::nullopt);
    AndroidWorld::settle();
    EXPECT_EQ(names(t.w.manager->files()), QStringList{"only-on-b.txt"});
    EXPECT_EQ(t.w.manager->path(), "/sdcard");
    EXPECT_NE(t.w.manager->info() ? t.w.manager->info()->name : QString(), "Late A");
    EXPECT_FALSE(t.w.manager->packages().contains("com.late.a"));
    EXPECT_EQ(t.w.manager->busy(), std::nullopt);
    EXPECT_EQ(t.w.manager->message(), std::nullopt);
    EXPECT_FALSE(t.w.manager->listing());
}

namespace {

// The box of that name the page has open, if any.
QMessageBox* openBox(AndroidView& page, const char* name)
{
    for (QMessageBox* box : page.findChildren<QMessageBox*>(name)) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Both phones hold /sdcard/shared.txt, A's folder is listed, and the page shows.
struct SharedNames : TwoPhones {
    AndroidView page;

    SharedNames()
        : page(*prepared(*this).w.manager)
    {
        page.show();
    }

    static TwoPhones& prepared(TwoPhones& t)
    {
        Fixture::write(t.a + "/sdcard/shared.txt", "a");
        Fixture::write(t.b + "/sdcard/shared.txt", "b");
        t.w.manager->list("/sdcard");
        AndroidWorld::settle();
        return t;
    }
};

} // namespace

// A question asked about one phone is not answered for another: changing the
// phone closes the delete and uninstall confirmations unanswered, and nothing
// reaches the new phone, which has a file and an application of the same names.
TEST(AndroidSwitch, AConfirmationClosesWhenThePhoneChanges)
{
    SharedNames t;
    AndroidView& page = t.page;

    page.setSelection({"shared.txt"});
    page.confirmDelete();
    ASSERT_NE(openBox(page, "deleteDialog"), nullptr);
    t.w.manager->select("B2");
    EXPECT_EQ(openBox(page, "deleteDialog"), nullptr);
    EXPECT_FALSE(page.confirmingDelete());

    t.w.manager->select("A1");
    AndroidWorld::settle();
    page.confirmUninstall("com.shared.app");
    ASSERT_NE(openBox(page, "uninstallDialog"), nullptr);
    t.w.manager->select("B2");
    EXPECT_EQ(openBox(page, "uninstallDialog"), nullptr);
    EXPECT_EQ(page.uninstalling(), std::nullopt);
    AndroidWorld::settle();
    for (const QStringList& call : t.w.adb.calls()) {
        EXPECT_FALSE(call.contains("uninstall")) << call.join(' ').toStdString();
        EXPECT_FALSE(call.join(' ').contains("rm -rf")) << call.join(' ').toStdString();
    }
    EXPECT_TRUE(QFile::exists(t.b + "/sdcard/shared.txt"));
    EXPECT_TRUE(QFile::exists(t.a + "/sdcard/shared.txt"));
}

// A row's menu opened on one phone and chosen from after the change does nothing
// on the new phone, and a delete answered for a phone no longer shown refuses:
// neither is reported as done.
TEST(AndroidSwitch, AChoiceMadeForThePreviousPhoneRefuses)
{
    SharedNames t;
    AndroidView& page = t.page;
    page.setTab(0);
    auto* files = page.findChild<AndroidFileBrowser*>("fileBrowser");
    ASSERT_NE(files, nullptr);
    int row = -1;
    for (int r = 0; r < files->model()->rowCount(); ++r) {
        if (files->model()->file(r).name == "shared.txt")
            row = r;
    }
    ASSERT_GE(row, 0);
    std::unique_ptr<QMenu> menu(files->contextMenu(row, nullptr));

    t.w.manager->select("B2");
    AndroidWorld::settle();
    ASSERT_EQ(t.w.manager->files().size(), 2);
    for (QAction* action : menu->actions()) {
        if (action->text() == "删除")
            action->trigger();
    }
    EXPECT_EQ(openBox(page, "deleteDialog"), nullptr);
    EXPECT_TRUE(page.selection().isEmpty());
    EXPECT_EQ(t.w.manager->message(), Message({false, "手机已经换了，没有做任何操作"}));

    t.w.manager->remove(std::optional<QString>("A1"), "/sdcard", {{"shared.txt", false, 1, ""}});
    AndroidWorld::settle();
    EXPECT_EQ(t.w.manager->message(), Message({false, "手机已经换了，没有做任何操作"}));
    EXPECT_TRUE(QFile::exists(t.b + "/sdcard/shared.txt"));
    EXPECT_TRUE(QFile::exists(t.a + "/sdcard/shared.txt"));
}
