/*
 * Drives the archive page and its job rows without unpacking anything: a scripted runner picks
 * each job's outcome from the name of its source. The fixture joins a temporary settings folder,
 * the queue and a page over that queue; a drop or click on the page queues a job, and the runner
 * notes the password it was handed. Jobs may end after the call that queued them, so tests call
 * settle() before they read an outcome. Buttons and switches are looked up by their visible text,
 * which means a changed label also has to be changed here.
 */
#include "ArchiveView.h"
#include "ArchiveJobRow.h"
#include "Card.h"
#include "DropZone.h"
#include "FileSystemFaults.h"
#include "Fixture.h"
#include "PasswordSheet.h"
#include "PathBytes.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "WithText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using Status = Extractor::Status;

namespace {

// Asks whether the widget would be seen if `top` were, so neither has to be on screen. A null
// pointer counts as hidden, which lets a failed lookup be passed straight in.
bool shown(const QWidget* w, const QWidget& top)
{
    return w && w->isVisibleTo(&top);
}

// Found by its title, since the page offers no accessor used here. Without a match the result is
// null, which shown() reads as hidden.
Card* jobsCard(const ArchiveView& view)
{
    for (Card* c : view.findChildren<Card*>()) {
        if (c->title() == "任务")
            return c;
    }
    return nullptr;
}

// The source is fixed, so a row built from this job is titled photos.zip whatever the status.
// Fields a case needs beyond that are filled in by the case itself.
Extractor::Job job(Status status)
{
    Extractor::Job j;
    j.id = QUuid::createUuid();
    j.sources = {"/d/photos.zip"};
    j.status = status;
    return j;
}

// A page over its own queue, whose jobs end as the test scripts them: a source
// named *locked* needs a password, *bad* fails, anything else succeeds.
struct ArchivePageFixture {
    Fixture fx;
    QTemporaryDir config;
    // Declared before the view and after the config folder: members go in reverse order, and the
    // page holds on to this queue.
    Extractor ex;
    QList<std::optional<QString>> passwords;
    std::unique_ptr<ArchiveView> view;

    ArchivePageFixture()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // Starts from empty settings, so the option switches show their defaults and not what an
        // earlier test left.
        Defaults::standard().setPersistentDomain({});
        ex.setReveal([](const QString&) {});
        ex.setRunner([this](const Extractor::Job& j, bool, const Extractor::Progress&) -> Extractor::Outcome {
            // The call is posted to the thread of `ex` when the runner is on another one, so the
            // list is touched by that thread alone. It is posted before the outcome is returned.
            QMetaObject::invokeMethod(&ex, [this, p = j.password] { passwords.append(p); });
            // Only the first source counts, and the match is on the whole path, folders included.
            // A locked source fails with or without a password; just the message differs, so no
            // test can unlock one.
            const QString s = j.sources.first();
            if (s.contains("locked"))
                return Extractor::Failure{j.password ? "密码不对，请重新输入" : "这个压缩包有密码", true};
            if (s.contains("bad"))
                return Extractor::Failure{"解压失败：broken", false};
            // The output is the source with a suffix: one.zip ends as one.zip.out, the name its
            // row then shows.
            return s + ".out";
        });
        view = std::make_unique<ArchiveView>(ex);
        view->resize(900, 700);
    }
    ~ArchivePageFixture()
    {
        // The page goes first because it refers to the queue. The wait that follows keeps a job on
        // the pool from calling the runner, which captured this fixture, after the members are
        // gone.
        view.reset();
        Pools::tasks().waitForDone();
        // The settings are written into the temporary config folder, before it goes.
        Defaults::standard().setPersistentDomain({});
        Defaults::standard().flush();
        qunsetenv("XDG_CONFIG_HOME");
    }
    bool settle()
    {
        // Waits for the whole queue, not for one job. A job that needs a password counts as ended.
        return waitFor([this] { return !ex.isRunning(); });
    }
    // Plays a complete drag from another application. Zone 0 extracts and zone 1 compresses, going
    // by the order in which the page's drop zones are found, so a new zone placed before them
    // would shift the numbers.
    void drop(int zone, const QStringList& paths)
    {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime->setUrls(urls);
        DropZone* target = view->findChildren<DropZone*>().at(zone);
        // A drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(target->targeted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        EXPECT_FALSE(target->targeted());
        // The events only borrow the data, so it is freed here, once both have been delivered.
        delete mime;
    }
    // Top row first, which is the newest job first.
    QStringList titles() const
    {
        QStringList t;
        for (ArchiveJobRow* row : view->rows())
            t.append(row->title());
        return t;
    }
};

} // namespace

TEST(ArchiveJobRow, StatusLineAndActionsFollowTheJob)
{
    struct Case {
        const char* name;
        Extractor::Job job;
        QString status;
        std::optional<double> progress;
        // The last four say which buttons the row shows: enter password, retry, show in file
        // manager, remove.
        bool busy, password, retry, reveal, remove;
    };
    // Takes the job by value and hands back the edited copy, so a case can be written as one
    // expression.
    auto with = [](Extractor::Job j, auto edit) {
        edit(j);
        return j;
    };
    // Remove is offered in each state but running, and retry only after a failure. Showing the
    // output depends on there being one, even for a failed job. In the GBK case the bytes D1 B9
    // happen to form one valid UTF-8 character and are shown as it, while CB F5 do not and appear
    // as escapes.
    const Case cases[] = {
        {"waiting", job(Status::waiting), "等待中", std::nullopt, false, false, false, false, true},
        {"running, no total", job(Status::running), "", std::nullopt, true, false, false, false, false},
        {"running, half",
         with(job(Status::running),
              [](auto& j) {
                  // 20 of 40 gives 0.5. Once the total is known the row has a fraction and is no
                  // longer busy.
                  j.done = 20;
                  j.total = 40;
              }),
         "", 0.5, false, false, false, false, false},
        {"running, past the total",
         with(job(Status::running),
              [](auto& j) {
                  // 50 of 45 would be about 1.11; the row caps it at 1.0.
                  j.done = 50;
                  j.total = 45;
              }),
         "", 1.0, false, false, false, false, false},
        {"done, no output", job(Status::done), "完成", std::nullopt, false, false, false, false, true},
        {"done", with(job(Status::done), [](auto& j) { j.output = "/d/photos"; }), "完成 → photos", std::nullopt, false,
         false, false, true, true},
        // An output whose name is not UTF-8 (a GBK archive's folder) shows its bytes.
        {"done, a GBK name",
         with(job(Status::done), [](auto& j) { j.output = PathBytes::decode("/d/\xd1\xb9\xcb\xf5"); }),
         "完成 → \xd1\xb9\\xCB\\xF5", std::nullopt, false, false, false, true, true},
        {"needs password", with(job(Status::needsPassword), [](auto& j) { j.message = "这个压缩包有密码"; }),
         "这个压缩包有密码", std::nullopt, false, true, false, false, true},
        {"failed", with(job(Status::failed), [](auto& j) { j.message = "解压失败：x"; }), "解压失败：x", std::nullopt,
         false, false, true, false, true},
        {"failed, no message", job(Status::failed), "失败", std::nullopt, false, false, true, false, true},
        {"failed with an output", with(job(Status::failed), [](auto& j) { j.output = "/d/x"; }), "失败", std::nullopt,
         false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is never shown, which is why the buttons are checked relative to it.
        ArchiveJobRow row(c.job);
        EXPECT_EQ(row.title(), "photos.zip");
        EXPECT_EQ(row.statusText(), c.status);
        EXPECT_EQ(row.progress(), c.progress);
        EXPECT_EQ(row.busy(), c.busy);
        EXPECT_EQ(shown(withText<QPushButton>(row, "输入密码"), row), c.password);
        EXPECT_EQ(shown(withText<QPushButton>(row, "重试"), row), c.retry);
        EXPECT_EQ(shown(withText<QPushButton>(row, "在文件管理器中显示"), row), c.reveal);
        EXPECT_EQ(shown(row.findChild<QToolButton*>("remove"), row), c.remove);
    }
}

TEST(ArchiveView, JobCardComesWithTheFirstJobAndRowsFollowTheQueue)
{
    ArchivePageFixture p;
    EXPECT_FALSE(shown(jobsCard(*p.view), *p.view));

    // Three archives and a text file dropped on the extract zone.
    p.drop(
        0,
        {p.fx.base() + "/one.zip", p.fx.base() + "/notes.txt", p.fx.base() + "/two.rar", p.fx.base() + "/locked.7z"});
    EXPECT_TRUE(shown(jobsCard(*p.view), *p.view));
    // Newest on top, so the order of the drop is reversed; the text file was passed over without
    // an error.
    EXPECT_EQ(p.titles(), (QStringList{"locked.7z", "two.rar", "one.zip"}));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.view->rows().first()->statusText(), "这个压缩包有密码");
    EXPECT_EQ(p.view->rows().last()->statusText(), "完成 → one.zip.out");

    // "清除已完成" keeps the locked job; its remove button then takes it away.
    withText<QPushButton>(*p.view, "清除已完成")->click();
    EXPECT_EQ(p.titles(), QStringList{"locked.7z"});
    // Clearing took the two finished jobs only, so the row left on top is the locked one.
    p.view->rows().first()->findChild<QToolButton*>("remove")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.view->rows().isEmpty());
    EXPECT_FALSE(shown(jobsCard(*p.view), *p.view));
}

TEST(ArchiveView, CompressZoneQueuesOneZipWithThePasswordWhenAsked)
{
    ArchivePageFixture p;
    const QStringList items{p.fx.base() + "/a.txt", p.fx.base() + "/b", p.fx.base() + "/c.txt"};
    QCheckBox* use = withText<QCheckBox>(*p.view, "压缩时加密码");
    // The password field is taken to be the first line edit on the page.
    auto* field = p.view->findChildren<QLineEdit*>().first();
    EXPECT_FALSE(shown(field, *p.view));
    // Typed while the switch is off, so the first zip must ignore it: a hidden password is not
    // used.
    field->setText("secret");
    p.drop(1, items);
    use->click();
    EXPECT_TRUE(shown(field, *p.view));
    p.drop(1, items);
    // On with an empty field: the zip gets no password.
    field->clear();
    p.drop(1, {items.first()});
    ASSERT_TRUE(p.settle());
    // In the order the jobs ran, while the titles below are newest first. Three items make one
    // job, named after the first item and the count; a single item is named alone.
    EXPECT_EQ(p.passwords, (QList<std::optional<QString>>{std::nullopt, QString("secret"), std::nullopt}));
    EXPECT_EQ(p.titles(), (QStringList{"a.txt", "a.txt 等 3 项", "a.txt 等 3 项"}));
}

TEST(ArchiveView, PickButtonsQueueWhatWasChosen)
{
    ArchivePageFixture p;
    QList<bool> asked;
    QStringList answer;
    // Stands in for the file dialog. Both locals are captured by reference, so assigning `answer`
    // changes what the next click picks; an empty list means cancelled.
    p.view->setPicker([&](bool archives) {
        asked.append(archives);
        return answer;
    });
    // Cancelled: nothing is queued.
    withText<QPushButton>(*p.view, "选择压缩包…")->click();
    EXPECT_TRUE(p.ex.jobs().isEmpty());
    answer = {p.fx.base() + "/x.tgz"};
    withText<QPushButton>(*p.view, "选择压缩包…")->click();
    withText<QPushButton>(*p.view, "选择文件…")->click();
    EXPECT_EQ(asked, (QList<bool>{true, true, false}));
    ASSERT_EQ(p.ex.jobs().size(), 2);
    // The compress job was queued last and is therefore first.
    EXPECT_EQ(p.ex.jobs().first().kind, Extractor::Kind::compress);
}

TEST(ArchiveView, OptionSwitchesShowAndWriteTheQueueSettings)
{
    ArchivePageFixture p;
    const struct {
        const char* title;
        const char* key;
        bool byDefault;
    } options[] = {
        {"完成后在文件管理器中显示", Extractor::revealKey, true},
        {"解压成功后把压缩包移到废纸篓", Extractor::trashKey, false},
        {"去掉 __MACOSX、.DS_Store 等多余文件", Extractor::skipJunkKey, true},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.key);
        QCheckBox* box = withText<QCheckBox>(*p.view, o.title);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), o.byDefault);
        // One click must store the opposite of the default, so the reveal option is off when the
        // loop ends. That is what makes the check after it meaningful: the box has to turn on
        // again.
        box->click();
        EXPECT_EQ(Defaults::standard().boolValue(o.key), !o.byDefault);
    }
    // A value that is not a Boolean reads as on, as the queue reads it.
    Defaults::standard().set(Extractor::revealKey, "yes");
    ASSERT_TRUE(waitFor([&] { return withText<QCheckBox>(*p.view, "完成后在文件管理器中显示")->isChecked(); }));
    EXPECT_TRUE(Extractor::revealOption());
}

TEST(ArchiveView, PasswordSheetKeepsCancelledTextAndSendsWhatWasTyped)
{
    ArchivePageFixture p;
    p.ex.extract({p.fx.base() + "/locked.zip"});
    // The first run has no password, which leaves the job waiting for one and brings up the
    // button.
    ASSERT_TRUE(p.settle());
    withText<QPushButton>(*p.view, "输入密码")->click();
    PasswordSheet* sheet = p.view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->submitButton()->isEnabled());
    sheet->field()->setText("half");
    EXPECT_TRUE(sheet->submitButton()->isEnabled());
    // Cancelling closes the sheet without running the job again; the half-typed text stays with
    // the page.
    withText<QPushButton>(*sheet, "取消")->click();
    EXPECT_FALSE(p.view->askPassword());

    // Opened again: the typed text is back; "解压" sends it.
    withText<QPushButton>(*p.view, "输入密码")->click();
    // Fetched again because reopening may have made a new sheet; the old pointer must not be used.
    sheet = p.view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "half");
    sheet->submitButton()->click();
    EXPECT_FALSE(p.view->askPassword());
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.view->rows().first()->statusText(), "密码不对，请重新输入");

    // Next time the field starts empty, and Return sends the empty text although
    // the button is disabled.
    QCoreApplication::processEvents();
    withText<QPushButton>(*p.view, "输入密码")->click();
    sheet = p.view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "");
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    ASSERT_TRUE(p.settle());
    // The empty text arrives as a password that is empty, not as no password. Compressing differs:
    // there an empty field gives none.
    EXPECT_EQ(p.passwords, (QList<std::optional<QString>>{std::nullopt, QString("half"), QString("")}));
}

TEST(ArchiveView, TheFirstLockedRowAsksForItsPasswordWhenThePageIsShown)
{
    ArchivePageFixture p;
    p.ex.extract({p.fx.base() + "/locked-a.zip", p.fx.base() + "/locked-b.zip"});
    ASSERT_TRUE(p.settle());
    // Needing a password is not enough while the page is hidden; showing it is what opens the
    // sheet.
    EXPECT_FALSE(p.view->askPassword());
    p.view->show();
    ASSERT_TRUE(p.view->askPassword());
    // The top row is the newest job.
    EXPECT_EQ(*p.view->askPassword(), p.ex.jobs().first().id);
    // A sheet already open is never replaced.
    p.view->hide();
    p.view->show();
    EXPECT_EQ(*p.view->askPassword(), p.ex.jobs().first().id);
}

TEST(ArchiveView, DefaultOpenerCardFollowsTheSwitch)
{
    ArchivePageFixture p;
    EXPECT_FALSE(p.view->isDefault());
    QPushButton* make = withText<QPushButton>(*p.view, "双击压缩包时用 Quelda 解压");
    QPushButton* restore = withText<QPushButton>(*p.view, "恢复系统自带的归档实用工具");
    EXPECT_TRUE(shown(make, *p.view));
    EXPECT_FALSE(shown(restore, *p.view));
    make->click();
    // The change is finished some time after the click, so the state is waited for. The two
    // buttons then swap places: just one is offered at a time.
    ASSERT_TRUE(waitFor([&] { return p.view->isDefault(); }));
    EXPECT_TRUE(shown(withText<QLabel>(*p.view, "双击压缩包时由 Quelda 解压"), *p.view));
    EXPECT_TRUE(shown(restore, *p.view));
    EXPECT_FALSE(shown(make, *p.view));
    restore->click();
    ASSERT_TRUE(waitFor([&] { return !p.view->isDefault(); }));
    EXPECT_TRUE(shown(make, *p.view));
}

// A full disk leaves the user's openers as they were, and the card says why the
// switch did not take.
TEST(ArchiveView, AFullDiskKeepsTheOpenersAndTheCardSaysSo)
{
    ArchivePageFixture p;
    // Set up before the openers file is written and filled only afterwards, so the file exists in
    // full when the space runs out.
    FullDisk disk(p.config.path());
    if (!disk.unavailable().isEmpty())
        GTEST_SKIP() << disk.unavailable().toStdString();
    const QByteArray list = "[Default Applications]\napplication/zip=org.kde.ark.desktop;\n";
    const QString path = Fixture::write(p.config.path() + "/mimeapps.list", list);
    disk.fill();
    withText<QPushButton>(*p.view, "双击压缩包时用 Quelda 解压")->click();
    ASSERT_TRUE(waitFor([&] { return !p.view->defaultError()->isHidden(); }));
    EXPECT_EQ(p.view->defaultError()->text(), "没能更改打开方式：磁盘空间不足");
    // Compared byte by byte, so even a partly written or reordered list would fail.
    EXPECT_EQ(Fixture::read(path), list);
    EXPECT_FALSE(p.view->isDefault());
}
