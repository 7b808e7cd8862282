/*
 * Shows the disk analysis page: mode and root controls, a breadcrumb row, and two stacked lists
 * for the current folder's children and the largest files. A click changes the analyser's path
 * stack and then calls load(); the results come back as signals, through two DiskListModels to the
 * lists and through updateTotals(), updateBigFileHeader() and rebuildBreadcrumb() to the labels.
 * Those methods use the widget pointers unchecked, so the constructor builds every widget before
 * it connects or refreshes anything. Dialogs open without blocking, so the path to trash and the
 * error text wait in members until their dialog closes.
 */
#include "DiskView.h"

#include "ByteCount.h"
#include "DiskAnalyzer.h"
#include "DiskListModel.h"
#include "FileActions.h"
#include "FileIcon.h"
#include "FolderList.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PageHeader.h"
#include "Roots.h"
#include "SegmentedPicker.h"
#include "Spinner.h"
#include "Style.h"
#include "Symbols.h"
#include "WrappedText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Row geometry in pixels, shared by both delegates except for nameWidth and sizeWidth, which only
// the folder rows use. Their fixed widths make the size bars of all folder rows start and end at
// the same x, so the bars can be compared by length.
constexpr int iconEdge = 22;
constexpr int spacing = 10;
constexpr int hMargin = 12;
constexpr int nameWidth = 260;
constexpr int sizeWidth = 90;

// The background of a list row (selection, hover) as the style draws it.
void paintBackground(QPainter* painter, const QStyleOptionViewItem& option)
{
    // The copy loses its text and icon so that the style draws the row's panel alone; the
    // delegates then paint their own contents over it.
    QStyleOptionViewItem base = option;
    base.text.clear();
    base.icon = QIcon();
    base.features &= ~QStyleOptionViewItem::HasDecoration;
    // An option without a widget falls back to the application's style.
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
}

// Text colours of a row, as they read on its background (the selection's or the list's).
QColor textColor(const QStyleOptionViewItem& option)
{
    return option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

QColor secondaryTextColor(const QStyleOptionViewItem& option)
{
    // The row's own text colour at 60 % opacity, so it blends with the selection's background as
    // well as with the plain one.
    QColor c = textColor(option);
    c.setAlphaF(0.6f);
    return c;
}

// An invalid variant, which the model returns for an unmeasured size, is formatted as 0 bytes. The
// folder rows test for it first and draw a spinner instead.
QString sizeText(const QVariant& size)
{
    return ByteCount::file(size.isValid() ? size.toLongLong() : 0);
}

// A row of the folder list: icon, name, size bar, size (a spinner until known) and
// a chevron for folders one can enter.
class FolderRowDelegate : public QStyledItemDelegate {
public:
    FolderRowDelegate(const DiskListModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    // The height is 22 + 12 = 34 pixels whatever the row holds. It must not depend on the index,
    // because makeList() turns on uniform item sizes and the view then applies one row's size to
    // all.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {400, iconEdge + 12}; }

    // Lays the cells out from both edges inwards, and the bar takes what is left. In a row 800
    // pixels wide starting at 0, r runs from 12 to 787, the icon starts at 12, the name at 44 and
    // the bar at 314. The bar ends at 787 - 12 - 10 - 90 - 10 = 665, which leaves it 351 pixels;
    // an item half as large as the largest gets a bar of 175.5.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option);
        painter->save();
        const QRect r = option.rect.adjusted(hMargin, 0, -hMargin, 0);
        // The model builds the full path at this call, which is affordable because only rows on
        // screen are painted.
        const QString path = index.data(DiskListModel::PathRole).toString();
        const QVariant size = index.data(DiskListModel::SizeRole);
        int x = r.left();
        FileIcon::of(path).paint(painter, QRect(x, r.center().y() - iconEdge / 2, iconEdge, iconEdge));
        x += iconEdge + spacing;

        painter->setFont(Style::font(Style::Text::body));
        painter->setPen(textColor(option));
        const QRect name(x, r.top(), nameWidth, r.height());
        WrappedText::drawLine(painter, name, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString(),
                              Qt::ElideMiddle);
        x += nameWidth + spacing;

        const int chevronWidth = 12;
        // The chevron's width is set aside in every row, also for files that show none, so bars
        // and sizes stay in line.
        const int barRight = r.right() - chevronWidth - spacing - sizeWidth - spacing;
        // A row 449 pixels wide or narrower leaves nothing for the bar; the clamp keeps its width
        // from going negative.
        const int available = std::max(0, barRight - x);
        // The bar scale is the largest known size; an unknown or empty item is a stub.
        const double scale = double(std::max<qint64>(m_model.largest(), 1));
        // The scale is at least 1, so a list with no known size yet does not divide by zero.
        const double known = size.isValid() ? double(size.toLongLong()) : 0.0;
        const double width = std::max(2.0, available * known / scale);
        QColor bar = Style::accent(option.palette);
        bar.setAlphaF(0.6f);
        QPainterPath shape;
        // The stub of 2 pixels is capped by the available width too, so a bar never runs into the
        // size column.
        shape.addRoundedRect(QRectF(x, r.center().y() - 4, std::min<double>(width, available), 8), 3, 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, bar);

        const QRect sizeCell(barRight + spacing, r.top(), sizeWidth, r.height());
        if (size.isValid()) {
            painter->drawText(sizeCell, Qt::AlignRight | Qt::AlignVCenter, sizeText(size));
        } else {
            // A 14 pixel square at the right end of the size cell, where the number will appear. A
            // delegate paints only when asked, so the spinner turns only while DiskView's m_frames
            // timer keeps repainting the viewport.
            const QRectF spin(sizeCell.right() - 14, sizeCell.center().y() - 7, 14, 14);
            Spinner::paint(*painter, spin, secondaryTextColor(option));
        }

        if (index.data(DiskListModel::IsDirRole).toBool()) {
            const QRect chevron(r.right() - chevronWidth, r.center().y() - chevronWidth / 2, chevronWidth,
                                chevronWidth);
            // The pixmap is made for the pixel ratio of the device being painted on, so it stays
            // sharp on a scaled display.
            painter->drawPixmap(chevron,
                                Symbols::pixmap(QStringLiteral("chevron.right"), chevronWidth,
                                                secondaryTextColor(option), painter->device()->devicePixelRatioF()));
        }
        painter->restore();
    }

private:
    // Borrowed for largest(), which no role of the model offers. DiskView owns the model, and it
    // must exist for as long as the list can paint.
    const DiskListModel& m_model;
};

// A row of the largest files: icon, name over its folder, size.
class BigFileRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // 22 + 20 = 42 pixels, tall enough for two lines of text and the same for every row, as
    // uniform item sizes demand.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {400, iconEdge + 20}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option);
        painter->save();
        const QRect r = option.rect.adjusted(hMargin, 0, -hMargin, 0);
        const QString path = index.data(DiskListModel::PathRole).toString();
        FileIcon::of(path).paint(painter, QRect(r.left(), r.center().y() - iconEdge / 2, iconEdge, iconEdge));

        const QFont body = Style::font(Style::Text::body);
        const QFont caption = Style::font(Style::Text::caption);
        const QString size = sizeText(index.data(DiskListModel::SizeRole));
        painter->setFont(body);
        // The size is measured first and the text gets the rest, so the text's width differs from
        // row to row. With a row of 400 pixels and a size 60 wide, the name and folder get 387 -
        // 60 - 10 - 44 = 273 pixels.
        const int sizeWidthNow = painter->fontMetrics().horizontalAdvance(size);
        painter->setPen(textColor(option));
        painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, size);

        const int x = r.left() + iconEdge + spacing;
        const int textWidth = std::max(0, r.right() - sizeWidthNow - spacing - x);
        const int lineHeight = QFontMetrics(body).height();
        const int captionHeight = QFontMetrics(caption).height();
        // Centres the two lines as one block with a gap of 1 pixel. Line heights of 17 and 14 make
        // a block of 32, which starts 16 above the row's centre.
        const int top = r.center().y() - (lineHeight + 1 + captionHeight) / 2;
        WrappedText::drawLine(painter, QRect(x, top, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data().toString());
        painter->setFont(caption);
        painter->setPen(secondaryTextColor(option));
        WrappedText::drawLine(painter, QRect(x, top + lineHeight + 1, textWidth, captionHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, FS::tilde(FolderList::parent(path)), Qt::ElideMiddle);
        painter->restore();
    }
};

// Sets up what both lists share. The delegate arrives without a parent and is given to the list
// here, because setItemDelegate() takes no ownership. The model stays with its own parent for the
// same reason.
QListView* makeList(QWidget* parent, DiskListModel* model, QStyledItemDelegate* delegate)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setItemDelegate(delegate);
    delegate->setParent(list);
    // Lets the view work out positions without asking each row for its size, which matters for
    // folders with very many entries. Both delegates must therefore keep a constant sizeHint().
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right clicks arrive as customContextMenuRequested, which the builders connect to showMenu().
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setMouseTracking(true);
    return list;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

DiskView::DiskView(DiskAnalyzer& analyzer, QWidget* parent)
    : QWidget(parent)
    , m_analyzer(analyzer)
    , m_frames(new QTimer(this))
{
    // The models come first because the list builders below hand them to the views and the folder
    // delegate.
    m_entries = new DiskListModel(analyzer, DiskListModel::Source::entries, this);
    m_bigFiles = new DiskListModel(analyzer, DiskListModel::Source::bigFiles, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));
    m_content = new QStackedWidget(this);
    // The order of the pages matters: setMode() uses the mode's value as the page index.
    m_content->addWidget(buildFolderList());
    m_content->addWidget(buildBigFileList());
    layout->addWidget(m_content, 1);

    // Repaints the visible folder rows 20 times a second to turn their spinners. updateTotals()
    // starts and stops it, so an idle page costs no repaints.
    m_frames->setInterval(50);
    connect(m_frames, &QTimer::timeout, m_folderList->viewport(), qOverload<>(&QWidget::update));
    // The big file header depends on the root, the first folder of the stack, so it has to follow
    // a path change as well.
    connect(&m_analyzer, &DiskAnalyzer::pathChanged, this, [this] {
        rebuildBreadcrumb();
        updateBigFileHeader();
    });
    connect(&m_analyzer, &DiskAnalyzer::entriesChanged, this, &DiskView::updateTotals);
    connect(&m_analyzer, &DiskAnalyzer::entriesSized, this, &DiskView::updateTotals);
    connect(&m_analyzer, &DiskAnalyzer::bigFilesChanged, this, &DiskView::updateBigFileHeader);
    connect(&m_analyzer, &DiskAnalyzer::scanningBigChanged, this, &DiskView::updateBigFileHeader);
    connect(&m_analyzer, &DiskAnalyzer::bigProgressChanged, this, &DiskView::updateBigFileHeader);

    // No signal has come yet, so the labels are filled once by hand from the analyser's present
    // state. Listing waits for showEvent().
    rebuildBreadcrumb();
    updateTotals();
    updateBigFileHeader();
    setMode(byFolder);
}

DiskView::~DiskView() = default;

QWidget* DiskView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(20, 16, 20, 10);
    v->setSpacing(10);
    v->addWidget(new PageHeader(L("磁盘分析"),
                                L("看看空间都被什么占了。点文件夹逐层深入，右键可在访达中显示或移到废纸篓。"), header));

    auto* controls = new QHBoxLayout;
    auto* modes =
        new SegmentedPicker(QString(), {{L("按文件夹"), byFolder}, {L("最大的文件"), largestFiles}}, 220, header);
    modes->setObjectName(QStringLiteral("modePicker"));
    // The value is set before the signal is connected, since setMode() needs m_content, which the
    // constructor creates only after this method has returned.
    modes->setValue(byFolder);
    connect(modes, &SegmentedPicker::chosen, this, [this](qint64 mode) { setMode(int(mode)); });
    controls->addWidget(modes);
    controls->addStretch(1);
    controls->addWidget(Style::label(L("分析位置"), Style::Text::body, header, true));
    auto* home = new QPushButton(L("个人文件夹"), header);
    home->setObjectName(QStringLiteral("homeButton"));
    connect(home, &QPushButton::clicked, this, [this] { setRoot(FS::home()); });
    auto* apps = new QPushButton(L("应用程序"), header);
    apps->setObjectName(QStringLiteral("applicationsButton"));
    // This machine's packaged applications live under /usr.
    connect(apps, &QPushButton::clicked, this, [this] { setRoot(Roots::system(QStringLiteral("/usr"))); });
    auto* choose = new QPushButton(L("选择…"), header);
    choose->setObjectName(QStringLiteral("chooseButton"));
    connect(choose, &QPushButton::clicked, this, &DiskView::pickRoot);
    controls->addWidget(home);
    controls->addWidget(apps);
    controls->addWidget(choose);
    v->addLayout(controls);

    m_breadcrumb = new QWidget(header);
    auto* row = new QHBoxLayout(m_breadcrumb);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The crumbs have an inner layout of their own, so rebuildBreadcrumb() can empty it without
    // touching the stretch, the spinner and the total beside it.
    m_crumbs = new QHBoxLayout;
    m_crumbs->setSpacing(4);
    row->addLayout(m_crumbs);
    row->addStretch(1);
    m_loadingSpinner = new Spinner(12, m_breadcrumb);
    m_loadingText = Style::label(L("计算中…"), Style::Text::caption, m_breadcrumb, true);
    m_total = Style::label(QString(), Style::Text::callout, m_breadcrumb, true);
    m_total->setObjectName(QStringLiteral("total"));
    row->addWidget(m_loadingSpinner);
    row->addWidget(m_loadingText);
    row->addSpacing(6);
    row->addWidget(m_total);
    v->addWidget(m_breadcrumb);
    return header;
}

QWidget* DiskView::buildFolderList()
{
    m_folderList = makeList(this, m_entries, new FolderRowDelegate(*m_entries, nullptr));
    m_folderList->setObjectName(QStringLiteral("folderList"));
    connect(m_folderList, &QListView::clicked, this, &DiskView::enterRow);
    connect(m_folderList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(m_folderList, at); });
    return m_folderList;
}

// Builds the second page. The texts and visibility of its header widgets are left to
// updateBigFileHeader(), which the constructor calls once everything exists.
QWidget* DiskView::buildBigFileList()
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* header = new QWidget(box);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 10, 20, 10);
    m_bigFileText = Style::label(QString(), Style::Text::body, header, true);
    m_bigFileText->setObjectName(QStringLiteral("bigFileText"));
    m_bigSpinner = new Spinner(12, header);
    m_bigProgress = Style::label(QString(), Style::Text::caption, header, true);
    m_bigProgress->setObjectName(QStringLiteral("bigProgress"));
    m_bigIncomplete = Style::label(L("有些文件夹无法读取，没有查找其中的文件。"), Style::Text::caption, header, true);
    m_bigIncomplete->setObjectName(QStringLiteral("bigFileIncomplete"));
    m_searchButton = new QPushButton(header);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // Goes straight to the analyser, which ignores the call while a search runs; the button is
    // also disabled for that time.
    connect(m_searchButton, &QPushButton::clicked, &m_analyzer, &DiskAnalyzer::scanBigFiles);
    row->addWidget(m_bigFileText, 1);
    row->addWidget(m_bigSpinner);
    row->addWidget(m_bigProgress);
    row->addWidget(m_bigIncomplete);
    row->addWidget(m_searchButton);
    v->addWidget(header);
    v->addWidget(divider(box));
    auto* listBox = new QWidget(box);
    auto* grid = new QGridLayout(listBox);
    grid->setContentsMargins(0, 0, 0, 0);
    m_bigFileList = makeList(listBox, m_bigFiles, new BigFileRowDelegate(nullptr));
    m_bigFileList->setObjectName(QStringLiteral("bigFileList"));
    connect(m_bigFileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(m_bigFileList, at); });
    grid->addWidget(m_bigFileList, 0, 0);
    // Laid over the middle of the list once a search found nothing.
    m_bigEmpty = Style::label(QString(), Style::Text::body, listBox, true);
    m_bigEmpty->setObjectName(QStringLiteral("bigFileEmpty"));
    m_bigEmpty->setWordWrap(true);
    m_bigEmpty->setAlignment(Qt::AlignCenter);
    // The label shares the grid cell with the list and lies on top of it, so without this it would
    // take the clicks and right clicks meant for the list.
    m_bigEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_bigEmpty, 0, 0, Qt::AlignCenter);
    v->addWidget(listBox, 1);
    return box;
}

void DiskView::setMode(int mode)
{
    // Any value other than largestFiles means byFolder, so the page index stays within the two
    // pages.
    m_mode = mode == largestFiles ? largestFiles : byFolder;
    m_content->setCurrentIndex(m_mode);
    // Hides the loading spinner and the total along with the crumbs, as all of them are children
    // of this row.
    m_breadcrumb->setVisible(m_mode == byFolder);
}

// Starts a new stack with the folder as its only crumb. setPath() alone does not list anything, so
// load() has to follow it.
void DiskView::setRoot(const QString& folder)
{
    m_analyzer.setPath({folder});
    m_analyzer.load();
}

void DiskView::pickRoot()
{
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("rootChooser"));
    // open() returns at once, so the dialog has to delete itself when it closes; the choice
    // arrives later through fileSelected.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, L("分析"));
    dialog->setDirectory(m_analyzer.current());
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        // cleanPath() removes a closing slash and any "." or ".." parts, so one folder does not
        // get different spellings. updateBigFileHeader() compares roots as plain strings.
        if (!folder.isEmpty())
            setRoot(QDir::cleanPath(folder));
    });
    dialog->open();
}

// A single click enters a folder by adding its full path to the stack. Files, packages and links
// have isDir false and do nothing here, and neither does a row past the end.
void DiskView::enterRow(const QModelIndex& index)
{
    const std::optional<DiskAnalyzer::Entry> entry = m_entries->entry(index.row());
    if (!entry || !entry->isDir)
        return;
    m_analyzer.setPath(m_analyzer.path() + QStringList{entry->url});
    m_analyzer.load();
}

QMenu* DiskView::rowMenu(const QString& path)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // Both actions capture the path by value and not the row: the list may be sorted again or lose
    // rows while the menu is open, and the row could then be another item.
    connect(menu->addAction(L("在访达中显示")), &QAction::triggered, this, [path] { FileActions::reveal(path); });
    connect(menu->addAction(L("移到废纸篓…")), &QAction::triggered, this, [this, path] { requestTrash(path); });
    return menu;
}

void DiskView::showMenu(QListView* list, const QPoint& at)
{
    // The position is in the viewport's coordinates, which indexAt() expects, and so it is mapped
    // to the screen through the viewport too. A right click below the last row hits no index and
    // opens no menu.
    const QModelIndex index = list->indexAt(at);
    if (!index.isValid())
        return;
    QMenu* menu = rowMenu(index.data(DiskListModel::PathRole).toString());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list->viewport()->mapToGlobal(at));
}

// Asks before anything is moved. m_pendingTrash holds the path while the box is open and also
// serves as the lock: a second request is dropped until the first box has finished.
void DiskView::requestTrash(const QString& path)
{
    if (m_pendingTrash)
        return;
    m_pendingTrash = path;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("trashDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("移到废纸篓？"));
    Style::setAlertTexts(box, L("移到废纸篓？"),
                         L("“{0}”会被移到废纸篓，需要时可以恢复。请确认它不是正在使用的应用数据。",
                           OutsideText::oneLine(FolderList::fileName(path))));
    QPushButton* go = box->addButton(L("移到废纸篓"), QMessageBox::DestructiveRole);
    go->setObjectName(QStringLiteral("trashButton"));
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter chooses cancel, so trashing an item takes a deliberate click or a change of focus.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, go] {
        // The path is copied out before the reset, which both empties the member and allows the
        // next request. The reset happens for every outcome; if it ran only for a confirmed move,
        // a cancelled box would block all later requests.
        const std::optional<QString> pending = m_pendingTrash;
        m_pendingTrash.reset();
        // Escape or closing the window leaves another button, or none, as the clicked one, so only
        // the trash button leads to the move.
        if (pending && box->clickedButton() == go)
            trashConfirmed(*pending);
    });
    box->open();
}

// A successful move needs nothing more here, as the analyser takes the item out of its lists and
// its signals refresh the page. A failure is stored as text and shown from the event loop, because
// this runs inside the confirmation's finished signal.
void DiskView::trashConfirmed(const QString& path)
{
    const std::optional<FS::Error> error = m_analyzer.trash(path);
    if (!error)
        return;
    m_errorText = FS::describe(*error, path);
    // After the confirmation has closed.
    QTimer::singleShot(0, this, &DiskView::showError);
}

// Shows the stored text and clears it when the alert closes; with no text stored it does nothing.
void DiskView::showError()
{
    if (!m_errorText)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("errorAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("未能移除"));
    Style::setAlertTexts(box, L("未能移除"), *m_errorText);
    box->addButton(L("好"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    connect(box, &QMessageBox::finished, this, [this] { m_errorText.reset(); });
    box->open();
}

// Rebuilds the row from the analyser's stack: a stack of three folders gives three buttons with
// two chevrons between them. The root is shown with its path through FS::tilde(), the later
// folders by file name alone.
void DiskView::rebuildBreadcrumb()
{
    while (QLayoutItem* item = m_crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList& path = m_analyzer.path();
    const QColor link = palette().color(QPalette::Link);
    for (int i = 0; i < path.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(m_breadcrumb);
            const int edge = QFontMetrics(Style::font(Style::Text::caption)).height();
            chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"), edge, Style::tertiary(palette()),
                                               devicePixelRatioF()));
            m_crumbs->addWidget(chevron);
        }
        auto* crumb = new QPushButton(OutsideText::oneLine(i == 0 ? FS::tilde(path[i]) : FolderList::fileName(path[i])),
                                      m_breadcrumb);
        crumb->setObjectName(QStringLiteral("crumb%1").arg(i));
        crumb->setFlat(true);
        crumb->setCursor(Qt::PointingHandCursor);
        crumb->setFont(Style::font(Style::Text::callout));
        crumb->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }"
                                            "QPushButton:hover { text-decoration: underline; }")
                                 .arg(link.name()));
        // The index is captured by value and is the folder's position in the stack. It stays right
        // because every pathChanged builds the row anew.
        connect(crumb, &QPushButton::clicked, this, [this, i] { m_analyzer.go(i); });
        m_crumbs->addWidget(crumb);
    }
}

// Runs for each batch of arriving sizes as well as for whole list changes, so it only reads the
// analyser's running sum and never walks the entries.
void DiskView::updateTotals()
{
    const bool loading = m_analyzer.loading();
    m_loadingSpinner->setVisible(loading);
    m_loadingText->setVisible(loading);
    m_total->setText(L("合计 {0}", ByteCount::file(m_analyzer.total())));
    // Calling start() on a running timer restarts its interval, which does no harm to a repaint
    // tick.
    if (loading)
        m_frames->start();
    else
        m_frames->stop();
}

void DiskView::updateBigFileHeader()
{
    const QString root = m_analyzer.path().isEmpty() ? FS::home() : m_analyzer.path().first();
    m_bigFileText->setText(
        L("在“{0}”中查找 100 MiB 以上的文件，列出最大的 50 个。", OutsideText::oneLine(FS::tilde(root))));
    const bool scanning = m_analyzer.scanningBig();
    m_bigSpinner->setVisible(scanning);
    m_bigProgress->setVisible(scanning);
    m_bigProgress->setText(m_analyzer.bigProgress());
    // False while no search has finished, since an absent optional never equals a string, and
    // false again once another root is chosen. After a search of the home folder, switching to
    // /usr brings back the first-search caption and hides both result messages; entering a
    // subfolder does not, as the root stays the same.
    const bool searched = m_analyzer.bigSearchedRoot() == root;
    m_searchButton->setText(searched ? L("重新查找") : L("开始查找"));
    m_searchButton->setEnabled(!scanning);
    m_bigEmpty->setText(L("“{0}”中没有 100 MiB 以上的文件。", OutsideText::oneLine(FS::tilde(root))));
    // An empty list counts as a result only when a finished search covered this root and no new
    // one is running.
    m_bigEmpty->setVisible(searched && !scanning && m_analyzer.bigFiles().isEmpty());
    m_bigIncomplete->setVisible(searched && !scanning && m_analyzer.bigSearchIncomplete());
}

// Loads on the first show, so a page that is never opened reads no disk. Later shows keep the list
// as it is, but a folder without entries is listed again each time.
void DiskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_analyzer.entries().isEmpty())
        m_analyzer.load();
}
