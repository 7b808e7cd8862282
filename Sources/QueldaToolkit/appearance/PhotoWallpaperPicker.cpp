/*
 * Shows one of three faces (ask for access, access refused, picture browser) and fills the browser
 * with a grid of photo cells that set the wallpaper when clicked. Showing the card, picking
 * another source or getting an answer about access leads to a load: a pool worker reads and
 * filters the library, then the result is posted to the main thread, where the grid is rebuilt.
 * Thumbnails follow as separate jobs and stay in a cache keyed by the asset's identifier. Widgets
 * and members are touched on the main thread only; workers get copies and guarded pointers. While
 * the manager is busy, the cells are disabled.
 */
#include "PhotoWallpaperPicker.h"

#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "SettingsPanes.h"
#include "Style.h"
#include "TileGrid.h"
#include "WallpaperManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

using PhotoLibrary::Asset;
using PhotoLibrary::AuthorizationStatus;

namespace {

constexpr QSize cellSize(120, 80);
// Twice the cell on both sides, so a thumbnail still has a pixel for every device pixel at a
// display scale of 2.
constexpr QSize thumbSize(240, 160);
constexpr int thumbPriority = -1; // of the task pool, where jobs start at 0

// Limited access counts as access: the grid then shows the pictures the library hands out.
bool granted(AuthorizationStatus s)
{
    return s == AuthorizationStatus::authorized || s == AuthorizationStatus::limited;
}

} // namespace

// One picture of the grid: its thumbnail cropped to fill a rounded cell.
class PhotoCell : public QAbstractButton {
public:
    PhotoCell(const Asset& asset, QWidget* parent)
        : QAbstractButton(parent)
        , m_id(asset.localIdentifier)
    {
        setFixedSize(cellSize);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return cellSize; }
    QString id() const { return m_id; }
    void setThumbnail(const QImage& image)
    {
        m_image = image;
        update();
    }
    bool hasThumbnail() const { return !m_image.isNull(); }

protected:
    // The clip must be set before anything is drawn, since placeholder, picture and grey veil all
    // rely on it for the rounded corners.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.setClipPath(shape);
        if (m_image.isNull()) {
            QColor fill = Style::secondary(palette());
            fill.setAlphaF(0.12);
            p.fillRect(rect(), fill);
        } else {
            // Scaled until both sides are covered, then centred, so the overhang is cut evenly by
            // the clip. A square 240 by 240 image in a 120 by 80 cell becomes 120 by 120 and is
            // drawn at y = (80 - 120) / 2 = -20, losing 20 at the top and 20 at the bottom.
            const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                               scaled.height()),
                        m_image);
        }
        // The button paints itself completely, so the disabled look has to be drawn here too.
        if (!isEnabled())
            p.fillRect(rect(), QColor(128, 128, 128, 90));
    }

private:
    QString m_id;
    QImage m_image;
};

PhotoWallpaperPicker::PhotoWallpaperPicker(WallpaperManager& manager, QWidget* parent)
    : Card(L("从“照片”图库选择"), nullptr, parent)
    , m_w(manager)
    , m_status(PhotoLibrary::authorizationStatus())
{
    setObjectName(QStringLiteral("photoPicker"));

    m_ask = new QPushButton(L("允许访问照片图库"), this);
    m_ask->setObjectName(QStringLiteral("photosAsk"));
    connect(static_cast<QPushButton*>(m_ask), &QPushButton::clicked, this, [this] {
        // The answer comes through a callback, possibly long after the click, and the card may be
        // gone by then; hence the guarded pointer. The members are changed in the posted function,
        // not in the callback itself.
        QPointer<PhotoWallpaperPicker> self(this);
        PhotoLibrary::requestAuthorization([self](AuthorizationStatus status) {
            MainThread::post(self, [status](PhotoWallpaperPicker* p) {
                p->m_status = status;
                // The status must be stored before both calls: showFace() picks the face from it
                // and load() returns at once without access.
                p->showFace();
                p->load();
            });
        });
    });
    addContent(m_ask);
    contentLayout()->setAlignment(m_ask, Qt::AlignLeft);

    m_denied = new QWidget(this);
    m_denied->setObjectName(QStringLiteral("photosDenied"));
    auto* denied = new QVBoxLayout(m_denied);
    denied->setContentsMargins(0, 0, 0, 0);
    auto* why = new QLabel(L("没有照片访问权限。请在“系统设置 › 隐私与安全性 › 照片”里允许 Quelda 工具箱。"), m_denied);
    why->setWordWrap(true);
    Style::setTextColor(why, Style::tint(Style::Tint::orange));
    auto* settings = new QPushButton(L("打开系统设置"), m_denied);
    connect(settings, &QPushButton::clicked, this, [] {
        SettingsPanes::open(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Photos"));
    });
    denied->addWidget(why);
    denied->addWidget(settings, 0, Qt::AlignLeft);
    addContent(m_denied);

    m_browser = new QWidget(this);
    auto* browser = new QVBoxLayout(m_browser);
    browser->setContentsMargins(0, 0, 0, 0);
    browser->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(L("来源"), m_browser));
    m_sources = new QComboBox(m_browser);
    m_sources->setObjectName(QStringLiteral("photoSource"));
    m_sources->setMaximumWidth(300 - 40);
    // The activated signal comes from the user's choice only, so the setCurrentIndex() in
    // fillSources() does not start another load.
    connect(m_sources, &QComboBox::activated, this, [this](int index) {
        const QString source = m_sources->itemData(index).toString();
        // The separator carries no data and gives an empty source; picking the current source
        // again would only repeat the same load.
        if (source.isEmpty() || source == m_source)
            return;
        m_source = source;
        load();
    });
    row->addWidget(m_sources);
    row->addStretch(1);
    m_busy = new QProgressBar(m_browser);
    // An empty range makes the bar a moving busy indicator without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(40, 8);
    row->addWidget(m_busy);
    browser->addLayout(row);
    m_empty = Style::label(L("这里没有照片"), Style::Text::body, m_browser, true);
    m_empty->setObjectName(QStringLiteral("photosEmpty"));
    browser->addWidget(m_empty);
    auto* hint = Style::label(
        L("点照片就按上面的“设为”应用。也可以在“照片”应用里选中照片，点“共享 › 设为桌面图片”，或直接把照片拖到上面的壁纸预览上。"),
        Style::Text::caption, m_browser, true);
    hint->setWordWrap(true);
    browser->addWidget(hint);
    addContent(m_browser);

    // These calls use the widgets made above, so they stay at the end. The albums are not read
    // yet, so the menu starts with its two fixed sources.
    fillSources();
    connect(&m_w, &WallpaperManager::busyChanged, this, &PhotoWallpaperPicker::refreshBusy);
    showFace();
    refreshBusy();
}

void PhotoWallpaperPicker::showFace()
{
    m_browser->setVisible(granted(m_status));
    m_ask->setVisible(m_status == AuthorizationStatus::notDetermined);
    m_denied->setVisible(m_status == AuthorizationStatus::denied || m_status == AuthorizationStatus::restricted);
}

// Each showing reads the library again, so pictures added or removed in the meantime are picked
// up.
void PhotoWallpaperPicker::showEvent(QShowEvent* event)
{
    Card::showEvent(event);
    load();
}

void PhotoWallpaperPicker::fillSources()
{
    m_sources->clear();
    m_sources->addItem(L("最近"), QStringLiteral("recent"));
    m_sources->addItem(L("个人收藏"), QStringLiteral("favorites"));
    if (!m_albums.isEmpty()) {
        m_sources->insertSeparator(m_sources->count());
        for (const PhotoLibrary::Album& album : std::as_const(m_albums))
            m_sources->addItem(album.title, album.localIdentifier);
    }
    // A source that is not in the menu gives -1, which is raised to 0, the first entry.
    m_sources->setCurrentIndex(std::max(0, m_sources->findData(m_source)));
}

std::optional<QList<Asset>> PhotoWallpaperPicker::pick(const QList<Asset>& images,
                                                       const QList<PhotoLibrary::Album>& albums, const QString& source)
{
    // Whatever is not one of the two fixed words is taken as an album's identifier.
    const bool album = source != u"recent" && source != u"favorites";
    // An album that no longer exists gives nothing at all, while an existing album without
    // pictures gives an empty list. load() depends on the difference: the first keeps the old
    // grid, the second empties it.
    if (album && std::none_of(albums.cbegin(), albums.cend(), [&](const PhotoLibrary::Album& a) {
            return a.localIdentifier == source;
        }))
        return std::nullopt;
    QList<Asset> out;
    for (const Asset& a : images) {
        if (a.mediaType != PhotoLibrary::MediaType::image)
            continue;
        // Favourites test the flag, an album tests membership, and the recent source passes
        // through both tests untouched.
        if (source == u"favorites" ? !a.favorite : album && !a.albums.contains(source))
            continue;
        out.append(a);
    }
    // A dated picture goes before an undated one. Two undated ones count as equal, and the stable
    // sort leaves them in the library's order.
    std::stable_sort(out.begin(), out.end(), [](const Asset& x, const Asset& y) {
        if (x.creationDate && y.creationDate)
            return *x.creationDate > *y.creationDate;
        return x.creationDate.has_value() && !y.creationDate;
    });
    // Cut only after sorting: of 300 matches the 120 newest remain, not the first 120 the library
    // listed.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

void PhotoWallpaperPicker::load()
{
    if (!granted(m_status))
        return;
    // Each load takes a new number, and a result is dropped unless its number is still the latest.
    // If loads 4 and 5 overlap and 4 ends last, its pictures do not replace those of the source
    // chosen later.
    const int generation = ++m_generation;
    const bool readAlbums = !m_albumsRead;
    const QString source = m_source;
    QList<PhotoLibrary::Album> known = m_albums;
    QPointer<PhotoWallpaperPicker> self(this);
    Pools::tasks().start([self, generation, readAlbums, source, known] {
        // Albums are read on every load, even when the menu is already filled, because pick()
        // needs them to tell whether the chosen album still exists.
        QList<PhotoLibrary::Album> albums = PhotoLibrary::albums();
        const auto assets = pick(PhotoLibrary::fetchAssets(PhotoLibrary::MediaType::image), albums, source);
        // Done after pick(), so empty albums disappear from the menu without affecting the choice
        // of pictures.
        if (readAlbums)
            albums.removeIf([](const PhotoLibrary::Album& a) { return a.estimatedAssetCount == 0; });
        MainThread::post(self, [generation, readAlbums, albums, assets](PhotoWallpaperPicker* p) {
            if (generation != p->m_generation)
                return;
            if (readAlbums) {
                p->m_albums = albums;
                p->m_albumsRead = true;
                p->fillSources();
            }
            // An album deleted since it was chosen keeps the pictures shown.
            if (assets) {
                p->m_assets = *assets;
                p->rebuildGrid();
            }
            // Also emitted when the chosen album was gone and the grid stayed as it was; a
            // superseded load emits nothing.
            emit p->loaded();
        });
    });
}

void PhotoWallpaperPicker::rebuildGrid()
{
    // The cells go with their grid, so the list of raw pointers is cleared right after. Thumbnail
    // jobs still running hold guarded pointers, which become null here.
    delete m_grid;
    m_cells.clear();
    m_empty->setVisible(m_assets.isEmpty());
    m_grid = nullptr;
    if (m_assets.isEmpty())
        return;
    m_grid = new TileGrid(cellSize.width(), 8, m_browser);
    m_grid->setObjectName(QStringLiteral("photoGrid"));
    for (const Asset& asset : std::as_const(m_assets)) {
        auto* cell = new PhotoCell(asset, m_grid);
        // The asset is captured by value, so the click does not depend on m_assets, which later
        // loads replace. The target is read at the click, not when the cell is made.
        connect(cell, &QAbstractButton::clicked, this,
                [this, asset] { m_w.setPhoto(asset, WallpaperTargets::current()); });
        m_grid->addTile(cell);
        m_cells.append(cell);
        thumb(asset, cell);
    }
    // Position 2 is after the source row and the empty label and before the hint; adding a widget
    // above means changing this number.
    static_cast<QVBoxLayout*>(m_browser->layout())->insertWidget(2, m_grid);
    // New cells start enabled, so a grid built while the manager is busy has to be brought in
    // line.
    refreshBusy();
}

void PhotoWallpaperPicker::thumb(const Asset& asset, PhotoCell* cell)
{
    const auto known = m_thumbs.constFind(asset.localIdentifier);
    if (known != m_thumbs.constEnd()) {
        cell->setThumbnail(*known);
        return;
    }
    QPointer<PhotoCell> target(cell);
    QPointer<PhotoWallpaperPicker> self(this);
    // Behind every other job of the pool: a grid's worth of thumbnails must not hold
    // up the next source's list or the export of a photo the user clicked.
    Pools::tasks().start(
        [self, target, asset] {
            // Runs on the worker, which is held until the call returns.
            QImage image = PhotoLibrary::requestImage(asset, thumbSize, PhotoLibrary::ContentMode::aspectFill);
            // Nothing delivered: the placeholder stays and the next load asks again.
            if (image.isNull())
                return;
            MainThread::post(self,
                             [target, id = asset.localIdentifier, image = std::move(image)](PhotoWallpaperPicker* p) {
                                 // Kept even when the cell is already gone, so the next grid with
                                 // this picture needs no request. The cell is tested here because
                                 // cells are deleted on this same thread.
                                 p->m_thumbs.insert(id, image);
                                 if (target)
                                     target->setThumbnail(image);
                             });
        },
        thumbPriority);
}

void PhotoWallpaperPicker::refreshBusy()
{
    const bool busy = m_w.busy();
    m_busy->setVisible(busy);
    for (PhotoCell* cell : std::as_const(m_cells))
        cell->setEnabled(!busy);
}
