#include "Sheet.h"

#include "Style.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The panel: the window's background with rounded lower corners.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        path.addRoundedRect(r.adjusted(0, -12, 0, 0), 12, 12);
        p.fillPath(path, Style::windowBackground(palette()));
    }
};

constexpr int kSideMargin = 24;
constexpr int kBottomMargin = 24;

} // namespace

Sheet* Sheet::present(QWidget* content, QWidget* host)
{
    auto* sheet = new Sheet(content, host);
    sheet->show();
    sheet->raise();
    // The keyboard goes to the sheet: Return and Escape reach it from anywhere inside.
    sheet->setFocus(Qt::OtherFocusReason);
    return sheet;
}

Sheet::Sheet(QWidget* content, QWidget* host)
    : QWidget(host)
    , m_host(host)
    , m_content(content)
{
    setObjectName(QStringLiteral("sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Everything of the host below the sheet is out of reach while it is up: no
    // clicks, no focus, no shortcuts.
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != this && child->isEnabled() && !child->isWindow()) {
            child->setEnabled(false);
            m_disabled.append(child);
        }
    }
    m_panel = new Panel(this);
    auto* effect = new QGraphicsDropShadowEffect(m_panel);
    effect->setBlurRadius(28);
    effect->setOffset(0, 6);
    effect->setColor(QColor(0, 0, 0, 90));
    m_panel->setGraphicsEffect(effect);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_panel);
    layout->addWidget(content);
    host->installEventFilter(this);
    // A content that grows (a message shown after an action) gets the room it needs.
    content->installEventFilter(this);
    place();
}

void Sheet::dismiss()
{
    if (m_closed)
        return;
    m_closed = true;
    m_host->removeEventFilter(this);
    for (const QPointer<QWidget>& child : std::as_const(m_disabled)) {
        if (child)
            child->setEnabled(true);
    }
    emit finished();
    close();
}

void Sheet::place()
{
    setGeometry(m_host->rect());
    // As wide as the content asks (never narrower than it can be laid out), as tall
    // as it needs up to the window's height; the content scrolls itself in a short
    // window.
    const int asked = qMax(m_content->sizeHint().width(), m_content->minimumSizeHint().width());
    const int width = qMin(asked, qMax(100, m_host->width() - 2 * kSideMargin));
    const int wanted =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    const int height = qMin(wanted, qMax(100, m_host->height() - kBottomMargin));
    m_panel->setGeometry((m_host->width() - width) / 2, 0, width, height);
}

bool Sheet::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_host && event->type() == QEvent::Resize)
        || (watched == m_content && event->type() == QEvent::LayoutRequest && !m_closed))
        place();
    return QWidget::eventFilter(watched, event);
}

void Sheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : m_content->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void Sheet::mousePressEvent(QMouseEvent* event)
{
    // A click on the dimmed content goes nowhere.
    event->accept();
}

void Sheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 50));
}
