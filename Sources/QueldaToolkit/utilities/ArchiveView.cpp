/*
 * Builds the archive page and keeps it in step with the Extractor queue and the preferences, which
 * hold the real state. User actions go out as calls on the queue, and its jobsChanged signal comes
 * back into syncRows, which matches one row to each job by id. Option boxes write to the
 * preferences and are refreshed from the queue's own readings. A locked job gets its password
 * through a single sheet at a time, opened from its row or when the page is shown, and the answer
 * returns to the queue as a retry.
 */
#include "ArchiveView.h"

#include "ArchiveJobRow.h"
#include "Card.h"
#include "DropZone.h"
#include "FileActions.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PasswordSheet.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "Style.h"
#include "Symbols.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* l = Style::label(text, Style::Text::caption, parent, true);
    l->setWordWrap(true);
    return l;
}

// Qt's own file dialog picks either files or folders; this one takes whatever is
// selected, so files and folders can be chosen together. Double-clicking a folder
// still opens it.
class ItemsDialog : public QFileDialog {
public:
    explicit ItemsDialog(QWidget* parent)
        : QFileDialog(parent)
    {
        // The override of accept() searches for Qt's own list view by object name, and only the
        // widget dialog has one; a native panel would leave nothing to find.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
    }
    QStringList chosen;

    // Replaces the dialog's own reading of the selection, which works on files alone. The paths
    // are gathered into `chosen`, which pickFiles reads once exec() has returned. With nothing
    // selected the base class decides what the button does.
    void accept() override
    {
        chosen.clear();
        // The list and the detail view share one selection.
        if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")); view && view->selectionModel()) {
            // selectedRows() gives one index per row, so a file isn't listed once for each column
            // of the detail view.
            for (const QModelIndex& index : view->selectionModel()->selectedRows())
                chosen.append(index.data(QFileSystemModel::FilePathRole).toString());
        }
        if (chosen.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        // Goes past QFileDialog::accept(), which in a files mode would open a selected folder
        // instead of returning it.
        QDialog::accept();
    }
};

} // namespace

// The drop zones' callbacks read members such as m_usePassword that are set further down. That
// works because they run only on a later drop or click, when construction has ended.
ArchiveView::ArchiveView(Extractor& ex, QWidget* parent)
    : QWidget(parent)
    , m_ex(ex)
    , m_picker([this](bool archives) { return pickFiles(archives, this); })
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget* content = page.content;
    QVBoxLayout* sections = page.layout;

    sections->addWidget(new PageHeader(
        L("解压缩"),
        L("支持 zip、rar（含 RAR5）、7z、tar.gz 等常见格式。Windows 上压缩的中文文件名会自动识别，不会乱码；解压时自动去掉 __MACOSX 等多余文件。"),
        content));

    auto* zones = new QHBoxLayout;
    zones->setSpacing(14);
    // The callback looks m_picker up on each click, so a picker given later to setPicker takes
    // effect without rebuilding the zones.
    zones->addWidget(new DropZone(
                         L("解压"), QStringLiteral("archivebox"), L("把压缩包拖到这里"), L("选择压缩包…"),
                         [this](const QStringList& paths) { m_ex.extract(paths); }, [this] { return m_picker(true); },
                         content),
                     1);
    zones->addWidget(
        new DropZone(
            L("压缩为 ZIP"), QStringLiteral("doc.zipper"), L("把文件或文件夹拖到这里"), L("选择文件…"),
            [this](const QStringList& paths) {
                // Box and field are read at the moment of the drop. An unticked box sends nullopt
                // even if a password is still in the hidden field; a ticked box with an empty
                // field sends an empty string, which is not the same as nullopt.
                m_ex.compress(paths, m_usePassword->isChecked() ? std::optional(m_zipPassword->text()) : std::nullopt);
            },
            [this] { return m_picker(false); }, content),
        1);
    sections->addLayout(zones);
    sections->addWidget(buildPasswordRow());

    auto* clear = new QPushButton(L("清除已完成"));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    Style::setTextColor(clear, palette().color(QPalette::Link));
    connect(clear, &QPushButton::clicked, this, [this] { m_ex.clearFinished(); });
    m_jobsCard = new Card(L("任务"), clear, content);
    // syncRows uses positions in this layout as job indexes, so the rows have to start at index 0
    // with nothing placed before them.
    m_jobRows = m_jobsCard->contentLayout();
    sections->addWidget(m_jobsCard);

    sections->addWidget(buildOptions());
    sections->addWidget(buildDefaultOpener());
    sections->addStretch(1);

    connect(&m_ex, &Extractor::jobsChanged, this, &ArchiveView::syncRows);
    // Queued, so the boxes are read again after the code that changed a preference has returned,
    // not in the middle of its call.
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &ArchiveView::syncOptions, Qt::QueuedConnection);
    // Signals only report later changes, so jobs already queued and the current default opener
    // have to be read once here.
    syncRows();
    refreshDefault();
}

ArchiveView::~ArchiveView() = default;

void ArchiveView::setPicker(Picker picker)
{
    m_picker = std::move(picker);
}

QStringList ArchiveView::pickFiles(bool archives, QWidget* parent)
{
    // Archives are plain files, so the standard dialog is enough. Extensions become one filter
    // line: "zip" and "7z" give "*.7z *.zip".
    if (archives) {
        QStringList patterns;
        for (const QString& ext : Extractor::archiveExts())
            patterns.append(QStringLiteral("*.") + ext);
        patterns.sort();
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(patterns.join(u' '));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }
    ItemsDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen : QStringList();
}

QWidget* ArchiveView::buildPasswordRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_usePassword = new QCheckBox(L("压缩时加密码"), row);
    layout->addWidget(m_usePassword);
    m_zipPassword = new QLineEdit(row);
    m_zipPassword->setEchoMode(QLineEdit::Password);
    m_zipPassword->setPlaceholderText(L("密码"));
    m_zipPassword->setFixedWidth(180);
    layout->addWidget(m_zipPassword);
    QLabel* note = Style::label(L("传统 ZIP 加密，Windows 和 Mac 都能直接打开"), Style::Text::caption, row, true);
    layout->addWidget(note);
    layout->addStretch(1);
    // Only visibility changes: unticking the box keeps the typed password, which reappears when it
    // is ticked again.
    const auto show = [this, note](bool on) {
        m_zipPassword->setVisible(on);
        note->setVisible(on);
    };
    // toggled is not emitted for the state the box starts in, so the field and note are hidden by
    // hand.
    show(false);
    connect(m_usePassword, &QCheckBox::toggled, this, show);
    return row;
}

Card* ArchiveView::buildOptions()
{
    auto* card = new Card(L("选项"));
    const std::pair<QString, const char*> options[] = {
        {L("完成后在访达中显示"), Extractor::revealKey},
        {L("解压成功后把压缩包移到废纸篓"), Extractor::trashKey},
        {L("去掉 __MACOSX、.DS_Store 等多余文件"), Extractor::skipJunkKey},
    };
    // Each box stores its state under its own key as soon as it is toggled. The lambda and
    // m_options keep the bare key pointer, so a key must be a string that outlives the page, like
    // the constants used here.
    for (const auto& [title, key] : options) {
        auto* toggle = new QCheckBox(title, card);
        card->addContent(toggle);
        connect(toggle, &QCheckBox::toggled, this,
                [key](bool on) { Defaults::standard().set(QString::fromLatin1(key), on); });
        m_options.append({toggle, key});
    }
    card->addContent(caption(
        L("解压到压缩包所在的文件夹；里面只有一个文件或文件夹时直接放出来，否则放进同名文件夹。不会覆盖已有文件，重名时自动加编号。"),
        card));
    // Has to follow the loop, since it walks m_options; before it the boxes would stay unticked
    // whatever the settings say.
    syncOptions();
    return card;
}

void ArchiveView::syncOptions()
{
    for (const auto& [toggle, key] : std::as_const(m_options)) {
        // The queue's own reading of each setting, so the page shows what it will do.
        const QString k = QString::fromLatin1(key);
        // The last branch takes whatever is neither of the first two keys, so a fourth option
        // needs its own test here or it would show the skip-junk setting.
        const bool on = k == QLatin1StringView(Extractor::trashKey) ? Extractor::trashOption()
            : k == QLatin1StringView(Extractor::revealKey)          ? Extractor::revealOption()
                                                                    : Extractor::skipJunkOption();
        if (toggle->isChecked() != on) {
            // Without the blocker, setChecked would emit toggled and write the value just read
            // back into the preferences.
            const QSignalBlocker block(toggle);
            toggle->setChecked(on);
        }
    }
}

// Creates the widgets for both states, the mark with the restore button and the button that makes
// Quelda the default. They are correct only after refreshDefault has hidden one set, which the
// constructor does last.
Card* ArchiveView::buildDefaultOpener()
{
    auto* card = new Card(L("双击压缩包"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_defaultMark = new QLabel(card);
    m_defaultMark->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 16,
                                             Style::tint(Style::Tint::green), devicePixelRatioF()));
    m_defaultLabel = new QLabel(L("双击压缩包时由 Quelda 解压"), card);
    Style::setTextColor(m_defaultLabel, Style::tint(Style::Tint::green));
    row->addWidget(m_defaultMark);
    row->addWidget(m_defaultLabel);
    m_restoreSystem = new QPushButton(L("恢复系统自带的归档实用工具"), card);
    m_makeDefault = new QPushButton(L("双击压缩包时用 Quelda 解压"), card);
    row->addWidget(m_restoreSystem);
    row->addWidget(m_makeDefault);
    row->addStretch(1);
    card->contentLayout()->addLayout(row);
    m_defaultError = caption(QString(), card);
    m_defaultError->setObjectName(QStringLiteral("defaultOpenerError"));
    Style::setTextColor(m_defaultError, Style::tint(Style::Tint::red));
    m_defaultError->hide();
    card->addContent(m_defaultError);
    card->addContent(caption(
        L("系统自带的“归档实用工具”打不开 rar、7z，也常把 Windows 压缩的中文名解成乱码。也可以在压缩包上右键 › 打开方式 › Quelda 工具箱。"),
        card));
    connect(m_makeDefault, &QPushButton::clicked, this, [this] { changeDefault(true); });
    connect(m_restoreSystem, &QPushButton::clicked, this, [this] { changeDefault(false); });
    return card;
}

// Asks for the current handler instead of remembering the last request, so the page also follows a
// change made elsewhere or one that failed.
void ArchiveView::refreshDefault()
{
    m_isDefault = Extractor::isDefaultHandler();
    m_defaultMark->setVisible(m_isDefault);
    m_defaultLabel->setVisible(m_isDefault);
    m_restoreSystem->setVisible(m_isDefault);
    m_makeDefault->setVisible(!m_isDefault);
}

void ArchiveView::changeDefault(bool on)
{
    // The outcome arrives through the callback. No failure clears and hides an earlier error; in
    // both cases the handler is read again, so after a failed change the buttons still match the
    // real state.
    Extractor::setDefaultHandler(on, this, [this](const std::optional<QString>& failure) {
        m_defaultError->setText(failure.value_or(QString()));
        m_defaultError->setVisible(failure.has_value());
        refreshDefault();
    });
}

// Lists the rows from top to bottom, which m_rows cannot do because a hash has no order. Layout
// items that hold no ArchiveJobRow are passed over.
QList<ArchiveJobRow*> ArchiveView::rows() const
{
    QList<ArchiveJobRow*> list;
    for (int i = 0; i < m_jobRows->count(); ++i) {
        if (auto* row = qobject_cast<ArchiveJobRow*>(m_jobRows->itemAt(i)->widget()))
            list.append(row);
    }
    return list;
}

// Brings the rows in line with the queue in two passes: rows whose job is gone are dropped, then
// the jobs are walked in order to create, update or move rows. Existing rows are reused, so they
// keep their connections.
void ArchiveView::syncRows()
{
    const QList<Extractor::Job>& jobs = m_ex.jobs();
    QSet<QUuid> present;
    for (const auto& job : jobs)
        present.insert(job.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!present.contains(it.key())) {
            m_jobRows->removeWidget(it.value());
            // Deferred, because the call may come from a signal of this very row, such as its
            // remove button, and the row must survive until that returns.
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // Rows follow the queue's order, newest first.
    for (int i = 0; i < jobs.size(); ++i) {
        ArchiveJobRow* row = m_rows.value(jobs[i].id);
        if (!row) {
            row = new ArchiveJobRow(jobs[i], m_jobsCard);
            m_rows.insert(jobs[i].id, row);
            connect(row, &ArchiveJobRow::askPassword, this, &ArchiveView::openSheet);
            connect(row, &ArchiveJobRow::retry, this,
                    [this](const QUuid& id, const std::optional<QString>& password) { m_ex.retry(id, password); });
            connect(row, &ArchiveJobRow::reveal, this, [](const QString& path) { FileActions::reveal(path); });
            connect(row, &ArchiveJobRow::remove, this, [this](const QUuid& id) { m_ex.remove(id); });
        } else {
            row->setJob(jobs[i]);
        }
        // A new row has index -1 and is inserted. With rows A, B and a new job C in front, C goes
        // to 0, which pushes A to 1 and B to 2, so neither of them is touched.
        if (m_jobRows->indexOf(row) != i) {
            m_jobRows->removeWidget(row);
            m_jobRows->insertWidget(i, row);
        }
    }
    m_jobsCard->setVisible(!jobs.isEmpty());
}

void ArchiveView::openSheet(const QUuid& id)
{
    // One sheet at a time. The pointer clears itself when the closed sheet is deleted, and until
    // then further requests are dropped.
    if (m_sheet)
        return;
    m_askPassword = id;
    auto* sheet = new PasswordSheet(m_passwordInput, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    // Shared by the two lambdas below, which run after this function has returned.
    auto submitted = std::make_shared<bool>(false);
    connect(sheet, &PasswordSheet::submitted, this, [this, id, submitted](const QString& password) {
        *submitted = true;
        // The flag is already set here because submitPassword closes the sheet, which emits
        // finished; unset, that handler would put the sent password back into m_passwordInput.
        m_passwordInput = password;
        submitPassword(id);
    });
    connect(sheet, &QDialog::finished, this, [this, sheet, submitted] {
        // Closed any other way: what was typed waits for the next time.
        if (!*submitted)
            m_passwordInput = sheet->text();
        m_askPassword.reset();
    });
    // Returns at once, unlike exec(); the answer comes through the signals connected above.
    sheet->open();
}

void ArchiveView::submitPassword(const QUuid& id)
{
    // The password goes to the queue before it is cleared, so none is carried over to the next
    // job's sheet.
    m_ex.retry(id, m_passwordInput);
    m_passwordInput.clear();
    m_askPassword.reset();
    // The sheet may be gone or already hidden by the time this runs; only a visible one is closed.
    if (m_sheet && m_sheet->isVisible())
        m_sheet->close();
}

void ArchiveView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The default opener may have changed while the page was out of sight.
    refreshDefault();
    // Rows come into view with the page: the first locked job asks for its password.
    if (m_askPassword)
        return;
    // Stops at the topmost locked job. One whose sheet was dismissed is still locked, so it is
    // asked about again the next time the page is shown.
    for (ArchiveJobRow* row : rows()) {
        if (row->job().status == Extractor::Status::needsPassword) {
            openSheet(row->job().id);
            break;
        }
    }
}
