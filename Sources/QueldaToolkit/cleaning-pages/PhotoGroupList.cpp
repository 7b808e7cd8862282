/*
 * Shows groups of similar photos in a vertical scroll area where each group first gets an empty
 * slot of fixed height, and its tiles only once the slot comes into view. rebuild() makes the
 * slots; scrolling, resizing and showing lead to buildVisible(), which fills those in sight
 * through makeSection() and makeTile(). Ticks live in the library model: a checkbox writes to it,
 * and its selectedChanged brings refreshTicks(), which updates the tiles built so far. A filled
 * slot stays filled until the next rebuild().
 */
#include "PhotoGroupList.h"

#include "AssetThumb.h"
#include "Localization.h"
#include "Style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int margin = 20;
constexpr int sectionSpacing = 16;
constexpr int rowSpacing = 6;
constexpr int tileSpacing = 8;

} // namespace

PhotoGroupList::PhotoGroupList(PhotoLibrarySimilar& lib, QWidget* parent)
    : QScrollArea(parent)
    , m_lib(lib)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("groupList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(sectionSpacing);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PhotoGroupList::buildVisible);
    connect(&lib, &PhotoLibrarySimilar::selectedChanged, this, &PhotoGroupList::refreshTicks);
    rebuild();
}

int PhotoGroupList::builtSections() const
{
    return int(std::count(m_built.begin(), m_built.end(), true));
}

// Must cover what makeSection() stacks up: the headline, the gap, a tile and the strip's scroll
// bar, which is always on and so always takes its extent. A part added there needs its height
// added here, or the fixed slot squeezes it.
int PhotoGroupList::sectionHeight() const
{
    const int headline = QFontMetrics(Style::font(Style::Text::headline)).height();
    return headline + rowSpacing + AssetThumb::side + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void PhotoGroupList::rebuild()
{
    // Deleting a slot deletes its section, tiles and checkboxes too, so the pointer lists below
    // have to be emptied along with it.
    for (QWidget* slot : std::as_const(m_slots))
        delete slot;
    m_slots.clear();
    m_built.clear();
    m_thumbs.clear();
    m_checks.clear();
    // The stretch at the end is no widget and outlives the slots; left in place, one more would
    // pile up with each rebuild.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    // Every section has the same height, so the list has its full length (and its
    // scroll bar its true size) before any section is built.
    for (qsizetype i = 0; i < m_lib.groups().size(); ++i) {
        auto* slot = new QWidget(m_content);
        slot->setFixedHeight(sectionHeight());
        auto* h = new QVBoxLayout(slot);
        h->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(slot);
        m_slots.append(slot);
        m_built.append(false);
    }
    m_layout->addStretch(1);
    verticalScrollBar()->setValue(0);
    // Called directly because a scroll bar that already stands at 0 sends no valueChanged. If the
    // line above did send it, the sections are marked as built and this call skips them.
    buildVisible();
}

void PhotoGroupList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void PhotoGroupList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    buildVisible();
}

void PhotoGroupList::buildVisible()
{
    // The viewport has no dependable size before the list is shown, so the call from the
    // constructor ends here and showEvent() does the first build.
    if (!isVisible())
        return;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const QList<PhotoLibrarySimilar::Group>& groups = m_lib.groups();
    const int height = sectionHeight();
    for (qsizetype i = 0; i < m_slots.size() && i < groups.size(); ++i) {
        // Computed from the layout's own margin and spacing, so the two must stay in step with the
        // constructor. With a section height of 160, section 2 starts at 20 + 2 * 176 = 372 and is
        // built once the lower edge reaches that.
        const int y = margin + int(i) * (height + sectionSpacing);
        if (m_built[i] || y > bottom || y + height < top)
            continue;
        m_built[i] = true;
        m_slots[i]->layout()->addWidget(makeSection(groups[i], m_slots[i]));
    }
}

QWidget* PhotoGroupList::makeSection(const PhotoLibrarySimilar::Group& group, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("groupSection"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(rowSpacing);
    auto* title = Style::label(L("{0} 张相似", group.assets.size()), Style::Text::headline, section);
    title->setObjectName(QStringLiteral("groupTitle"));
    v->addWidget(title);
    auto* strip = new QScrollArea(section);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    strip->setWidgetResizable(true);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(tileSpacing);
    for (const PhotoLibrary::Asset& asset : group.assets)
        h->addWidget(makeTile(asset, asset.localIdentifier == group.keep, row));
    h->addStretch(1);
    strip->setWidget(row);
    v->addWidget(strip);
    // A widget made under a parent that is already on screen starts hidden.
    section->show();
    return section;
}

QWidget* PhotoGroupList::makeTile(const PhotoLibrary::Asset& asset, bool keeper, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("tile"));
    tile->setProperty("assetId", asset.localIdentifier);
    tile->setFixedSize(AssetThumb::side, AssetThumb::side);
    auto* thumb = new AssetThumb(asset, tile);
    thumb->move(0, 0);
    const bool ticked = m_lib.selected().contains(asset.localIdentifier);
    thumb->setMarked(ticked);
    m_thumbs.append(thumb);

    // Thumbnail, checkbox and badge are placed by hand without a layout; created after the
    // thumbnail, the checkbox lies above it.
    auto* check = new QCheckBox(tile);
    check->setObjectName(QStringLiteral("tileCheck"));
    check->setProperty("assetId", asset.localIdentifier);
    check->setChecked(ticked);
    check->adjustSize();
    check->move(6, 6);
    const QString id = asset.localIdentifier;
    // Connected after the first setChecked(), so building a tile doesn't write to the model. The
    // identifier is captured by value, as the asset reference ends with this call.
    connect(check, &QCheckBox::toggled, this, [this, id](bool on) { m_lib.setChecked(id, on); });
    m_checks.append(check);

    if (keeper) {
        auto* badge = new QLabel(L("保留"), tile);
        badge->setObjectName(QStringLiteral("keepBadge"));
        badge->setFont(Style::font(Style::Text::caption2));
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 7px; padding: 1px 6px; }")
                .arg(Style::tint(Style::Tint::green).name()));
        badge->adjustSize();
        badge->move(6, AssetThumb::side - 6 - badge->height());
    }
    return tile;
}

void PhotoGroupList::refreshTicks()
{
    for (QCheckBox* check : std::as_const(m_checks)) {
        const bool on = m_lib.selected().contains(check->property("assetId").toString());
        // Without the blocker each change here would come back through toggled and write to the
        // model again.
        const QSignalBlocker quiet(check);
        check->setChecked(on);
    }
    for (AssetThumb* thumb : std::as_const(m_thumbs))
        thumb->setMarked(m_lib.selected().contains(thumb->asset().localIdentifier));
}
