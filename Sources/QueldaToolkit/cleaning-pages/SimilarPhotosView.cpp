/*
 * Offers a search for similar photos over two sources, folders and the photo library, each with
 * its own page in a stack. Mode and level are read from the stored defaults, changed through
 * setMode() and setLevel(), and shown in both pages' pickers by syncControls(). A folder scan
 * binds its settings to the scan model behind the review list; a library scan runs in
 * PhotoLibrarySimilar, whose signals lead to updateLibrary(). The library page is built late, so
 * updateLibrary() does nothing before it exists.
 */
#include "SimilarPhotosView.h"

#include "CleanListView.h"
#include "Divider.h"
#include "FolderChips.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PhotoGroupList.h"
#include "PhotoLibrarySimilar.h"
#include "PreferenceDomain.h"
#include "Prefs.h"
#include "ReviewParts.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"
#include "SimilarScanner.h"
#include "SimilarityLevel.h"
#include "Style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The keys under which the choices are stored; with another name, earlier choices would no longer
// be found.
const QString modeKey = QStringLiteral("similarMode");
const QString levelKey = QStringLiteral("similarLevel");

// A stored number; absent when the key holds nothing or something else.
std::optional<double> storedNumber(const QString& key)
{
    const std::optional<QVariant> value = Defaults::standard().object(key);
    // A stored true or false must not pass for 1 or 0.
    if (!value || Defaults::standard().isBool(key))
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value->toDouble();
    default: return std::nullopt;
    }
}

} // namespace

// Accepts only whole numbers that fit an int: 1.0 gives 1, while 1.5, NaN, infinity or a missing
// value gives the folder mode. The bound is checked before the cast, which would be undefined for
// a value out of range. A whole number that matches neither mode is kept and shows the folders'
// page.
int SimilarPhotosView::storedMode()
{
    const std::optional<double> mode = storedNumber(modeKey);
    return mode && *mode == std::floor(*mode) && std::abs(*mode) < 1e9 ? int(*mode) : folderMode;
}

// Any finite number is accepted, not only the levels the picker offers; the scans use it as it is.
double SimilarPhotosView::storedLevel()
{
    const std::optional<double> level = storedNumber(levelKey);
    return level && std::isfinite(*level) ? *level : defaultLevel;
}

SimilarPhotosView::SimilarPhotosView(ScanModel& model, Prefs& prefs, PhotoLibrarySimilar& lib, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
    , m_lib(lib)
    , m_mode(storedMode())
    , m_level(storedLevel())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("modes"));
    layout->addWidget(m_pages);

    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(modeControls(header));
    // The chips hold no list of their own here: they read and write the setting through these two
    // functions, and the change signal below refreshes them, also when the folders were changed
    // elsewhere.
    auto* chips = new FolderChips([this] { return m_prefs.photoRoots(); },
                                  [this](const QStringList& roots) { m_prefs.setPhotoRoots(roots); }, header);
    connect(&prefs, &Prefs::photoRootsChanged, chips, &FolderChips::refresh);
    stack->addWidget(chips);

    CleanListView::Options options;
    options.title = L("相似照片");
    options.subtitle = L("找出连拍、重复保存、轻微裁剪或调色过的同一张照片。每组默认保留分辨率最高的一张。");
    options.actionTitle = L("移到废纸篓");
    options.thumbnails = true;
    options.header = header;
    options.onScan = [this] { scanFolders(); };
    m_folderList = new CleanListView(model, std::move(options), m_pages);
    // The folders' page must be the first in the stack: syncControls() addresses it as index 0 and
    // takes a count of 1 to mean that the library page is still to be built.
    m_pages->addWidget(m_folderList);

    // These signals can arrive before the library page exists; updateLibrary() returns early then,
    // and syncControls() catches up when it builds the page.
    connect(&lib, &PhotoLibrarySimilar::groupsChanged, this, &SimilarPhotosView::updateLibrary);
    connect(&lib, &PhotoLibrarySimilar::scanningChanged, this, &SimilarPhotosView::updateLibrary);
    connect(&lib, &PhotoLibrarySimilar::progressChanged, this, &SimilarPhotosView::updateLibrary);
    connect(&lib, &PhotoLibrarySimilar::selectedChanged, this, &SimilarPhotosView::updateLibrary);
    connect(&lib, &PhotoLibrarySimilar::messageChanged, this, &SimilarPhotosView::updateLibrary);
    // Comes last because it needs the stack with its first page and the pickers, which have no
    // value until now. With the library as stored mode it also builds the second page.
    syncControls();
}

// Called once for each page, so two sets of the same controls exist. Each call adds its pickers to
// the member lists, through which syncControls() keeps both sets equal.
QWidget* SimilarPhotosView::modeControls(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    auto* mode =
        new SegmentedPicker(QString(), {{L("文件夹中的图片"), folderMode}, {L("照片图库"), libraryMode}}, 260, row);
    mode->setObjectName(QStringLiteral("modePicker"));
    mode->setFixedWidth(260);
    connect(mode, &SegmentedPicker::chosen, this, [this](qint64 value) { setMode(int(value)); });
    h->addWidget(mode, 0, Qt::AlignVCenter);
    m_modePickers.append(mode);

    auto* levelRow = new QWidget(row);
    auto* lh = new QHBoxLayout(levelRow);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(8);
    lh->addWidget(new QLabel(L("相似程度"), levelRow));
    auto* level = new QComboBox(levelRow);
    level->setObjectName(QStringLiteral("levelPicker"));
    // Items are added in the order of SimilarityLevels::all(), on which syncControls() relies when
    // it turns a level into an index. The raw value travels as item data.
    for (SimilarityLevel l : SimilarityLevels::all())
        level->addItem(SimilarityLevels::title(l), SimilarityLevels::rawValue(l));
    // activated comes only from the user's choice, not from setCurrentIndex(), so syncControls()
    // can set the index without ending up in setLevel() again.
    connect(level, &QComboBox::activated, this,
            [this, level](int index) { setLevel(level->itemData(index).toDouble()); });
    lh->addWidget(level, 1);
    levelRow->setFixedWidth(220);
    h->addWidget(levelRow, 0, Qt::AlignVCenter);
    h->addStretch(1);
    m_levelPickers.append(level);
    return row;
}

// Creates the widgets that updateLibrary() fills, but leaves their state to it: message, button
// texts and visibility are right only after that call.
QWidget* SimilarPhotosView::buildLibraryPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("libraryPage"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new QWidget(page);
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(20, 16, 20, 10);
    hv->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(
        new PageHeader(L("相似照片"),
                       L("扫描“照片”App 的图库。删除的照片会进入“最近删除”，30 天内可以恢复；只使用本机已有的缩略图，"
                         "不会从 iCloud 下载。"),
                       header),
        1, Qt::AlignTop);
    m_libraryScan = ReviewParts::scanButton(header);
    connect(m_libraryScan, &QPushButton::clicked, this, &SimilarPhotosView::scanLibrary);
    top->addWidget(m_libraryScan, 0, Qt::AlignTop);
    hv->addLayout(top);
    hv->addWidget(modeControls(header));
    m_libraryMessage = ReviewParts::plainLabel(header, Style::font(Style::Text::callout));
    m_libraryMessage->setObjectName(QStringLiteral("libraryMessage"));
    m_libraryMessage->setWordWrap(true);
    Style::setTextColor(m_libraryMessage, Style::secondary(palette()));
    hv->addWidget(m_libraryMessage);
    v->addWidget(header);
    v->addWidget(new Divider(page));

    m_libraryContent = new QStackedWidget(page);
    // Added first and so index 0, with the list as index 1; updateLibrary() switches by these
    // numbers. The label inside comes back through the last argument.
    m_libraryContent->addWidget(
        ReviewParts::progressPage(m_libraryContent, 10, Style::font(Style::Text::body), m_libraryProgress));
    m_libraryProgress->setObjectName(QStringLiteral("libraryProgress"));

    auto* listPage = new QWidget(m_libraryContent);
    auto* grid = new QGridLayout(listPage);
    grid->setContentsMargins(0, 0, 0, 0);
    // Its constructor already lays out the groups the library has now, so results found before
    // this page existed are not lost; the connection below covers later ones.
    m_groups = new PhotoGroupList(m_lib, listPage);
    grid->addWidget(m_groups, 0, 0);
    m_emptyOverlay = ReviewParts::plainLabel(listPage, Style::font(Style::Text::body));
    m_emptyOverlay->setObjectName(QStringLiteral("emptyOverlay"));
    m_emptyOverlay->setText(L("点击“开始扫描”"));
    m_emptyOverlay->setAlignment(Qt::AlignCenter);
    // The text shares the grid cell with the list and lies over it; without this attribute it
    // would take clicks and wheel turns meant for the list.
    m_emptyOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    Style::setTextColor(m_emptyOverlay, Style::secondary(palette()));
    grid->addWidget(m_emptyOverlay, 0, 0, Qt::AlignCenter);
    m_libraryContent->addWidget(listPage);
    // While the progress page covers the list, rebuild() only makes empty slots; the sections
    // follow in its showEvent().
    connect(&m_lib, &PhotoLibrarySimilar::groupsChanged, m_groups, &PhotoGroupList::rebuild);
    v->addWidget(m_libraryContent, 1);
    v->addWidget(new Divider(page));

    auto* footer = new QWidget(page);
    auto* fh = new QHBoxLayout(footer);
    fh->setContentsMargins(20, 10, 20, 10);
    fh->setSpacing(12);
    fh->addStretch(1);
    m_selectedCount = ReviewParts::plainLabel(footer, Style::font(Style::Text::body, QFont::Medium));
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    fh->addWidget(m_selectedCount);
    m_delete = ReviewParts::destructiveButton(L("删除所选（移到“最近删除”）"), footer);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    connect(m_delete, &QPushButton::clicked, this, &SimilarPhotosView::confirmDeletion);
    fh->addWidget(m_delete);
    v->addWidget(footer);
    return page;
}

// Stores the mode only when it changes, but syncs in either case, so the pickers of both pages end
// up on the current mode.
void SimilarPhotosView::setMode(int mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        Defaults::standard().set(modeKey, mode);
    }
    syncControls();
}

// The level applies from the next scan on; results already listed stay as they are. Exact
// comparison is enough, as the value comes unchanged from the item data.
void SimilarPhotosView::setLevel(double level)
{
    if (level != m_level) {
        m_level = level;
        Defaults::standard().set(levelKey, level);
    }
    syncControls();
}

void SimilarPhotosView::syncControls()
{
    // The library's page is built the first time its mode is chosen: most visits
    // are to the folders' page, and a stack lays out every page it holds.
    if (m_mode == libraryMode && m_pages->count() == 1) {
        m_pages->addWidget(buildLibraryPage());
        // The signals sent before the page was built were ignored, so the present state of the
        // library is filled in once here.
        updateLibrary();
    }
    // Follows the building above, since index 1 doesn't exist before it. A mode other than the
    // library's leads to the folders.
    m_pages->setCurrentIndex(m_mode == libraryMode ? 1 : 0);
    for (SegmentedPicker* picker : std::as_const(m_modePickers))
        picker->setValue(m_mode);
    // A stored level that is none of the three shows no choice, and is still used.
    const std::optional<SimilarityLevel> level = SimilarityLevels::fromRawValue(m_level);
    // The index is the level's position in all(): the second level gives 1. An index of -1 clears
    // the combo box.
    for (QComboBox* picker : std::as_const(m_levelPickers))
        picker->setCurrentIndex(level ? int(SimilarityLevels::all().indexOf(*level)) : -1);
}

// Copies folders and level into the scanner, so a setting changed later doesn't alter a scan
// already bound; the next call binds the new values. Scanner and retitle function are both set
// before the scan starts.
void SimilarPhotosView::scanFolders()
{
    const QStringList roots = m_prefs.photoRoots();
    const double level = m_level;
    m_model.setScanner([roots, level](const ScanModel::Reporter& report) {
        return SimilarScanner::scanFolders(roots, level, report);
    });
    m_model.setRetitle(&SimilarScanner::retitle);
    m_model.scan();
}

void SimilarPhotosView::scanLibrary()
{
    m_lib.scan(m_level);
}

// The count is taken when the question is put together, not when it is answered.
QString SimilarPhotosView::deletionMessage() const
{
    return L("{0} 张照片会移到“最近删除”，30 天内可以在照片 App 里恢复。开启了 iCloud 照片时，其他设备上也会一起删除。",
             Count(m_lib.selected().size()));
}

void SimilarPhotosView::confirmDeletion()
{
    // One question at a time, and none without a selection.
    if (m_alert || m_lib.selected().isEmpty())
        return;
    // Deletion runs from the callback when the button is pressed: open() returns at once, so
    // nothing after it may assume an answer.
    QMessageBox* box = ReviewParts::confirmation(this, QStringLiteral("deletionAlert"), L("删除所选照片？"),
                                                 deletionMessage(), L("删除"), [this] { m_lib.deleteSelected(); });
    m_alert = box;
    box->open();
}

// Sets the whole page from the library's current state, whichever signal came. It keeps nothing
// between calls, so the order and number of signals don't matter.
void SimilarPhotosView::updateLibrary()
{
    if (!m_libraryScan)
        return;
    m_libraryScan->setText(m_lib.groups().isEmpty() ? L("开始扫描") : L("重新扫描"));
    m_libraryScan->setEnabled(!m_lib.scanning());
    // Hidden without a message, so the empty label takes no room in the header.
    m_libraryMessage->setVisible(m_lib.message().has_value());
    m_libraryMessage->setText(m_lib.message().value_or(QString()));
    m_libraryContent->setCurrentIndex(m_lib.scanning() ? 0 : 1);
    m_libraryProgress->setText(m_lib.progress());
    // After a search the message above says why nothing is listed, when there is one.
    m_emptyOverlay->setText(m_lib.scanned() ? L("没有找到相似的照片") : L("点击“开始扫描”"));
    // With no groups, the text shows before the first search even beside a message. After a search
    // it shows only without a message: otherwise "no similar photos" would stand next to the real
    // reason.
    m_emptyOverlay->setVisible(m_lib.groups().isEmpty() && !(m_lib.scanned() && m_lib.message()));
    m_selectedCount->setText(L("已选 {0} 张", m_lib.selected().size()));
    // Matches the check in confirmDeletion(), which does nothing with an empty selection.
    m_delete->setEnabled(!m_lib.selected().isEmpty());
}
