/*
 * Takes files from a drag or from the button's picker and passes their paths to the same `m_drop`
 * callback. A drag is accepted on entry only if it yields at least one path, and `m_targeted` then
 * holds the highlight until the drag leaves or drops. That flag sets the colours in both
 * updateIcon() and paintEvent(), so it is changed through setTargeted(), which refreshes both.
 */
#include "DropZone.h"

#include "PathBytes.h"
#include "Style.h"
#include "Symbols.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

DropZone::DropZone(const QString& title, const QString& icon, const QString& hint, const QString& button, Drop drop,
                   Pick pick, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_drop(std::move(drop))
    , m_pick(std::move(pick))
{
    setAcceptDrops(true);
    setMinimumHeight(170);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_iconLabel);
    QLabel* titleLabel = Style::label(title, Style::Text::headline, this);
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    QLabel* hintLabel = Style::label(hint, Style::Text::caption, this, true);
    hintLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(hintLabel);
    auto* pickButton = new QPushButton(button, this);
    column->addWidget(pickButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(pickButton, &QPushButton::clicked, this, [this] {
        // A missing picker counts as a cancelled one: the list is empty and nothing is passed on.
        const QStringList picked = m_pick ? m_pick() : QStringList();
        if (!picked.isEmpty() && m_drop)
            m_drop(picked);
    });
    // Needs `m_iconLabel`, so it comes after the label is created.
    updateIcon();
}

QStringList DropZone::filePaths(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    // URLs that give no path are skipped; the others keep their order, and duplicates stay.
    for (const QUrl& url : data->urls()) {
        if (const QString path = PathBytes::fromFileUrl(url); !path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void DropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here gets no later leave or drop event, so the highlight is set
    // only after accepting; otherwise nothing would clear it.
    if (filePaths(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    setTargeted(false);
}

void DropZone::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight has to be cleared here, and before
    // the callback, which may take a while.
    setTargeted(false);
    const QStringList paths = filePaths(event->mimeData());
    event->acceptProposedAction();
    if (!paths.isEmpty() && m_drop)
        m_drop(paths);
}

void DropZone::setTargeted(bool targeted)
{
    // Repeated calls with the same state cost no new pixmap and no repaint.
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    updateIcon();
    update();
}

void DropZone::updateIcon()
{
    const QColor color = m_targeted ? Style::accent(palette()) : Style::secondary(palette());
    // The colour and the screen's pixel ratio are fixed in the pixmap when it is made, so it has
    // to be made again whenever the colour changes.
    m_iconLabel->setPixmap(Symbols::pixmap(m_icon, 30, color, devicePixelRatioF()));
}

void DropZone::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The outline reads the palette at each paint, but the icon is a finished pixmap and would
    // keep its old colour after a theme change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateIcon();
}

void DropZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Style::accent(palette());
    // The stroke sits inside the edge.
    const qreal width = 1.5;
    // A stroke is centred on its path, so half its width would fall outside the widget and be cut
    // off. Moved in by 0.75 on each side, a 200 by 170 zone gets a 198.5 by 168.5 box.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    if (m_targeted) {
        QColor fill = accent;
        fill.setAlphaF(0.08);
        p.fillPath(shape, fill);
    }
    QColor line = m_targeted ? accent : Style::secondary(palette());
    // Scales the alpha the colour already has instead of replacing it: 0.6 becomes 0.3, so a
    // translucent theme colour does not turn stronger.
    if (!m_targeted)
        line.setAlphaF(line.alphaF() * 0.5);
    QPen pen(line, width);
    // Dash lengths are in units of the pen width: 6 points each.
    pen.setDashPattern({6 / width, 6 / width});
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.drawPath(shape);
}
