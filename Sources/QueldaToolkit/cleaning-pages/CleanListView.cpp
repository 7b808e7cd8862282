/*
 * Builds the review page from top to bottom and keeps it in step with a ScanModel. User actions
 * call the model's operations, and the model's signals lead back to the update functions, which
 * read its state afresh instead of tracking it here. The list itself is drawn by a tree, its
 * delegate and a list model, all created here. Starting a scan and moving items to the Trash are
 * refused while either kind of work is running, and removal goes through a confirmation dialog
 * first.
 */
#include "CleanListView.h"

#include "ByteCount.h"
#include "CleanListDelegate.h"
#include "CleanListModel.h"
#include "CleanTree.h"
#include "Divider.h"
#include "FS.h"
#include "FileActions.h"
#include "Localization.h"
#include "PageHeader.h"
#include "ReviewParts.h"
#include "ReviewTexts.h"
#include "ScanModel.h"
#include "SettingsPanes.h"
#include "Style.h"
#include "Symbols.h"
#include "Thumb.h"
#include "TintedBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

// The order matters: the build functions fill the widget pointers, the connections and first
// updates then use them. The permission state, thumbnail source and list model are set before the
// body because the banner and the list need them.
CleanListView::CleanListView(ScanModel& model, Options options, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_options(std::move(options))
    , m_hasFDA(FS::hasFullDiskAccess())
    , m_thumb(new Thumb(this))
    , m_listModel(new CleanListModel(model, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildBanner());
    // Adding the caller's header to the holder's layout gives it a new parent, so it is destroyed
    // along with this page.
    if (m_options.header) {
        auto* holder = new QWidget(this);
        auto* h = new QVBoxLayout(holder);
        h->setContentsMargins(20, 0, 20, 12);
        h->addWidget(m_options.header);
        layout->addWidget(holder);
    }
    layout->addWidget(new Divider(this));
    // Only the content has a stretch factor, so extra window height goes to the list and not to
    // the header or footer.
    layout->addWidget(buildContent(), 1);
    layout->addWidget(new Divider(this));
    layout->addWidget(buildFooter());

    connect(&m_model, &ScanModel::scanningChanged, this, &CleanListView::updateState);
    connect(&m_model, &ScanModel::scannedChanged, this, &CleanListView::updateState);
    connect(&m_model, &ScanModel::workingChanged, this, &CleanListView::updateState);
    connect(&m_model, &ScanModel::itemsChanged, this, &CleanListView::updateState);
    // A selection change touches just the footer, so ticking a box does not run the page switch in
    // updateState().
    connect(&m_model, &ScanModel::selectedChanged, this, &CleanListView::updateFooter);
    connect(&m_model, &ScanModel::progressChanged, this, &CleanListView::updateProgress);
    connect(&m_model, &ScanModel::messageChanged, this, &CleanListView::updateMessage);
    connect(&m_model, &ScanModel::failuresChanged, this, &CleanListView::showFailures);
    // A scroll area paints its rows on the viewport, so that is the widget to update. The empty
    // qOverload picks the update() that takes no arguments.
    connect(m_listModel, &CleanListModel::selectionRepaint, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_thumb, &Thumb::ready, m_list->viewport(), qOverload<>(&QWidget::update));
    // The permission is changed in the system settings, outside this application, so coming back
    // to the front is the moment to look again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshFullDiskAccess();
    });

    // The signals report later changes only; these calls show the state the model already has when
    // the page is created.
    updateState();
    updateProgress();
    updateMessage();
    // Failures of a clean-up that ended while the page was away are shown on return.
    QMetaObject::invokeMethod(this, &CleanListView::showFailures, Qt::QueuedConnection);
}

CleanListView::~CleanListView() = default;

QWidget* CleanListView::buildHeader()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(20, 16, 20, 12);
    h->setSpacing(16);
    h->addWidget(new PageHeader(m_options.title, m_options.subtitle, row), 1, Qt::AlignTop);
    m_scanButton = ReviewParts::scanButton(row);
    connect(m_scanButton, &QPushButton::clicked, this, &CleanListView::startScan);
    h->addWidget(m_scanButton, 0, Qt::AlignTop);
    return row;
}

QWidget* CleanListView::buildBanner()
{
    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("fdaBanner"));
    auto* outer = new QVBoxLayout(m_banner);
    outer->setContentsMargins(20, 0, 20, 12);
    auto* box = new TintedBox(Style::tint(Style::Tint::orange), 0.12, 8, m_banner);
    outer->addWidget(box);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    auto* icon = new QLabel(box);
    // The icon follows the title font's line height, so it grows with the font, and the pixel
    // ratio keeps it sharp on dense screens.
    const int edge = QFontMetrics(Style::font(Style::Text::title3)).height() + 4;
    icon->setPixmap(
        Symbols::pixmap(QStringLiteral("lock.shield"), edge, Style::tint(Style::Tint::orange), devicePixelRatioF()));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ReviewParts::plainLabel(box, Style::font(Style::Text::body, QFont::Medium));
    title->setText(L("未开启“完全磁盘访问权限”"));
    auto* detail = ReviewParts::plainLabel(box, Style::font(Style::Text::caption));
    detail->setText(L(
        "没有这个权限，~/Library/Containers 等受保护位置里的数据无法清理。在设置里打开开关后，点“重新打开”才会生效。"));
    detail->setWordWrap(true);
    Style::setTextColor(detail, Style::secondary(palette()));
    texts->addWidget(title);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    auto* open = new QPushButton(L("去开启"), box);
    open->setObjectName(QStringLiteral("openSettingsButton"));
    connect(open, &QPushButton::clicked, this, &CleanListView::openFullDiskAccessSettings);
    auto* relaunch = new QPushButton(L("重新打开"), box);
    relaunch->setObjectName(QStringLiteral("relaunchButton"));
    connect(relaunch, &QPushButton::clicked, this, [] { FS::relaunch(); });
    h->addWidget(open);
    h->addWidget(relaunch);
    // Sets the starting visibility; refreshFullDiskAccess() changes it afterwards.
    m_banner->setVisible(!m_hasFDA);
    return m_banner;
}

QWidget* CleanListView::buildContent()
{
    // The order in which pages are added is a contract with updateState(), which picks them by
    // number: 0 is progress, 1 the placeholder and 2 the list.
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("content"));

    // Progress.
    m_content->addWidget(ReviewParts::progressPage(m_content, 12, Style::font(Style::Text::callout), m_progress));
    m_progress->setObjectName(QStringLiteral("progress"));
    // The same width is used by updateProgress() to shorten the text, so the shortened line fits
    // the label.
    m_progress->setMaximumWidth(ReviewParts::progressWidth);

    // Placeholder.
    auto* placeholder = new QWidget(m_content);
    auto* ph = new QVBoxLayout(placeholder);
    ph->setSpacing(10);
    ph->addStretch();
    m_placeholderIcon = new QLabel(placeholder);
    m_placeholderIcon->setAlignment(Qt::AlignCenter);
    ph->addWidget(m_placeholderIcon);
    m_placeholderText = ReviewParts::plainLabel(placeholder, Style::font(Style::Text::body));
    m_placeholderText->setObjectName(QStringLiteral("placeholder"));
    m_placeholderText->setAlignment(Qt::AlignCenter);
    Style::setTextColor(m_placeholderText, Style::secondary(palette()));
    ph->addWidget(m_placeholderText);
    ph->addStretch();
    m_content->addWidget(placeholder);

    // The list.
    m_list = new CleanTree(m_content);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setModel(m_listModel);
    // Being selected here means a ticked checkbox kept in the ScanModel, so Qt's own row selection
    // is off to avoid a second, conflicting one.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not take ownership of its delegate, so the list is passed as parent to have it
    // deleted along with the list.
    m_delegate = new CleanListDelegate(*m_listModel, *m_list, *m_thumb,
                                       ItemRow::Options{m_options.thumbnails, m_options.dateCaption}, m_list);
    m_list->setItemDelegate(m_delegate);
    connect(m_delegate, &CleanListDelegate::expandRequested, this,
            [this](const QModelIndex& index) { m_list->setExpanded(index, !m_list->isExpanded(index)); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_list->indexAt(pos);
        // Empty space and section headers have no file behind them, so they get no menu. For a
        // related path, itemRow() gives the owning item, and the menu acts on that item.
        if (!index.isValid() || m_listModel->kind(index) == CleanListModel::Kind::group)
            return;
        const int row = m_listModel->itemRow(index);
        // The path is copied because exec() runs an event loop in which the model may replace its
        // items; a reference or row could then be stale.
        const QString path = m_model.items()[row].url;
        QMenu menu(this);
        menu.addAction(L("在访达中显示"), this, [path] { FileActions::reveal(path); });
        menu.addAction(L("打开"), this, [path] { FileActions::open(path); });
        // Item views report this position in viewport coordinates, so the viewport must do the
        // mapping.
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    m_content->addWidget(m_list);
    return m_content;
}

QWidget* CleanListView::buildFooter()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(20, 10, 20, 10);
    h->setSpacing(12);

    m_totals = ReviewParts::plainLabel(row, Style::font(Style::Text::body));
    m_totals->setObjectName(QStringLiteral("totals"));
    Style::setTextColor(m_totals, Style::secondary(palette()));
    h->addWidget(m_totals);
    // Only the label depends on protectGroups(), and it is read once, when the page is built. The
    // click calls selectAll() in both cases.
    m_selectAll = new QPushButton(m_model.protectGroups() ? L("智能选择") : L("全选"), row);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    connect(m_selectAll, &QPushButton::clicked, &m_model, &ScanModel::selectAll);
    h->addWidget(m_selectAll);
    m_selectNone = new QPushButton(L("全不选"), row);
    m_selectNone->setObjectName(QStringLiteral("selectNoneButton"));
    connect(m_selectNone, &QPushButton::clicked, this, [this] { m_model.setSelected({}); });
    h->addWidget(m_selectNone);

    m_message = new QWidget(row);
    m_message->setObjectName(QStringLiteral("message"));
    auto* mh = new QHBoxLayout(m_message);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->setSpacing(4);
    auto* check = new QLabel(m_message);
    const QColor green = Style::tint(Style::Tint::green);
    check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle"), 14, green, devicePixelRatioF()));
    mh->addWidget(check, 0, Qt::AlignTop);
    m_messageText = ReviewParts::plainLabel(m_message, Style::font(Style::Text::body));
    m_messageText->setObjectName(QStringLiteral("messageText"));
    Style::setTextColor(m_messageText, green);
    // The result names counts, sizes and what happens next: it wraps onto more lines
    // and the footer grows, rather than losing its end. It takes the room the other
    // parts of the footer leave, never less than a few words' width.
    m_messageText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_messageText->setWordWrap(true);
    m_messageText->setMinimumWidth(160);
    mh->addWidget(m_messageText, 1);
    h->addWidget(m_message, 1);
    // While the message is hidden, this spacer takes the free room and keeps the controls that
    // follow at the right edge.
    h->addStretch();

    m_working = new QProgressBar(row);
    m_working->setObjectName(QStringLiteral("working"));
    // An empty range turns the bar into a busy indicator, with no percentage to show.
    m_working->setRange(0, 0);
    m_working->setTextVisible(false);
    m_working->setFixedWidth(60);
    m_working->setMaximumHeight(10);
    h->addWidget(m_working);

    QFont selectedFont = Style::font(Style::Text::body, QFont::Medium);
    m_selectedLabel = ReviewParts::plainLabel(row, selectedFont);
    m_selectedLabel->setObjectName(QStringLiteral("selectedLabel"));
    h->addWidget(m_selectedLabel);

    m_action = ReviewParts::destructiveButton(m_options.actionTitle, row);
    connect(m_action, &QPushButton::clicked, this, &CleanListView::confirmTrash);
    h->addWidget(m_action);
    return row;
}

void CleanListView::startScan()
{
    // The scan button is disabled in these states too, but this function is public and can be
    // called without it.
    if (m_model.scanning() || m_model.working())
        return;
    if (m_options.onScan)
        m_options.onScan();
    else
        m_model.scan();
}

void CleanListView::updateState()
{
    m_scanButton->setText(m_model.scanned() ? L("重新扫描") : L("开始扫描"));
    m_scanButton->setEnabled(!m_model.scanning() && !m_model.working());

    // Scanning is tested first, so a repeated scan covers the old results with the progress page
    // even though scanned() may still be true.
    if (m_model.scanning()) {
        m_content->setCurrentIndex(0);
    } else if (!m_model.scanned() || m_model.items().isEmpty()) {
        // The placeholder serves two cases: before the first scan it invites the user to start
        // one, and after a scan with no items it says nothing needs cleaning.
        const bool before = !m_model.scanned();
        const int edge = 40;
        m_placeholderIcon->setPixmap(
            Symbols::pixmap(before ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("checkmark.seal"),
                            edge, Style::tertiary(palette()), devicePixelRatioF()));
        m_placeholderText->setText(before ? L("点击“开始扫描”") : L("没有发现需要清理的项目"));
        m_content->setCurrentIndex(1);
    } else {
        m_content->setCurrentIndex(2);
    }
    m_working->setVisible(m_model.working());
    // The action button also depends on scanning and working, so each state change has to refresh
    // the footer.
    updateFooter();
}

void CleanListView::updateProgress()
{
    const QFontMetrics fm(m_progress->font());
    // Cutting the middle keeps both the beginning and the end of a long progress text readable.
    m_progress->setText(fm.elidedText(m_model.progress(), Qt::ElideMiddle, ReviewParts::progressWidth));
}

void CleanListView::updateFooter()
{
    // The totals and selection buttons stay from the last result while a new scan runs.
    const bool results = m_model.scanned() && !m_model.items().isEmpty();
    m_totals->setVisible(results);
    m_selectAll->setVisible(results);
    m_selectNone->setVisible(results);
    if (results)
        m_totals->setText(L("共 {0} 项 · {1}", Count(m_model.items().size()), ByteCount::file(m_model.totalSize())));
    m_selectedLabel->setText(
        L("已选 {0} 项 · {1}", m_model.selected().size(), ByteCount::file(m_model.selectedSize())));
    // These are the same conditions confirmTrash() checks, so change the two together.
    m_action->setEnabled(!m_model.selected().isEmpty() && !m_model.working() && !m_model.scanning());
}

void CleanListView::updateMessage()
{
    // No message and an empty message differ: only a missing value hides the line with its check
    // mark.
    const std::optional<QString> message = m_model.message();
    m_message->setVisible(message.has_value());
    m_messageText->setText(message.value_or(QString()));
}

QString CleanListView::confirmMessage() const
{
    return ReviewTexts::confirmMessage(m_model.items(), m_model.selected(), m_model.selectedSize(),
                                       m_model.fullySelectedGroups());
}

QString CleanListView::failureText() const
{
    return ReviewTexts::failureText(m_model.failures(), m_hasFDA);
}

void CleanListView::confirmTrash()
{
    // m_confirm is a QPointer, which turns null when its dialog is deleted, so a second call while
    // the dialog exists does nothing.
    if (m_confirm || m_model.selected().isEmpty() || m_model.working() || m_model.scanning())
        return;
    // The dialog's text is fixed now, from the current selection. open() returns at once, so the
    // removal runs later from the callback and not from this function.
    QMessageBox* box =
        ReviewParts::confirmation(this, QStringLiteral("confirmDialog"), L("{0}？", m_options.actionTitle),
                                  confirmMessage(), m_options.actionTitle, [this] { m_model.trashSelected(); });
    m_confirm = box;
    box->open();
}

void CleanListView::showFailures()
{
    // Both the failuresChanged signal and the constructor's queued call arrive here. These checks
    // skip an empty list and keep a second alert from appearing over the first.
    if (m_model.failures().isEmpty() || m_alert)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("failureAlert"));
    // Closing deletes the box, which also clears the m_alert pointer and lets a later failure list
    // be shown.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("部分项目未能移除"));
    box->setTextFormat(Qt::PlainText);
    box->setText(L("部分项目未能移除"));
    box->setInformativeText(ReviewParts::plainDetail(failureText()));
    QPushButton* grant = nullptr;
    // The way to the settings is offered only when the permission is missing; otherwise grant
    // stays null.
    if (!m_hasFDA) {
        grant = box->addButton(L("去开启权限"), QMessageBox::AcceptRole);
        grant->setObjectName(QStringLiteral("grantButton"));
    }
    QPushButton* ok = box->addButton(L("好"), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(box, &QMessageBox::finished, this, [this, box, grant] {
        // Testing grant first matters: clickedButton() can be null as well, and two null pointers
        // would compare equal and open the settings unasked.
        const bool toSettings = grant && box->clickedButton() == grant;
        // The failures are cleared whichever button closes the alert, so the same list is not
        // shown again when the page is next created.
        m_model.clearFailures();
        if (toSettings)
            openFullDiskAccessSettings();
    });
    m_alert = box;
    box->open();
}

void CleanListView::refreshFullDiskAccess()
{
    // The stored value also decides the wording of failureText() and the extra button in the
    // failure alert, so they follow the same reading as the banner.
    m_hasFDA = FS::hasFullDiskAccess();
    m_banner->setVisible(!m_hasFDA);
}

void CleanListView::openFullDiskAccessSettings()
{
    SettingsPanes::open(SettingsPanes::securityPaneURL(QStringLiteral("Privacy_AllFiles")));
}
