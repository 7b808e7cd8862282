/*
 * Drives the disk page's widgets over a fixture home folder and checks what they show. A
 * DiskPageFixture writes the files and builds the analyzer; open() then puts a DiskView on it, and
 * must run before any lookup of a widget. Tests click rows and buttons, wait until the analyzer or
 * a button reports the end of the work, and compare texts. The analyzer keeps the current folder
 * and its listing, so it can outlive a view. Tests of the largest-file search pass their own
 * walker, which decides what is found and whether the search was complete.
 */
#include "DiskView.h"
#include "ByteCount.h"
#include "DiskAnalyzer.h"
#include "Fixture.h"
#include "PathBytes.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The disk page on a small home folder, measured with the real sizer.
struct DiskPageFixture {
    // Declared first, so the folders exist until the view and the analyzer that work on them are
    // gone.
    Fixture fx;
    std::unique_ptr<DiskAnalyzer> analyzer;
    std::unique_ptr<DiskView> view;

    explicit DiskPageFixture(DiskAnalyzer::Walker walker = {})
    {
        // The sizes fix the order that the tests expect: Foo.app 50000, Documents 30000 + 2000 =
        // 32000, notes.txt 100; inside Documents, report.pdf 30000 comes before Old 2000.
        Fixture::writeSized(fx.inHome("Documents/report.pdf"), 30000);
        Fixture::writeSized(fx.inHome("Documents/Old/letter.txt"), 2000);
        Fixture::writeSized(fx.inHome("Foo.app/Contents/MacOS/Foo"), 50000);
        Fixture::writeSized(fx.inHome("notes.txt"), 100);
        analyzer = std::make_unique<DiskAnalyzer>(DiskAnalyzer::Sizer(), std::move(walker));
    }
    // The view was built on a reference to the analyzer, so it goes first.
    ~DiskPageFixture()
    {
        view.reset();
        analyzer.reset();
    }

    // Returns once the first listing has ended, so rows() can be read directly afterwards.
    void open()
    {
        view = std::make_unique<DiskView>(*analyzer);
        view->resize(900, 600);
        view->show();
        waitFor([&] { return !analyzer->loading(); });
    }
    // Searches the whole widget tree by object name and type; null when either does not match.
    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(name);
    }
    QListView* list() const { return child<QListView>("folderList"); }
    void showLargestFiles() const { child<QWidget>("modePicker")->findChild<QPushButton*>("segment1")->click(); }
    // Runs the largest-file search to its end.
    bool searchLargestFiles() const
    {
        // The button is disabled from the click until the search ends, so its being enabled again
        // marks the end. This needs the click to disable it at once; otherwise the wait would
        // return before the search had run.
        auto* search = child<QPushButton>("searchButton");
        search->click();
        return waitFor([&] { return search->isEnabled(); });
    }
    // Names come in model order, so comparing the list checks the sorting as well.
    QStringList rows() const
    {
        QStringList names;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            names.append(list()->model()->index(r, 0).data().toString());
        return names;
    }
    // Sends a real mouse click to the middle of the row. A missing name fails the test but leaves
    // only this function, so the caller carries on.
    void clickRow(const QString& name)
    {
        const int row = int(rows().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect r = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList crumbs() const
    {
        QStringList texts;
        for (int i = 0;; ++i) {
            // Crumbs are numbered without gaps from 0, and the first missing number ends the path.
            // A button left over from a deeper folder would show up as an extra text.
            auto* crumb = view->findChild<QPushButton*>(QString("crumb%1").arg(i));
            if (!crumb)
                return texts;
            texts.append(crumb->text());
        }
    }
    QMessageBox* dialog(const char* name) const
    {
        // Looked up afresh on each poll, since the box may not exist yet. After a failed wait this
        // is null, or a box that exists but is not visible.
        QMessageBox* box = nullptr;
        waitFor([&] { return (box = child<QMessageBox>(name)) && box->isVisible(); });
        return box;
    }
};

} // namespace

TEST(DiskView, BrowsesTheHomeFolder)
{
    DiskPageFixture page;
    page.open();
    // The first visit lists the home folder, named "~"; the largest first.
    EXPECT_EQ(page.crumbs(), QStringList{"~"});
    EXPECT_EQ(page.rows(), QStringList({"Foo.app", "Documents", "notes.txt"}));
    EXPECT_EQ(page.child<QLabel>("total")->text(), "合计 " + ByteCount::file(FS::size(page.fx.home())));

    // A package does not open; a folder does.
    page.clickRow("Foo.app");
    // Still only the root: the click on the package added no step to the path.
    EXPECT_EQ(page.analyzer->path().size(), 1);
    page.clickRow("Documents");
    EXPECT_EQ(page.crumbs(), QStringList({"~", "Documents"}));
    ASSERT_TRUE(waitFor([&] { return !page.analyzer->loading(); }));
    EXPECT_EQ(page.rows(), QStringList({"report.pdf", "Old"}));

    // Leaving and returning shows the same folder without listing it again.
    QSignalSpy listed(page.analyzer.get(), &DiskAnalyzer::entriesChanged);
    // The new view is built before the old one is destroyed, so for a moment both use the
    // analyzer. The spy is already connected and would count a listing started by the constructor.
    page.view = std::make_unique<DiskView>(*page.analyzer);
    page.view->show();
    EXPECT_EQ(page.view->mode(), DiskView::byFolder);
    EXPECT_EQ(page.rows(), QStringList({"report.pdf", "Old"}));
    EXPECT_EQ(listed.size(), 0);

    page.child<QPushButton>("crumb0")->click();
    EXPECT_EQ(page.crumbs(), QStringList{"~"});
    ASSERT_TRUE(waitFor([&] { return !page.analyzer->loading(); }));
    EXPECT_EQ(page.rows(), QStringList({"Foo.app", "Documents", "notes.txt"}));
    // The same spy does count a real listing, so the zero above means that none took place.
    EXPECT_GE(listed.size(), 1);
}

TEST(DiskView, LargestFilesMode)
{
    // Holds the walker back while the test looks at the running search. Declared before the page,
    // so it outlives the analyzer that calls the walker.
    std::mutex gate;
    DiskPageFixture page([&gate](const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each) {
        std::lock_guard wait(gate);
        const std::string path = (root + "/Documents/movie.mov").toStdString();
        // 300,000,000 bytes is above the limit of 100 MiB, which is 104,857,600 bytes. The file is
        // only reported, never written to the disk.
        each({path, true, 300'000'000});
        return true;
    });
    page.open();
    page.clickRow("Documents");
    page.showLargestFiles();
    EXPECT_EQ(page.view->mode(), DiskView::largestFiles);
    EXPECT_FALSE(page.child<QPushButton>("crumb0")->isVisible());
    // The search covers the root, even deep in a folder.
    EXPECT_EQ(page.child<QLabel>("bigFileText")->text(), "在“~”中查找 100 MiB 以上的文件，列出最大的 50 个。");
    auto* search = page.child<QPushButton>("searchButton");
    EXPECT_EQ(search->text(), "开始查找");

    // Taken before the click, so the search cannot end before the disabled button is checked. The
    // walker must run on another thread, or the click would never return.
    gate.lock();
    search->click();
    EXPECT_FALSE(search->isEnabled());
    gate.unlock();
    ASSERT_TRUE(waitFor([&] { return search->isEnabled(); }));
    EXPECT_EQ(search->text(), "重新查找");
    auto* big = page.child<QListView>("bigFileList");
    ASSERT_EQ(big->model()->rowCount(), 1);
    EXPECT_EQ(big->model()->index(0, 0).data().toString(), "movie.mov");
}

// A search that finds nothing says so instead of leaving an empty list.
TEST(DiskView, LargestFilesSearchWithoutResult)
{
    DiskPageFixture page([](const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each) {
        // The walker reports a file of 100 bytes, far below 100 MiB, so leaving it out is the
        // analyzer's or the page's work.
        each({(root + "/notes.txt").toStdString(), true, 100});
        return true;
    });
    page.open();
    page.showLargestFiles();
    auto* empty = page.child<QLabel>("bigFileEmpty");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isVisible());
    ASSERT_TRUE(page.searchLargestFiles());
    EXPECT_EQ(page.child<QListView>("bigFileList")->model()->rowCount(), 0);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "“~”中没有 100 MiB 以上的文件。");
    EXPECT_EQ(page.child<QPushButton>("searchButton")->text(), "重新查找");
}

// A search that could not read a part of the tree says so beside its result.
TEST(DiskView, LargestFilesSearchSaysWhatItCouldNotRead)
{
    DiskPageFixture page([](const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each) {
        each({(root + "/movie.mov").toStdString(), true, 300'000'000});
        // False marks the search as incomplete; the file reported before it must still be listed.
        return false;
    });
    page.open();
    page.showLargestFiles();
    auto* note = page.child<QLabel>("bigFileIncomplete");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisible());
    ASSERT_TRUE(page.searchLargestFiles());
    EXPECT_EQ(page.child<QListView>("bigFileList")->model()->rowCount(), 1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "有些文件夹无法读取，没有查找其中的文件。");
}

TEST(DiskView, MovingToTheTrashAfterConfirmation)
{
    DiskPageFixture page;
    page.open();
    const QString notes = page.fx.inHome("notes.txt");

    // The caller owns the menu. It is kept for both attempts, the cancelled one and the confirmed
    // one.
    std::unique_ptr<QMenu> menu(page.view->rowMenu(notes));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "在文件管理器中显示");
    EXPECT_EQ(menu->actions()[1]->text(), "移到废纸篓…");

    // Cancelled: nothing moves.
    menu->actions()[1]->trigger();
    QMessageBox* box = page.dialog("trashDialog");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(), "“notes.txt”会被移到废纸篓，需要时可以恢复。请确认它不是正在使用的应用数据。");
    box->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_FALSE(page.view->pendingTrash());
    EXPECT_TRUE(QFile::exists(notes));

    menu->actions()[1]->trigger();
    page.dialog("trashDialog")->findChild<QPushButton*>("trashButton")->click();
    EXPECT_FALSE(QFile::exists(notes));
    EXPECT_EQ(page.rows(), QStringList({"Foo.app", "Documents"}));
    EXPECT_FALSE(page.view->errorText());

    // A move that fails tells why, after the confirmation has closed; the row stays.
    // The name shows as it is written, never as markup.
    const auto plain = [](QMessageBox* box) {
        // A label left to detect its format could render the tags in the name, so each label that
        // shows the name must be set to plain text.
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains("gone") && label->textFormat() != Qt::PlainText)
                return false;
        return true;
    };
    // This path was never created, so the request goes through the confirmation and fails only at
    // the move.
    page.view->requestTrash(page.fx.inHome("Documents/<b>gone</b>.txt"));
    box = page.dialog("trashDialog");
    ASSERT_TRUE(box);
    EXPECT_TRUE(plain(box));
    box->findChild<QPushButton*>("trashButton")->click();
    QMessageBox* error = page.dialog("errorAlert");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "未能移除");
    EXPECT_EQ(error->informativeText(), "~/Documents/<b>gone</b>.txt：文件不存在");
    EXPECT_TRUE(plain(error));
    error->findChild<QPushButton*>("okButton")->click();
    EXPECT_FALSE(page.view->errorText());
    EXPECT_EQ(page.rows(), QStringList({"Foo.app", "Documents"}));
}

// Names that are not UTF-8 show their bytes escaped wherever the page names them in
// text: the crumb of a GBK folder, and the question before a Latin-1 file goes to the
// Trash.
TEST(DiskView, NamesThatAreNotUtf8ShowTheirBytes)
{
    DiskPageFixture page;
    const QString gbk = PathBytes::decode("\xca\xd3\xc6\xb5");
    Fixture::writeSized(page.fx.inHome(gbk + "/inside.bin"), 60000);
    const QString latin1 = Fixture::write(page.fx.inHome(PathBytes::decode("caf\xe9.txt")), "latin-1");
    page.open();
    // The row is found by the decoded name itself, so the list's model keeps that form; the
    // escapes appear in the crumb.
    page.clickRow(gbk);
    // Only bytes that do not form valid UTF-8 are escaped. CA and D3 each lack a continuation
    // byte, but C6 B5 happens to be a valid two-byte sequence and stays as one character.
    EXPECT_EQ(page.crumbs(), QStringList({"~", "\\xCA\\xD3\xc6\xb5"}));

    page.view->requestTrash(latin1);
    QMessageBox* box = page.dialog("trashDialog");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(), "“caf\\xE9.txt”会被移到废纸篓，需要时可以恢复。请确认它不是正在使用的应用数据。");
    box->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(Fixture::read(latin1), "latin-1");
}

TEST(DiskView, ChoosingARoot)
{
    DiskPageFixture page;
    // The applications of this machine are its packages' files under /usr.
    Fixture::writeSized(page.fx.inRoot("/usr/bin/tool"), 4000);
    page.open();
    page.child<QPushButton>("applicationsButton")->click();
    // A root outside the home folder is named by its full path instead of "~". The crumb changes
    // with the click, while the rows need a wait.
    EXPECT_EQ(page.crumbs(), QStringList{page.fx.inRoot("/usr")});
    ASSERT_TRUE(waitFor([&] { return page.rows() == QStringList{"bin"}; }));

    page.child<QPushButton>("chooseButton")->click();
    QFileDialog* chooser = nullptr;
    // The pointer is set inside the condition, and the && keeps isVisible() from being called on
    // null.
    ASSERT_TRUE(waitFor([&] { return (chooser = page.child<QFileDialog>("rootChooser")) && chooser->isVisible(); }));
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), "分析");
    chooser->reject();
    EXPECT_EQ(page.crumbs(), QStringList{page.fx.inRoot("/usr")});

    page.child<QPushButton>("homeButton")->click();
    EXPECT_EQ(page.crumbs(), QStringList{"~"});
}
