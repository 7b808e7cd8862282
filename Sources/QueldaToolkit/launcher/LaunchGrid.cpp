/*
 * Draws the launcher's applications as a horizontal strip of pages and turns clicks, drags and
 * menu choices into calls on the model and on LaunchActions. The model's signals lead to
 * refresh(), which copies the visible list into m_shown; cell indices refer to that copy.
 * stripRect() gives a cell's place in the strip, and m_offset, counted in pages, shifts it onto
 * the widget. drawn() combines this with hover, drag and change animation, and both painting and
 * partial updates work from its result. No cell appears until setGeometryOf() has set the columns.
 */
#include "LaunchGrid.h"

#include "Launchpad.h"
#include "Localization.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// A 1440 by 900 window with 80-point icons and categories gets cells of 140 by 134, (1440 - 160) /
// 140 = 9 columns and (900 - 150 - 90) / 134 = 4 rows, so 36 cells a page. The conversion to int
// drops a cell that would fit only in part.
LaunchGeometry launchGeometry(QSizeF window, double iconSize, bool categories)
{
    LaunchGeometry g;
    g.cell = QSizeF(iconSize + 60, iconSize + 54);
    g.header = categories ? 150 : 104;
    g.cols = std::max(3, int((window.width() - 160) / g.cell.width()));
    g.rows = std::max(2, int((window.height() - g.header - 90) / g.cell.height()));
    return g;
}

LaunchGrid::LaunchGrid(Launchpad& lp, LaunchActions actions, QWidget* parent)
    : QWidget(parent)
    , m_lp(lp)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("launchGrid"));
    setMouseTracking(true);
    setAcceptDrops(true);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(350);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toDouble();
        update();
    });
    m_hover = new Easing::Levels(120, this);
    connect(m_hover, &Easing::Levels::changed, this, [this] {
        // Only the cells whose icons are growing or shrinking are painted again.
        const QList<QString> marked = m_hover->marked();
        for (const Drawn& cell : drawn())
            if (marked.contains(cell.app.path))
                update(cell.cell.toAlignedRect());
    });
    m_change = new QVariantAnimation(this);
    m_change->setStartValue(0.0);
    m_change->setEndValue(1.0);
    connect(m_change, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_changeProgress = v.toDouble();
        update();
    });
    connect(m_change, &QVariantAnimation::finished, this, [this] {
        m_before.clear();
        update();
    });
    for (auto signal : {&Launchpad::appsChanged, &Launchpad::queryChanged, &Launchpad::categoryChanged,
                        &Launchpad::selectionChanged, &Launchpad::runningChanged})
        connect(&m_lp, signal, this, &LaunchGrid::refresh);
    connect(&m_lp, &Launchpad::pageChanged, this, [this] { slideTo(m_lp.page()); });
    // A decoded icon replaces its placeholder where it is on screen.
    connect(&m_lp, &Launchpad::iconsChanged, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            m_pixmaps.remove(path);
        for (const Drawn& cell : drawn())
            if (paths.contains(cell.app.path))
                update(cell.cell.toAlignedRect());
    });
    refresh();
}

void LaunchGrid::setGeometryOf(const LaunchGeometry& geometry, double iconSize)
{
    // Cached pixmaps are scaled for one icon size; a mere window resize keeps them.
    if (iconSize != m_iconSize)
        m_pixmaps.clear();
    m_geometry = geometry;
    m_iconSize = iconSize;
    refresh();
}

void LaunchGrid::refresh()
{
    m_shown = m_lp.visibleApps();
    // Inside an animated change the strip keeps its place, so the cells that go
    // fade out where they were seen; the page turn that follows slides it.
    if (!m_changing && m_slide->state() != QAbstractAnimation::Running)
        m_offset = std::min(pageCount() - 1, m_lp.page());
    // Another application may now stand at the hovered index. Aiming again moves the highlight to
    // its path, and changes nothing when the path is the same.
    setHover(m_hoverIndex);
    update();
}

void LaunchGrid::setHover(int index)
{
    m_hoverIndex = index;
    m_hover->aim(index >= 0 && index < m_shown.size() ? std::optional(m_shown.at(index).path) : std::nullopt);
}

// Records the cells before the change so that drawn() can blend from there. Places are kept in
// strip coordinates, so a page slide running at the same time shifts old and new places alike. As
// drawn() also reports cells in mid-glide, a second change starts from where they are seen now.
// m_changing holds m_offset still while change() runs; the slide starts afterwards if the page
// differs.
void LaunchGrid::animateChange(int duration, const QEasingCurve& curve, const std::function<void()>& change)
{
    QHash<QString, Before> before;
    const double strip = m_offset * width();
    for (const Drawn& cell : drawn())
        before.insert(cell.app.path, {cell.app, cell.cell.topLeft() + QPointF(strip, 0)});
    m_changing = true;
    change();
    m_changing = false;
    if (m_slide->state() != QAbstractAnimation::Running && m_offset != std::min(pageCount() - 1, m_lp.page()))
        slideTo(m_lp.page());
    m_before = std::move(before);
    m_changeProgress = 0;
    // Stopping a run before its end does not emit finished, so the handler that clears m_before
    // does not wipe the places just stored.
    m_change->stop();
    m_change->setDuration(duration);
    m_change->setEasingCurve(curve);
    m_change->start();
}

// Rounds up: 37 applications at 36 a page give (37 + 35) / 36 = 2. An empty list still has one
// page, so pageCount() - 1 is never negative.
int LaunchGrid::pageCount() const
{
    const int per = std::max(1, m_geometry.perPage());
    return std::max(1, int((m_shown.size() + per - 1) / per));
}

void LaunchGrid::slideTo(int page)
{
    const double target = std::min(pageCount() - 1, page);
    m_slide->stop();
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(target);
    m_slide->start();
}

// With 9 columns, 4 rows, 140-wide cells and a widget 1440 wide, index 40 is place 4 on page 1.
// That page's grid begins at 1440 + 90 = 1530, so x is 1530 + 4 * 140 = 2090 and y is 0.
QRectF LaunchGrid::stripRect(int index) const
{
    const int per = std::max(1, m_geometry.perPage());
    const int page = index / per, at = index % per;
    const double gridWidth = m_geometry.cols * m_geometry.cell.width();
    const double left = page * width() + (width() - gridWidth) / 2;
    return QRectF(QPointF(left + (at % m_geometry.cols) * m_geometry.cell.width(),
                          (at / m_geometry.cols) * m_geometry.cell.height()),
                  m_geometry.cell);
}

QRectF LaunchGrid::cellRect(int index) const
{
    return stripRect(index).translated(-m_offset * width(), 0);
}

// A result other than -1 lies within m_shown, so callers can use it as an index at once. Hits go
// by the cells' resting places, not by where a change animation draws them.
int LaunchGrid::cellAt(QPoint pos) const
{
    if (m_geometry.cols <= 0)
        return -1;
    const int per = std::max(1, m_geometry.perPage());
    // In mid-slide two pages share the widget, so the page is found from the point: at offset 0.5,
    // x = 1000 of 1440 gives 1.19, which is page 1.
    const int page = std::clamp(int(std::floor(m_offset + double(pos.x()) / std::max(1, width()))), 0, pageCount() - 1);
    for (int i = page * per; i < std::min<int>(m_shown.size(), (page + 1) * per); ++i)
        if (cellRect(i).contains(pos))
            return i;
    return -1;
}

QPixmap LaunchGrid::pixmap(const LaunchApp& app)
{
    auto it = m_pixmaps.constFind(app.path);
    if (it == m_pixmaps.constEnd()) {
        const qreal dpr = devicePixelRatioF();
        // An 80-point icon on a screen with a pixel ratio of 2 gives 80 * 1.06 * 2 = 169.6, so a
        // side of 170 device pixels.
        const int side = int(std::round(m_iconSize * 1.06 * dpr));
        QPixmap p =
            QPixmap::fromImage(m_lp.icon(app).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.setDevicePixelRatio(dpr);
        it = m_pixmaps.insert(app.path, p);
    }
    return *it;
}

QList<LaunchGrid::Drawn> LaunchGrid::drawn() const
{
    QList<Drawn> cells;
    if (m_geometry.cols <= 0)
        return cells;
    const QRectF area(rect());
    const QPointF shift(-m_offset * width(), 0);
    const auto place = [&](const LaunchApp& app, QPointF at, double opacity, bool selected) {
        const QRectF cell(at + shift, m_geometry.cell);
        if (cell.intersects(area))
            cells.append({app, cell, opacity * (m_lp.dragging == app.path ? 0.35 : 1.0),
                          1 + 0.06 * m_hover->level(app.path), selected});
    };
    const int per = std::max(1, m_geometry.perPage());
    // At rest on page 1 only that page is in range; at offset 1.5 floor and ceil take in pages 1
    // and 2.
    const int first = std::max(0, int(std::floor(m_offset))) * per;
    const int last = std::min<int>(m_shown.size(), (int(std::ceil(m_offset)) + 1) * per);
    const double t = m_changeProgress;
    if (!m_before.isEmpty()) {
        // Cells that were on screen and are no longer among the pages shown fade
        // out where they stood, or glide off toward their new page.
        QHash<QString, int> now;
        for (int i = 0; i < m_shown.size(); ++i)
            now.insert(m_shown.at(i).path, i);
        // These cells enter the list first and are therefore painted beneath the ones that stay.
        for (const Before& was : m_before) {
            const int i = now.value(was.app.path, -1);
            if (i < 0)
                place(was.app, was.at, 1 - t, false);
            else if (i < first || i >= last)
                place(was.app, was.at + (stripRect(i).topLeft() - was.at) * t, 1, false);
        }
    }
    for (int i = first; i < last; ++i) {
        const LaunchApp& app = m_shown.at(i);
        QPointF at = stripRect(i).topLeft();
        double opacity = 1;
        if (!m_before.isEmpty()) {
            const auto was = m_before.constFind(app.path);
            // A newcomer takes its final place at once and only fades in. A cell that stays moves
            // with t: going from x = 100 to x = 500, it stands at 200 when t is 0.25.
            if (was == m_before.cend())
                opacity = t;
            else
                at = was->at + (at - was->at) * t;
        }
        place(app, at, opacity, i == m_lp.selection());
    }
    return cells;
}

void LaunchGrid::paintEvent(QPaintEvent* event)
{
    const QList<Drawn> cells = drawn();
    if (cells.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = this->font();
    font.setPixelSize(m_iconSize >= 80 ? 13 : 12);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const QRectF dirty(event->rect());
    for (const Drawn& cell : cells)
        if (cell.cell.intersects(dirty))
            paintCell(p, cell, metrics);
}

void LaunchGrid::paintCell(QPainter& p, const Drawn& cell, const QFontMetrics& metrics)
{
    const QRectF& r = cell.cell;
    p.setOpacity(cell.opacity);
    if (cell.selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 46));
        p.drawRoundedRect(r, 14, 14);
    }
    // The cached pixmap is made at the hovered size, so a growing icon is the
    // same pixmap drawn into a larger rectangle, never scaled anew per frame.
    const double side = m_iconSize * cell.iconScale;
    // The block is laid out with the resting icon size, so the name stays put while the icon grows
    // about its centre: at 1.06 an 80-point icon is 84.8 wide and begins 2.4 higher.
    const double blockHeight = m_iconSize + 5 + metrics.height() + 5 + 4;
    const double top = r.top() + (r.height() - blockHeight) / 2;
    const QRectF iconRect(r.center().x() - side / 2, top + (m_iconSize - side) / 2, side, side);
    p.drawPixmap(iconRect, pixmap(cell.app), QRectF());
    const QString name = metrics.elidedText(cell.app.name, Qt::ElideMiddle, int(r.width() - 12));
    const QRectF textRect(r.left() + 6, top + m_iconSize + 5, r.width() - 12, metrics.height());
    p.setPen(QColor(0, 0, 0, 128));
    p.drawText(textRect.translated(0, 1), Qt::AlignHCenter | Qt::AlignVCenter, name);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, name);
    if (m_lp.running().contains(cell.app.path)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 204));
        p.drawEllipse(QRectF(r.center().x() - 2, textRect.bottom() + 5, 4, 4));
    }
}

void LaunchGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_pressed < 0)
        emit backgroundClicked();
}

void LaunchGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = m_pressed;
        // Cleared before the drag, so that a release arriving afterwards does not also open the
        // application.
        m_pressed = -1;
        startDrag(index);
        return;
    }
    setHover(cellAt(pos));
}

void LaunchGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = m_pressed;
    m_pressed = -1;
    // Only a press and release on the same cell opens it; the range check covers a list that
    // became shorter in between.
    if (index < 0 || index >= m_shown.size() || cellAt(event->position().toPoint()) != index)
        return;
    // The launcher closes once the application started; when it did not, it stays
    // open and says why.
    m_actions.open(m_shown.at(index).path);
}

void LaunchGrid::leaveEvent(QEvent*)
{
    setHover(-1);
}

void LaunchGrid::startDrag(int index)
{
    if (index < 0 || index >= m_shown.size())
        return;
    // A copy, because dragMoveEvent() can reorder the list while exec() below is still running.
    const LaunchApp app = m_shown.at(index);
    // drawn() dims the marked application to 35 % and dragMoveEvent() looks here for what to move,
    // so the mark has to be set before exec().
    m_lp.dragging = app.path;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(app.path);
    drag->setMimeData(data);
    drag->setPixmap(pixmap(app));
    drag->setHotSpot(QPoint(int(m_iconSize / 2), int(m_iconSize / 2)));
    update();
    drag->exec(Qt::MoveAction);
    // However the drag ended (dropped elsewhere, cancelled), the mark goes.
    m_lp.dragging.reset();
    update();
}

void LaunchGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = cellAt(event->pos());
    if (index < 0)
        return;
    const LaunchApp app = m_shown.at(index);
    // exec() below runs an event loop in which m_shown may be replaced, so the actions capture the
    // application by value. Of the callbacks used here only showApps may be left unset: calling an
    // empty std::function throws.
    QMenu menu(this);
    menu.addAction(L("打开"), this, [this, app] { m_actions.open(app.path); });
    menu.addAction(L("在访达中显示"), this, [this, app] {
        m_actions.close();
        m_actions.reveal(app.path);
    });
    menu.addAction(L("移到最前面"), this, [this, app] { m_lp.moveToFront(app); });
    menu.addSeparator();
    menu.addAction(L("在启动台中隐藏"), this, [this, app] { m_lp.hide(app); });
    menu.addAction(L("卸载…"), this, [this] {
        m_actions.close();
        if (m_actions.showApps)
            m_actions.showApps();
    });
    menu.exec(event->globalPos());
}

void LaunchGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void LaunchGrid::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    const int index = cellAt(event->position().toPoint());
    // Text dragged in from elsewhere sets no mark in the model, and during a search the cells show
    // only matches, so neither case reorders anything.
    if (index < 0 || !m_lp.query().isEmpty() || !m_lp.dragging)
        return;
    const QString target = m_shown.at(index).path;
    // After a move the dragged application itself may lie under the pointer; it must not be moved
    // onto itself.
    if (*m_lp.dragging != target)
        m_lp.move(*m_lp.dragging, target);
}

void LaunchGrid::dropEvent(QDropEvent* event)
{
    if (cellAt(event->position().toPoint()) < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_lp.dragging.reset();
    m_lp.saveOrder();
    update();
}
