/*
 * Keeps the launcher's widgets in step with the model: input goes to the model, and the model's
 * change signals come back through refresh(), which rereads the query, applications and categories
 * instead of taking arguments. A resize or a settings change enters at relayout(), which sets the
 * grid's geometry and ends in refresh(). Opening and closing run apart from that, through one
 * reveal value between 0 and 1 that drives the zoom, the fade and the translucent backdrop. A chip
 * press aims the mark first and then changes the category inside the grid's animation.
 */
#include "LaunchpadView.h"

#include "Launchpad.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PreferenceDomain.h"
#include "Symbols.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// One dot per page, the shown one brighter; a click on a dot turns to its page.
class PageDots : public QWidget {
public:
    explicit PageDots(Launchpad& lp, QWidget* parent)
        : QWidget(parent)
        , m_lp(lp)
    {
        setFixedHeight(40);
        // The dots keep no page of their own: painting asks the model, so a page turn needs only a
        // repaint.
        connect(&lp, &Launchpad::pageChanged, this, qOverload<>(&QWidget::update));
    }
    void setCount(int count)
    {
        m_count = count;
        update();
    }
    int count() const { return m_count; }

protected:
    // The square that takes clicks for dot i, 13 wide with 9 between squares; the drawn dot is 3
    // smaller on each side. The total is the width of the drawn row: three dots make 3 × 13 + 2 ×
    // 9 − 6 = 51, so a width of 251 puts the squares at 97, 119 and 141 and the drawn row from 100
    // to 151.
    QRectF dot(int i) const
    {
        const double total = m_count * 13.0 + (m_count - 1) * 9.0 - 6;
        return QRectF((width() - total) / 2 + i * 22.0 - 3, (height() - 13) / 2.0, 13, 13);
    }
    void paintEvent(QPaintEvent*) override
    {
        // A single page shows no dot, yet the widget keeps its fixed height, so the space above it
        // does not change with the page count.
        if (m_count < 2)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < m_count; ++i) {
            p.setBrush(QColor(255, 255, 255, i == m_lp.page() ? 230 : 77));
            p.drawEllipse(dot(i).adjusted(3, 3, -3, -3));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        for (int i = 0; m_count >= 2 && i < m_count; ++i)
            if (dot(i).contains(event->position())) {
                m_lp.setPage(i);
                return;
            }
        // A press beside the dots goes on to the parents and reaches the view's own
        // mousePressEvent, where the left button closes the launcher.
        event->ignore();
    }

private:
    Launchpad& m_lp;
    int m_count = 1;
};

// Draws the launcher's content scaled about its centre and faded. At rest (scale
// 1, opacity 1) it is switched off, so hovering and page turns paint directly
// rather than through an offscreen copy.
class ZoomEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double scale, double opacity)
    {
        m_scale = scale;
        m_opacity = opacity;
        setEnabled(scale != 1.0 || opacity != 1.0);
        update();
    }

protected:
    // Enlarged content reaches outside the widget: 100 by 100 at 1.08 covers 108 by 108 and starts
    // 4 before the left and top edges. The effect has to report that area, or the rim would be cut
    // off.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const QPointF c = rect.center();
        return QRectF(c - QPointF(rect.width(), rect.height()) * m_scale / 2, rect.size() * m_scale);
    }

    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (content.isNull())
            return;
        // The device-independent size matches the logical offset, so the centre is also right on a
        // screen with a pixel ratio above 1.
        const QPointF centre = QRectF(offset, content.deviceIndependentSize()).center();
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // These act on the content from the last to the first: its centre moves to the origin, it
        // is scaled there, and the centre moves back to where it was.
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, content);
        painter->restore();
    }

private:
    double m_scale = 1;
    double m_opacity = 1;
};

// A category chip: its title on a capsule, both brighter the more it is chosen.
// The level passes between 0 and 1 as the choice moves from one chip to another.
class CategoryChip : public QPushButton {
public:
    CategoryChip(const QString& title, std::optional<QString> category, QWidget* parent)
        : QPushButton(title, parent)
        , m_category(std::move(category))
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // Typing searches at any time, so a press must leave the keyboard with the search field.
        setFocusPolicy(Qt::NoFocus);
        QFont f = font();
        // Turns 12.5 pixels into points for the screen's density: at 96 dots per inch, 12.5 × 72 ÷
        // 96 = 9.375 points.
        f.setPointSizeF(12.5 * 72 / logicalDpiY());
        f.setWeight(QFont::Medium);
        setFont(f);
    }
    const std::optional<QString>& category() const { return m_category; }
    double level() const { return m_level; }
    void setLevel(double level)
    {
        if (level != m_level) {
            m_level = level;
            update();
        }
    }
    // Leaves 11 on each side of the title and 5 above and below it. The minimum is the same, so
    // the layout does not squeeze a title in a crowded row.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 22, metrics.height() + 10);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Both opacities are linear in the level: halfway, the capsule has 0.155 and the title
        // 0.875.
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.07 + (0.24 - 0.07) * m_level)));
        const QRectF r(rect());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(QColor::fromRgbF(1, 1, 1, float(0.75 + (1 - 0.75) * m_level)));
        p.drawText(r, Qt::AlignCenter, text());
    }

private:
    std::optional<QString> m_category;
    double m_level = 0;
};

namespace {

// Limits the category titles; "全部" comes on top, so the row holds at most fifteen chips and later
// categories get none.
constexpr int maxChips = 14;
constexpr double closedScale = 1.08;
// How long a chip's press animates what it changes.
constexpr int chipPressDuration = 150;

// The chips' marks are keyed by category; "全部" stands for none, and no
// category has an empty title.
QString chipKey(const std::optional<QString>& category)
{
    return category.value_or(QString());
}

// Read from the settings at each call, 80 when nothing is stored, so there is no copy to keep
// current when the setting changes.
double iconSize(const Launchpad& lp)
{
    return lp.defaults().object(QStringLiteral("launchpadIconSize")).value_or(80.0).toDouble();
}

bool showCategories(const Launchpad& lp)
{
    return lp.defaults().object(QStringLiteral("launchpadCategories")).value_or(true).toBool();
}

} // namespace

LaunchpadView::LaunchpadView(Launchpad& lp, LaunchActions actions, QWidget* parent)
    : QWidget(parent)
    , m_lp(lp)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("launchpadView"));
    m_column = new QWidget(this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_column);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 48, 0, 70);
    column->setSpacing(0);

    auto* field = new QFrame(m_column);
    field->setObjectName(QStringLiteral("launchSearch"));
    field->setFixedWidth(280);
    field->setStyleSheet(QStringLiteral("#launchSearch { background: rgba(255,255,255,36); border: 1px solid "
                                        "rgba(255,255,255,46); border-radius: 9px; }"
                                        " QLineEdit { background: transparent; border: none; color: white; }"
                                        " QToolButton { border: none; background: transparent; }"));
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    auto* glass = new QLabel(field);
    glass->setPixmap(Symbols::pixmap(QStringLiteral("magnifyingglass"), 14, QColor(255, 255, 255, 153)));
    row->addWidget(glass);
    m_search = new QLineEdit(field);
    m_search->setPlaceholderText(L("搜索（支持拼音首字母）"));
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    palette.setColor(QPalette::Text, Qt::white);
    m_search->setPalette(palette);
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(field);
    m_clear->setIcon(QIcon(Symbols::pixmap(QStringLiteral("xmark.circle.fill"), 14, QColor(255, 255, 255, 153))));
    m_clear->setCursor(Qt::ArrowCursor);
    row->addWidget(m_clear);
    column->addWidget(field, 0, Qt::AlignHCenter);

    // The gap is a widget rather than layout spacing so that refresh() can hide it together with
    // the chips.
    m_chipSpace = new QWidget(m_column);
    m_chipSpace->setFixedHeight(16);
    column->addWidget(m_chipSpace);
    m_chips = new QWidget(m_column);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    column->addWidget(m_chips, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    // The grid and the empty text have the same stretch and refresh() shows one of them at a time,
    // so the dots stay at the bottom either way.
    m_grid = new LaunchGrid(lp, actions, m_column);
    column->addWidget(m_grid, 1);
    m_empty = new QLabel(m_column);
    m_empty->setObjectName(QStringLiteral("launchEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont emptyFont = font();
    emptyFont.setPixelSize(15);
    m_empty->setFont(emptyFont);
    m_empty->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179);"));
    column->addWidget(m_empty, 1);
    m_dots = new PageDots(lp, m_column);
    column->addWidget(m_dots);

    // Above the search field, outside the column's layout, so it moves no icon.
    m_openError = new QLabel(this);
    m_openError->setObjectName(QStringLiteral("launchOpenError"));
    m_openError->setTextFormat(Qt::PlainText);
    m_openError->setWordWrap(true);
    m_openError->setAlignment(Qt::AlignCenter);
    m_openError->setContentsMargins(12, 4, 12, 4);
    m_openError->setStyleSheet(QStringLiteral("color: white; background: rgba(200,40,40,200); border-radius: 8px;"));
    m_openError->hide();
    connect(&m_lp, &Launchpad::openErrorChanged, this, &LaunchpadView::showOpenError);

    // textEdited reports only the user's typing, not setText(), so refresh() can write the model's
    // query into the field without sending it back.
    connect(m_search, &QLineEdit::textEdited, &m_lp, &Launchpad::setQuery);
    connect(m_clear, &QToolButton::clicked, &m_lp, [this] { m_lp.setQuery(QString()); });
    connect(m_grid, &LaunchGrid::backgroundClicked, this, [this] { m_actions.close(); });
    for (auto signal : {&Launchpad::appsChanged, &Launchpad::queryChanged, &Launchpad::categoryChanged})
        connect(&m_lp, signal, this, &LaunchpadView::refresh);
    // The effect sits on the column alone: the backdrop and the error label are outside it and
    // keep their size.
    m_zoom = new ZoomEffect(m_column);
    m_column->setGraphicsEffect(m_zoom);
    m_revealAnimation = new QVariantAnimation(this);
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setReveal(v.toDouble()); });
    connect(&m_lp, &Launchpad::visibleChanged, this, [this] {
        const bool open = m_lp.visible();
        m_revealAnimation->stop();
        // Starting at the current value avoids a jump when the direction changes midway: closed at
        // 0.5, the content goes from 0.5 to 0, still over the full 120 ms.
        m_revealAnimation->setStartValue(m_reveal);
        m_revealAnimation->setEndValue(open ? 1.0 : 0.0);
        m_revealAnimation->setDuration(open ? 180 : 120);
        m_revealAnimation->setEasingCurve(open ? Easing::easeOut() : Easing::easeIn());
        m_revealAnimation->start();
        if (open)
            m_search->setFocus(Qt::OtherFocusReason);
    });
    // Takes the model's state at once, without animation; the zoom effect must exist by now.
    setReveal(m_lp.visible() ? 1 : 0);
    // Made before the first refresh(), which may build chips that read their level from it.
    m_chipMarks = new Easing::Levels(chipPressDuration, this);
    connect(m_chipMarks, &Easing::Levels::changed, this, [this] {
        for (CategoryChip* chip : m_chips->findChildren<CategoryChip*>(Qt::FindDirectChildrenOnly))
            chip->setLevel(m_chipMarks->level(chipKey(chip->category())));
    });
    // The settings page writes the same keys; an open launcher follows at once.
    connect(&m_lp.defaults(), &PreferenceDomain::changed, this, &LaunchpadView::relayout, Qt::QueuedConnection);
    refresh();
}

void LaunchpadView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    update();
}

double LaunchpadView::contentScale() const
{
    // At reveal 1 this gives exactly 1, which ZoomEffect::set() needs to switch the effect off; at
    // 0.5 it gives 1.04.
    return closedScale - (closedScale - 1) * m_reveal;
}

double LaunchpadView::contentOpacity() const
{
    return m_reveal;
}

double LaunchpadView::chipMark(const std::optional<QString>& category) const
{
    return m_chipMarks->level(chipKey(category));
}

void LaunchpadView::setReveal(double reveal)
{
    m_reveal = reveal;
    m_zoom->set(contentScale(), contentOpacity());
    // Without translucency the backdrop does not depend on the reveal, so only the column needs
    // repainting.
    if (m_translucent)
        update();
}

void LaunchpadView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Over a compositor the backdrop is the blurred desktop darkened, and it fades
    // with the content; without one nothing shows through, so the dark fill stands
    // alone at full strength.
    if (m_translucent)
        p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(71 * m_reveal))));
    else
        p.fillRect(rect(), QColor(28, 28, 32));
}

void LaunchpadView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_actions.close();
}

void LaunchpadView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
    // The error label lies outside the layouts and takes its width and place from the view's
    // width, so it is placed again here.
    showOpenError();
}

void LaunchpadView::showOpenError()
{
    const auto& error = m_lp.openError();
    m_openError->setVisible(error.has_value());
    if (!error)
        return;
    m_openError->setText(OutsideText::oneLine(*error));
    // 40 less than the view, kept between 200 and 560: a view 500 wide gives 460, one 1920 wide
    // gives 560.
    const int width = std::min(560, std::max(200, this->width() - 40));
    m_openError->setFixedWidth(width);
    // The width is fixed first, so that adjustSize() finds the height of the text wrapped to it.
    m_openError->adjustSize();
    m_openError->move((this->width() - width) / 2, 6);
    m_openError->raise();
}

void LaunchpadView::relayout()
{
    const double icon = iconSize(m_lp);
    const bool categories = showCategories(m_lp);
    const LaunchGeometry g = launchGeometry(size(), icon, categories);
    m_grid->setGeometryOf(g, icon);
    if (g.perPage() != m_perPage) {
        m_perPage = g.perPage();
        m_lp.cols = g.cols;
        m_lp.perPage = g.perPage();
    }
    // Comes last because it takes the page count from the grid, which has its new geometry by now.
    refresh();
}

void LaunchpadView::refresh()
{
    // Setting the text moves the cursor to the end, so equal text is left alone; otherwise typing
    // in the middle of a query would throw the cursor out of place.
    if (m_search->text() != m_lp.query())
        m_search->setText(m_lp.query());
    m_clear->setVisible(!m_lp.query().isEmpty());
    // A search hides the chips whatever the setting says; they are brought up to date when the
    // query is empty again.
    const bool chips = showCategories(m_lp) && m_lp.query().isEmpty();
    m_chips->setVisible(chips);
    m_chipSpace->setVisible(chips);
    if (chips)
        rebuildChips();

    const int shown = int(m_lp.visibleApps().size());
    m_grid->setVisible(shown > 0);
    m_empty->setVisible(shown == 0);
    m_empty->setText(m_lp.query().isEmpty() ? L("没有应用") : L("没有找到“{0}”", m_lp.query()));
    m_dots->setCount(m_grid->pageCount());
}

void LaunchpadView::rebuildChips()
{
    // A chip's press may come back here through the model while the chip's own
    // click is still being delivered, so chips are rebuilt only when the titles
    // change; a new choice only moves the mark.
    const QStringList titles = m_lp.categories().mid(0, maxChips);
    // The empty-row test matters on the first run without categories: the titles then equal the
    // initial empty list, and "全部" would not be made.
    if (titles != m_chipTitles || m_chipRow->isEmpty()) {
        m_chipTitles = titles;
        while (QLayoutItem* item = m_chipRow->takeAt(0)) {
            // The layout item does not own its widget, so both are deleted.
            delete item->widget();
            delete item;
        }
        addChip(L("全部"), std::nullopt);
        for (const QString& title : titles)
            addChip(title, title);
    }
    // When a press led here, pressChip() has already aimed at the same key.
    m_chipMarks->aim(chipKey(m_lp.category()), false);
}

void LaunchpadView::addChip(const QString& title, const std::optional<QString>& category)
{
    auto* chip = new CategoryChip(title, category, m_chips);
    // A new chip starts at its category's present level instead of waiting for the next change.
    chip->setLevel(m_chipMarks->level(chipKey(category)));
    connect(chip, &QPushButton::clicked, this, [this, category] { pressChip(category); });
    m_chipRow->addWidget(chip);
}

void LaunchpadView::pressChip(const std::optional<QString>& category)
{
    // Everything the choice changes eases out together: the mark passes to the
    // pressed chip while the grid's cells move to their places, come and go.
    m_chipMarks->aim(chipKey(category));
    // The change captures the category by reference, so it must run before animateChange()
    // returns. The mark is aimed before it because the category change can come back through
    // refresh() and aim again.
    m_grid->animateChange(chipPressDuration, Easing::easeOut(), [&] { m_lp.setCategory(category); });
}
