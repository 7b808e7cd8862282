/*
 * Works the feedback page through its own widgets and checks image scaling, the limit of three
 * pictures, the rule for sending, what a reply clears, and the diagnostics export. Buttons are
 * looked up by caption, clicked, and the event loop is run before the page is read again. The page
 * shares one sender and one exporter with the rest of the process, so the tests wait on those
 * shared objects. The clipboard, the bundle override, the diagnostics sources and TMPDIR are
 * process-wide too, and each test sets up the ones it relies on.
 */
#include "FeedbackView.h"
#include "BundleInfo.h"
#include "Diagnostics.h"
#include "DiagnosticsExporter.h"
#include "FeedbackImage.h"
#include "Fixture.h"
#include "LoopbackHttpServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds a bundle dictionary in force until the end of the block. Destruction clears the override
// altogether, whichever dictionary was set before.
struct FeedbackBundle {
    explicit FeedbackBundle(const QVariantMap& d) { BundleInfo::setOverride(d); }
    ~FeedbackBundle() { BundleInfo::setOverride(std::nullopt); }
};

// Matches the caption exactly and returns null when no button has it. A caption that changes, as
// the send button's does while sending, needs a new lookup under the new text; the null result
// also serves to show that a button is absent.
QPushButton* button(const QWidget& view, const QString& text)
{
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The fill is needed because a QImage made from a size and a format starts with uninitialised
// pixels.
QImage picture(int w = 40, int h = 30)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::blue);
    return i;
}

QString savePicture(const QString& path)
{
    picture().save(path, "PNG");
    return path;
}

} // namespace

// The longer side is brought down to 2400 and the other follows in proportion, cut and not
// rounded: 3000 by 1001 gives 1001 * 2400 / 3000 = 800.8, hence 800. Smaller pictures are not
// enlarged, and an empty size gives an invalid one.
TEST(FeedbackImage, LongerSideAtMost2400)
{
    struct Case {
        QSize in, out;
    };
    const Case cases[] = {
        {{4000, 3000}, {2400, 1800}}, {{1000, 800}, {1000, 800}},   {{3000, 1001}, {2400, 800}},
        {{1001, 3000}, {800, 2400}},  {{2400, 2400}, {2400, 2400}}, {{0, 10}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedbackImage::targetSize(c.in), c.out) << c.in.width() << "x" << c.in.height();

    QImage big(4000, 3000, QImage::Format_ARGB32);
    // JPEG has no alpha channel, so a half transparent source takes the conversion through that
    // case as well.
    big.fill(QColor(200, 10, 10, 128));
    const auto bytes = FeedbackImage::jpeg(big);
    ASSERT_TRUE(bytes);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*bytes, "JPEG"));
    EXPECT_EQ(decoded.size(), QSize(2400, 1800));
    // A null image gives no bytes at all rather than an empty JPEG.
    EXPECT_FALSE(FeedbackImage::jpeg(QImage()));
}

TEST(FeedbackView, AtMostThreeImagesFromEverySource)
{
    Fixture fx;
    FeedbackView view;
    QPushButton* add = button(view, "添加图片…");
    QPushButton* paste = button(view, "粘贴截图");
    ASSERT_TRUE(add && paste);

    // The open panel: five files, the second unreadable, with one picture attached.
    view.addImage(picture());
    const QString good = savePicture(fx.inHome("a.png"));
    const QString bad = Fixture::write(fx.inHome("b.png"), "not an image");
    // With one picture attached there is room for two. The unreadable second file must not use up
    // a place: the first and the third file fill the page and the last two are left out. The same
    // path offered again counts as another picture.
    QStringList offered{good, bad, good, good, good};
    // Stands in for the file dialog, which would otherwise block the click.
    view.setFileChooser([&](QWidget*) { return offered; });
    add->click();
    EXPECT_EQ(view.images().size(), 3);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    // A full page has no drop field, and a further picture is turned down with false instead of
    // replacing one.
    EXPECT_FALSE(view.findChild<QLabel*>("dropField"));
    EXPECT_EQ(view.findChildren<QLabel*>("thumbnail").size(), 3);
    EXPECT_FALSE(view.addImage(picture()));

    // Removing one brings the drop field back.
    view.findChildren<QLabel*>("thumbnail")[1]->findChild<QAbstractButton*>("removeImage")->click();
    // Lets the events queued by the removal run before the page is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.images().size(), 2);
    EXPECT_TRUE(view.findChild<QLabel*>("dropField"));
    EXPECT_TRUE(add->isEnabled());

    // Pasting: nothing on the clipboard changes nothing; a picture is attached.
    QApplication::clipboard()->clear();
    paste->click();
    EXPECT_EQ(view.images().size(), 2);
    QApplication::clipboard()->setImage(picture());
    paste->click();
    EXPECT_EQ(view.images().size(), 3);
}

TEST(FeedbackView, FourDroppedFilesAttachThree)
{
    Fixture fx;
    FeedbackView view;
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files.append(savePicture(fx.inHome(QString("drop%1.png").arg(i))));
    // The text file sits second among five. If the first three files were simply taken, only two
    // pictures would be attached.
    files.insert(1, Fixture::write(fx.inHome("notes.txt"), "text"));
    view.addDroppedFiles(files);
    // The files may still be loading when addDroppedFiles() returns, so the count is taken after
    // the page has come to rest.
    settle();
    EXPECT_EQ(view.images().size(), 3);
}

TEST(FeedbackView, SendRuleAndPlaceholders)
{
    Fixture fx;
    // No endpoint is configured here, and the button is still enabled by the text alone.
    FeedbackBundle bundle({});
    FeedbackView view;
    auto* editor = view.findChild<QPlainTextEdit*>();
    QPushButton* send = button(view, "发送");
    ASSERT_TRUE(editor && send);

    EXPECT_EQ(editor->placeholderText(), "遇到了什么问题？在哪个页面、做了什么操作、期望是什么结果、实际发生了什么。");
    button(view, "功能想法")->click();
    EXPECT_EQ(view.kind(), FeedbackSender::Kind::Feature);
    EXPECT_EQ(editor->placeholderText(), "希望加什么功能？在什么场景下用？现在是用什么软件解决的？");

    struct Case {
        QString text;
        bool enabled;
    };
    // At least five characters are needed once the blanks at both ends are gone. They are counted
    // as a reader sees them, so Chinese characters count one each, and a letter with its accent is
    // one although it takes two code units.
    const Case cases[] = {
        {" \n abcd \n ", false},
        {" \n abcde \n ", true},
        {"你好你好", false},
        {"你好你好呀", true},
        {QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301"), false}, // four letters with combining accents
    };
    for (const Case& c : cases) {
        editor->setPlainText(c.text);
        EXPECT_EQ(send->isEnabled(), c.enabled) << c.text.toStdString();
    }
}

TEST(FeedbackView, SuccessClearsTextAndImagesOnly)
{
    Fixture fx;
    LoopbackHttpServer server;
    server.replyBody = R"({"ok":false,"error":"<b>稍后</b>再试"})";
    FeedbackBundle bundle({{"QueldaFeedbackURL", server.url()}});
    Diagnostics::Sources quiet;
    // An empty permission list keeps the real permission checks out of the test. The sources are
    // shared by the process and are put back on the last line.
    quiet.permissions = [] { return QList<QPair<QString, std::optional<QString>>>{}; };
    Diagnostics::setSources(quiet);

    FeedbackView view;
    auto* editor = view.findChild<QPlainTextEdit*>();
    auto* contact = view.findChild<QLineEdit*>();
    auto* include = view.findChild<QCheckBox*>();
    button(view, "意见建议")->click();
    editor->setPlainText("the export button is hard to find");
    contact->setText("me@example.com");
    include->setChecked(false);
    view.addImage(picture());
    // The page sends through this shared object, so its state tells when a reply has been handled.
    FeedbackSender& sender = FeedbackSender::shared();

    // A refusal keeps everything and shows the server's words as they are, markup included.
    button(view, "发送")->click();
    EXPECT_TRUE(button(view, "发送中…"));
    EXPECT_FALSE(button(view, "发送中…")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.sending(); }, patienceMs));
    EXPECT_EQ(editor->toPlainText(), "the export button is hard to find");
    EXPECT_EQ(view.images().size(), 1);
    // The text format matters as much as the text: a label left on automatic detection would take
    // the b tags for markup and show bold words.
    bool refusalShown = false;
    for (QLabel* l : view.findChildren<QLabel*>())
        refusalShown = refusalShown || (l->text() == "<b>稍后</b>再试" && l->textFormat() == Qt::PlainText);
    EXPECT_TRUE(refusalShown);
    EXPECT_TRUE(server.requestBody.contains("name=\"images[]\"; filename=\"screenshot1.jpg\""));
    EXPECT_TRUE(server.requestBody.contains("name=\"type\"\r\n\r\nsuggestion\r\n"));

    // The same server answers the second attempt; only the prepared body differs.
    server.replyBody = R"({"ok":true})";
    button(view, "发送")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.sending(); }, patienceMs));
    EXPECT_EQ(editor->toPlainText(), "");
    EXPECT_TRUE(view.images().isEmpty());
    // The kind, the contact address and the unticked box are choices of the user and outlast a
    // successful send.
    EXPECT_EQ(view.kind(), FeedbackSender::Kind::Suggestion);
    EXPECT_EQ(contact->text(), "me@example.com");
    EXPECT_FALSE(include->isChecked());
    Diagnostics::setSources({});
}

TEST(FeedbackView, DiagnosticsCanBeViewedWithoutBeingSent)
{
    Fixture fx;
    FeedbackBundle bundle({{"QueldaFeedbackWebURL", ""}});
    FeedbackView view;
    QPushButton* show = button(view, "查看会发送什么");
    ASSERT_TRUE(show);
    view.findChild<QCheckBox*>()->setChecked(false);
    show->click();
    EXPECT_EQ(show->text(), "收起");
    // The view is never shown, so isVisible() would be false for all of its labels. isHidden()
    // tells whether a label itself was hidden, which is what the toggle changes.
    bool summaryShown = false;
    for (QLabel* l : view.findChildren<QLabel*>())
        summaryShown = summaryShown
            || (l->text().startsWith("Quelda Toolkit ") && !l->isHidden() && l->textFormat() == Qt::PlainText);
    EXPECT_TRUE(summaryShown);
    EXPECT_FALSE(button(view, "在网页上反馈"));
    EXPECT_TRUE(button(view, "导出诊断信息"));

    // The new dictionary replaces the one above, and a second view is built under it to get the
    // web button.
    FeedbackBundle web({{"QueldaFeedbackWebURL", "https://example.com/feedback"}});
    FeedbackView withWeb;
    EXPECT_TRUE(button(withWeb, "在网页上反馈"));
}

TEST(DiagnosticsExporter, RevealsOnlyAWrittenArchive)
{
    Fixture fx;
    // Temporary files of the export go inside the fixture and not into the system's folder.
    qputenv("TMPDIR", Fixture::mkdir(fx.base() + "/tmp").toUtf8());
    DiagnosticsExporter exporter;
    QStringList revealed;
    // Records the path in place of opening a file manager.
    exporter.setRevealer([&](const QString& path) { revealed.append(path); });
    QSignalSpy finished(&exporter, &DiagnosticsExporter::finished);

    exporter.start();
    EXPECT_TRUE(exporter.busy());
    ASSERT_TRUE(finished.wait(patienceMs));
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_TRUE(revealed[0].startsWith(fx.inHome("Desktop/QueldaToolkit-diagnostics-")));
    EXPECT_TRUE(exporter.failure().isEmpty());

    // Puts a failing zip in place. The list of revealed paths must stay at one entry, since there
    // is no archive to point at.
    fx.fakeTool("/usr/bin/zip", "exit 12");
    exporter.start();
    ASSERT_TRUE(finished.wait(patienceMs));
    EXPECT_EQ(revealed.size(), 1);
    EXPECT_EQ(exporter.failure(), "诊断信息没有导出：未能在桌面上写出压缩包");
    qunsetenv("TMPDIR");
}

// The page says where the archive went (the path can be selected and copied), and
// a later export that writes nothing takes that line away.
TEST(DiagnosticsExporter, PageNamesTheWrittenArchive)
{
    Fixture fx;
    qputenv("TMPDIR", Fixture::mkdir(fx.base() + "/tmp").toUtf8());
    // The page listens to the shared exporter, so a local one would leave its labels unchanged.
    DiagnosticsExporter& exporter = DiagnosticsExporter::shared();
    exporter.setRevealer({});
    QSignalSpy finished(&exporter, &DiagnosticsExporter::finished);
    FeedbackView view;
    auto* written = view.findChild<QLabel*>("exportWritten");
    auto* failure = view.findChild<QLabel*>("exportFailure");
    ASSERT_TRUE(written && failure);
    EXPECT_TRUE(written->isHidden());

    button(view, "导出诊断信息")->click();
    // The button is off while an export runs, so a second click cannot start another.
    EXPECT_FALSE(button(view, "导出诊断信息")->isEnabled());
    ASSERT_TRUE(finished.wait(patienceMs));
    const QString path = exporter.archivePath();
    EXPECT_TRUE(path.startsWith(fx.inHome("Desktop/QueldaToolkit-diagnostics-")));
    EXPECT_FALSE(written->isHidden());
    EXPECT_EQ(written->text(), "诊断信息已导出到：" + path);
    EXPECT_TRUE(written->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(failure->isHidden());

    fx.fakeTool("/usr/bin/zip", "exit 12");
    button(view, "导出诊断信息")->click();
    ASSERT_TRUE(finished.wait(patienceMs));
    // A failed run also forgets the path of the former archive; otherwise the page would go on
    // naming it.
    EXPECT_TRUE(exporter.archivePath().isEmpty());
    EXPECT_TRUE(written->isHidden());
    EXPECT_FALSE(failure->isHidden());
    qunsetenv("TMPDIR");
}
