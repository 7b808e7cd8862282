/*
 * Builds the photo card: a row of buttons, a loading or empty note, and a grid of square tiles
 * that grows to its full height instead of scrolling. The photos belong to the manager, while the
 * selection and the only-new filter belong to the page. Clicks change those two owners, whose
 * signals lead back to refresh(), which sets the buttons, notes and tiles from their current
 * state. Thumbnails are requested from painting, so a photo whose tile is not drawn causes no
 * request here.
 */
#include "IPhonePhotoGrid.h"

#include "IPhoneManager.h"
#include "IPhonePhotoModel.h"
#include "IPhoneView.h"
#include "Localization.h"
#include "OutsideText.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Draws one tile: the thumbnail (or a placeholder), the tick and the video badge.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(IPhoneManager& manager, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_manager(manager)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {PhotoTileView::tile, PhotoTileView::tile};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked: the view must show an IPhonePhotoModel directly. A proxy model in
        // between would make it invalid.
        const auto* model = static_cast<const IPhonePhotoModel*>(index.model());
        const IPhonePhoto& photo = model->photo(index.row());
        // A square of fixed size at the item's top left corner, so a larger item rectangle, such
        // as one that includes the gap, does not stretch the tile.
        const QRect box(option.rect.topLeft(), QSize(PhotoTileView::tile, PhotoTileView::tile));
        const QImage thumb = index.data(Qt::DecorationRole).value<QImage>();
        // A tile on screen wants its picture; the manager asks the device once per photo.
        if (thumb.isNull())
            m_manager.thumbnail(photo);
        const bool picked = index.data(IPhonePhotoModel::PickedRole).toBool();
        const bool video = index.data(IPhonePhotoModel::VideoRole).toBool();
        const QPalette& palette = option.palette;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(box), 6, 6);
        painter->setClipPath(outline);
        if (!thumb.isNull()) {
            // Filling the tile, the middle of the picture kept.
            const QSize scaled = thumb.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            // In a tile of 90 pixels, say, a 400 by 300 picture becomes 120 by 90. Centred, it
            // overhangs by 15 pixels on the left and right, and the clip path cuts that off.
            QRect target(QPoint(0, 0), scaled);
            target.moveCenter(box.center());
            painter->drawImage(target, thumb);
        } else {
            painter->fillRect(box, Style::primary(palette, 0.12));
            const QPixmap symbol = Symbols::pixmap(video ? QStringLiteral("film") : QStringLiteral("photo"), 28,
                                                   Style::secondary(palette), painter->device()->devicePixelRatioF());
            QRect at(QPoint(0, 0), QSize(28, 28));
            at.moveCenter(box.center());
            painter->drawPixmap(at, symbol);
        }
        painter->setClipping(false);
        if (picked) {
            painter->setPen(QPen(Style::accent(palette), 3));
            painter->setBrush(Qt::NoBrush);
            // A pen 3 wide reaches 1.5 to each side of its path. The inset of 1.5 therefore keeps
            // the ring's outer edge on the tile's edge instead of spilling into the gap.
            painter->drawRoundedRect(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
            // QRect::right() is the last column inside the box. With a box 90 wide starting at 0
            // it is 89, so the circle covers columns 67 to 84.
            const QRect check(box.right() - 4 - 18, box.top() + 4, 18, 18);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Style::accent(palette));
            painter->drawEllipse(check);
            // The inset of 3 leaves 12 of the 18 pixels, the size the symbol is made in, so it is
            // not scaled.
            painter->drawPixmap(
                check.adjusted(3, 3, -3, -3),
                Symbols::pixmap(QStringLiteral("checkmark"), 12, Qt::white, painter->device()->devicePixelRatioF()));
        }
        if (video) {
            const QRect badge(box.left() + 5, box.bottom() - 5 - 12, 12, 12);
            // A dark copy one pixel lower goes first, as a shadow that keeps the white badge
            // visible on a bright picture.
            painter->drawPixmap(badge.translated(0, 1),
                                Symbols::pixmap(QStringLiteral("video.fill"), 12, QColor(0, 0, 0, 84),
                                                painter->device()->devicePixelRatioF()));
            painter->drawPixmap(
                badge,
                Symbols::pixmap(QStringLiteral("video.fill"), 12, Qt::white, painter->device()->devicePixelRatioF()));
        }
        painter->restore();
    }

private:
    IPhoneManager& m_manager;
};

} // namespace

// ---- The tiles ----

PhotoTileView::PhotoTileView(IPhoneManager& manager, QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("photoTiles"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    // The view keeps no selection of its own. Picks are a set of photo ids in the page, changed by
    // the click handler and drawn by the delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setGridSize(QSize(tile + gap, tile + gap));
    setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed because heightForWidth() asks for room for all the rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new TileDelegate(manager, this));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts call heightForWidth() only when the size policy says so. Without this flag the
    // height would not follow the number of columns.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PhotoTileView::heightForWidth(int width) const
{
    const int rows = model() ? model()->rowCount() : 0;
    // At least one column, so a list narrower than a cell does not divide by zero.
    const int columns = std::max(1, width / (tile + gap));
    // Rounds up to whole rows: 23 tiles in 10 columns give (23 + 9) / 10 = 3 rows. No tiles, or no
    // model yet, give a height of 0.
    return (rows + columns - 1) / columns * (tile + gap);
}

QSize PhotoTileView::sizeHint() const
{
    // Without a given width the hint assumes eight columns.
    return {8 * (tile + gap), heightForWidth(8 * (tile + gap))};
}

void PhotoTileView::resizeEvent(QResizeEvent* event)
{
    // The columns stand in the middle: what is left of the width goes to both sides.
    // The viewport's own resizes arrive here too, so the list's width decides, not the event's.
    const int columns = std::max(1, width() / (tile + gap));
    // With cells of 98, say, a width of 1000 holds 10 columns and leaves 20, so the left margin is
    // 10 and the other 10 stay free on the right. A list narrower than one cell gets no margin.
    const int left = std::max(0, width() - columns * (tile + gap)) / 2;
    // Setting the margins resizes the viewport, which leads back into this method. The comparison
    // ends that loop once the margin is right.
    if (viewportMargins().left() != left)
        setViewportMargins(left, 0, 0, 0);
    QListView::resizeEvent(event);
    // A new width can change the number of columns and so the height, so the layout has to ask
    // again.
    updateGeometry();
}

// ---- The card's content ----

IPhonePhotoGrid::IPhonePhotoGrid(IPhoneView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_manager(page.manager())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(10);
    m_onlyNew = new QCheckBox(L("只看没导入过的"), this);
    m_onlyNew->setObjectName(QStringLiteral("onlyNew"));
    m_onlyNew->setChecked(page.onlyNew());
    connect(m_onlyNew, &QCheckBox::toggled, this, [this](bool on) { m_page.setOnlyNew(on); });
    tools->addWidget(m_onlyNew);
    tools->addStretch();
    m_selectAll = new QPushButton(this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    connect(m_selectAll, &QPushButton::clicked, this, &IPhonePhotoGrid::toggleAll);
    tools->addWidget(m_selectAll);
    m_importSelected = new QPushButton(this);
    m_importSelected->setObjectName(QStringLiteral("importSelected"));
    // takeSelected() empties the selection before the import begins, so the same picks are not
    // left ticked for a second click.
    connect(m_importSelected, &QPushButton::clicked, this, [this] { m_manager.importPhotos(takeSelected()); });
    tools->addWidget(m_importSelected);
    m_importAll = new QPushButton(L("导入全部新照片"), this);
    m_importAll->setObjectName(QStringLiteral("importAll"));
    m_importAll->setDefault(true); // the prominent action of the card
    // Passes the whole list whatever the filter shows. Photos already in the folder are left out
    // on the import's side, before startImport().
    connect(m_importAll, &QPushButton::clicked, this, [this] { m_manager.importPhotos(m_manager.photos()); });
    tools->addWidget(m_importAll);
    m_delete = new QPushButton(L("从 iPhone 删除…"), this);
    m_delete->setObjectName(QStringLiteral("deletePhotos"));
    connect(m_delete, &QPushButton::clicked, this, [this] { m_page.confirmDelete(); });
    tools->addWidget(m_delete);
    column->addLayout(tools);

    m_loadingRow = busyRow(L("正在读取照片列表…"), this);
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    column->addWidget(m_loadingRow);
    m_empty = Style::label(QString(), Style::Text::body, this, true);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    column->addWidget(m_empty);

    m_tiles = new PhotoTileView(m_manager, this);
    // The model asks the page whether an id is picked, so there is no second copy of the selection
    // to keep in step.
    m_model = new IPhonePhotoModel(
        m_manager, [this](const QString& id) { return m_page.selection().contains(id); }, this);
    m_tiles->setModel(m_model);
    connect(m_tiles, &QListView::clicked, this, [this](const QModelIndex& index) {
        QSet<QString> ids = m_page.selection();
        const QString id = index.data(IPhonePhotoModel::PhotoIdRole).toString();
        // A click toggles: remove() returns false when the id was not picked, and then it is
        // added. The work is done on a copy, which setSelection() hands back as a whole.
        if (!ids.remove(id))
            ids.insert(id);
        m_page.setSelection(ids);
    });
    column->addWidget(m_tiles);
    m_more = Style::label(QString(), Style::Text::caption, this, true);
    m_more->setObjectName(QStringLiteral("moreNote"));
    m_more->setWordWrap(true);
    column->addWidget(m_more);

    m_footnote = Style::label(QString(), Style::Text::caption, this, true);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    m_footnote->setWordWrap(true);
    column->addWidget(m_footnote);

    // The signals whose state refresh() reads. They share one signature, which the braced list
    // needs, so a signal with an argument such as thumbArrived cannot join it.
    for (auto signal : {&IPhoneManager::photosChanged, &IPhoneManager::loadingChanged, &IPhoneManager::busyChanged,
                        &IPhoneManager::currentChanged, &IPhoneManager::importedChanged})
        connect(&m_manager, signal, this, &IPhonePhotoGrid::refresh);
    connect(&page, &IPhoneView::onlyNewChanged, this, &IPhonePhotoGrid::refresh);
    connect(&page, &IPhoneView::selectionChanged, this, [this] {
        // The model reads the picks through its callback, so it has to be told that the answers
        // have changed. refresh() then updates the counts and the buttons.
        m_model->pickedChanged();
        refresh();
    });
    // The labels and two of the buttons were made without text, and this first run fills them.
    refresh();
}

QList<IPhonePhoto> IPhonePhotoGrid::shown() const
{
    if (!m_page.onlyNew())
        return m_manager.photos();
    QList<IPhonePhoto> list;
    const ImportIndex& imported = m_manager.imported();
    for (const IPhonePhoto& p : m_manager.photos()) {
        // The index is asked by name and size rather than by photo id, since the id also carries
        // the device's own key for the file.
        if (!imported.contains(p.name(), p.file.size))
            list.append(p);
    }
    return list;
}

void IPhonePhotoGrid::refresh()
{
    // Kept for toggleAll(), so that a click acts on the same list the button's text was worked out
    // from.
    m_shown = shown();
    const qsizetype picked = m_page.selection().size();
    const bool busy = m_manager.busy().has_value();
    const bool all = picked == m_shown.size() && !m_shown.isEmpty();
    m_selectAll->setText(all ? L("全不选") : L("全选"));
    m_selectAll->setEnabled(!m_shown.isEmpty());
    m_importSelected->setText(L("导入选中（{0}）", picked));
    m_importSelected->setEnabled(picked > 0 && !busy);
    // Looks at all photos, not the filtered list, because that is what this button hands to the
    // import.
    m_importAll->setEnabled(!m_manager.photos().isEmpty() && !busy);
    m_delete->setEnabled(picked > 0 && !busy);

    // The loading row shows only until the first photos are there. After that the tiles take its
    // place, even if the catalogue is still being read.
    const bool loading = m_manager.loading() && m_manager.photos().isEmpty();
    m_loadingRow->setVisible(loading);
    m_empty->setVisible(!loading && m_shown.isEmpty());
    // If the device has photos and the list is still empty, the filter must have removed them all,
    // hence the second text.
    m_empty->setText(m_manager.photos().isEmpty() ? L("iPhone 里没有照片") : L("全部都导入过了"));
    const bool tiles = !loading && !m_shown.isEmpty();
    m_tiles->setVisible(tiles);
    m_model->setPhotos(tiles ? m_shown : QList<IPhonePhoto>());
    // Comes after setPhotos(), because the height is worked out from the model's new row count.
    m_tiles->updateGeometry();
    m_more->setVisible(tiles && m_shown.size() > IPhonePhotoModel::maxTiles);
    // The 600 is written into the text, so it has to be changed together with
    // IPhonePhotoModel::maxTiles.
    m_more->setText(L("只显示最新的 600 个；“导入全部新照片”会导入全部 {0} 个。", m_shown.size()));

    const CameraDevicePtr& device = m_manager.current();
    // A device name comes from outside and is brought to one line before it is shown. Without a
    // device or a name, the text falls back to "iPhone".
    m_footnote->setText(L("导入到“图片 › iPhone 照片 › {0}”，保留原始格式（HEIC 照片 Mac 可以直接打开）。",
                          device && device->name() ? OutsideText::oneLine(*device->name()) : QStringLiteral("iPhone")));
}

void IPhonePhotoGrid::toggleAll()
{
    if (m_page.selection().size() == m_shown.size()) {
        m_page.setSelection({});
        return;
    }
    // Takes the full list, including photos beyond maxTiles that have no tile, so the count on the
    // import button can exceed the number of tiles on screen.
    QSet<QString> ids;
    for (const IPhonePhoto& p : std::as_const(m_shown))
        ids.insert(p.id);
    m_page.setSelection(ids);
}

QList<IPhonePhoto> IPhonePhotoGrid::takeSelected()
{
    QList<IPhonePhoto> chosen;
    // Walks the manager's list rather than the ids: the result keeps the manager's order, picks
    // hidden by the filter are included, and ids whose photo is gone drop out.
    for (const IPhonePhoto& p : m_manager.photos()) {
        if (m_page.selection().contains(p.id))
            chosen.append(p);
    }
    // Cleared only after the loop, which still needs the ids.
    m_page.setSelection({});
    return chosen;
}
