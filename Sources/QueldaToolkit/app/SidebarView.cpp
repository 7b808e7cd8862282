#include "SidebarView.h"

#include "AppState.h"
#include "Divider.h"
#include "Localization.h"
#include "PageGroup.h"
#include "PreferenceDomain.h"
#include "RoundedBox.h"
#include "SidebarButton.h"
#include "SidebarState.h"
#include "Style.h"
#include "Symbols.h"
#include "WrappedText.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A group heading: its title, and a chevron pointing right when collapsed, down
// when expanded.
class GroupHeading : public QPushButton {
public:
    GroupHeading(const QString& title, bool collapsed, QWidget* parent)
        : QPushButton(parent)
        , m_title(title)
        , m_collapsed(collapsed)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return {100, QFontMetrics(Style::font(Style::Text::caption, QFont::Medium)).height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = rect().adjusted(10, 0, -10, -2);
        p.setFont(Style::font(Style::Text::caption, QFont::Medium));
        p.setPen(Style::secondary(palette()));
        WrappedText::drawLine(&p, r.adjusted(0, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        const int size = 10;
        const QPixmap chevron =
            Symbols::pixmap(QStringLiteral("chevron.right"), size, Style::tertiary(palette()), devicePixelRatioF());
        p.translate(r.right() - size / 2.0, r.center().y() + 0.5);
        if (!m_collapsed)
            p.rotate(90);
        p.drawPixmap(QPointF(-size / 2.0, -size / 2.0), chevron);
        if (hasFocus()) {
            p.resetTransform();
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(1.5, 0.5, -1.5, -0.5), 5, 5);
            p.strokePath(ring, QPen(Style::accent(palette()), 1.5));
        }
    }

private:
    QString m_title;
    bool m_collapsed;
};

} // namespace

SidebarView::SidebarView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_defaults(Defaults::standard())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The search field sits on a rounded, faintly tinted background.
    auto* box = new RoundedBox(this);
    box->setFill(RoundedBox::Fill::primary, 0.06);
    box->setRadius(7);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    auto* glass = new QLabel(box);
    glass->setPixmap(
        Symbols::pixmap(QStringLiteral("magnifyingglass"), 14, Style::secondary(palette()), devicePixelRatioF()));
    m_search = new QLineEdit(box);
    m_search->setFrame(false);
    m_search->setPlaceholderText(L("搜索功能"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clear = new QToolButton(box);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(Symbols::tinted(QStringLiteral("xmark.circle.fill"), Style::secondary(palette())));
    m_clear->setIconSize(QSize(14, 14));
    m_clear->setCursor(Qt::PointingHandCursor);
    // A pointer's shortcut: from the keyboard the field's text is cleared as any text is.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setVisible(false);
    row->addWidget(glass);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);
    layout->addWidget(box);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows take the focus themselves, one at a time; the area around them takes none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without overlay scroll bars a hidden bar would leave no sign that rows lie
    // below the fold, so the bar shows whenever the rows do not fit.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    styleScrollBar();
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    // A person scrolling the list takes over from keeping the chosen row in view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_revealing = false; });
    layout->addWidget(m_scroll, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });
    m_search->installEventFilter(this);
    connect(&m_state, &AppState::pageChanged, this, [this] {
        remember(m_state.page());
        if (!moveSelection())
            rebuild();
        // Tab reaches the new page's row, unless the keyboard is in the list already.
        if (SidebarButton* selected = button(m_state.page()); selected && !m_rows.contains(QApplication::focusWidget()))
            setEntry(selected);
        revealSelection();
    });
    // Another window or a test may change the stored collapse state.
    connect(&m_defaults, &PreferenceDomain::changed, this, [this] {
        const QString raw = m_defaults.string(QString::fromLatin1(SidebarState::collapsedKey)).value_or(QString());
        if (raw != property("collapsedShown").toString())
            rebuild();
    });
    rebuild();
}

void SidebarView::styleScrollBar()
{
    // A slim bar in the manner of the column: a rounded handle on no track, in the
    // text colour of the current palette laid over the column's (opaque: Qt's raster
    // engine waits on its thread pool for a tall translucent fill).
    const QColor handle = Style::over(Style::primary(palette(), 0.25), Style::underPageBackground(palette()));
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgb(%1, %2, %3); min-height: 24px;"
                       " border-radius: 3px; margin: 0 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(handle.red())
            .arg(handle.green())
            .arg(handle.blue()));
}

void SidebarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheet holds the colour, so it is written again for a new palette.
    if (event->type() == QEvent::PaletteChange && m_scroll)
        styleScrollBar();
}

QString SidebarView::query() const
{
    return m_search->text();
}
void SidebarView::setQuery(const QString& query)
{
    m_search->setText(query);
}

QList<Page> SidebarView::visiblePages() const
{
    QList<Page> pages;
    for (const SidebarButton* b : m_buttons)
        pages.append(b->page());
    return pages;
}

SidebarButton* SidebarView::button(Page page) const
{
    for (SidebarButton* b : m_buttons) {
        if (b->page() == page)
            return b;
    }
    return nullptr;
}

void SidebarView::revealSelection()
{
    m_revealing = true;
    ensureSelectionVisible();
}

// A row chosen half hidden, or a page chosen elsewhere, scrolls wholly into view,
// and stays there while the rows settle: a choice among search results brings the
// whole list back, whose scroll bar shows only a moment later, narrowing the rows
// so that titles wrap and the rows below move down. So the row is brought into
// view again whenever the list or its viewport changes size, until the person
// scrolls. Each time once the scroll bar's range has caught up with the new size.
void SidebarView::ensureSelectionVisible()
{
    if (m_revealQueued)
        return;
    m_revealQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_revealQueued = false;
        if (!m_revealing)
            return;
        if (SidebarButton* selected = button(m_state.page()))
            m_scroll->ensureWidgetVisible(selected, 0, 4);
    });
}

void SidebarView::toggleGroup(const QString& groupId)
{
    // Folding a group keeps the list where the person has it.
    m_revealing = false;
    const QString key = QString::fromLatin1(SidebarState::collapsedKey);
    m_defaults.set(key, SidebarState::toggled(m_defaults.string(key).value_or(QString()), groupId));
    rebuild();
}

// Marks the current page's row, when the rows stay as they are: they change only
// when the page left or the page chosen lies in a collapsed group, which shows
// its current page alone.
bool SidebarView::moveSelection()
{
    const Page page = m_state.page();
    if (m_search->text().isEmpty()) {
        QList<Page> moved{page};
        for (const SidebarButton* b : std::as_const(m_buttons)) {
            if (b->selected())
                moved.append(b->page());
        }
        const QSet<QString> collapsed = SidebarState::collapsed(property("collapsedShown").toString());
        for (const PageGroup& group : PageGroup::all()) {
            for (Page p : moved) {
                if (collapsed.contains(group.id) && group.pages.contains(p))
                    return false;
            }
        }
    }
    for (SidebarButton* b : std::as_const(m_buttons))
        b->setSelected(b->page() == page);
    return true;
}

void SidebarView::rebuild()
{
    const int scrollPos = m_scroll->verticalScrollBar()->value();
    // A row pressed from the keyboard (a heading folding its group, a page chosen
    // from the results) keeps the focus in the new rows.
    QWidget* focused = QApplication::focusWidget();
    const QString focusedRow = m_rows.contains(focused) ? focused->objectName() : QString();
    m_buttons.clear();
    m_rows.clear();
    m_entry = nullptr;
    auto* list = new QWidget;
    m_list = list;
    list->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    const QString query = m_search->text();
    if (query.isEmpty()) {
        const QString raw = m_defaults.string(QString::fromLatin1(SidebarState::collapsedKey)).value_or(QString());
        setProperty("collapsedShown", raw);
        const QSet<QString> collapsed = SidebarState::collapsed(raw);
        addButton(layout, Page::home);
        for (const PageGroup& group : PageGroup::all()) {
            layout->addSpacing(8);
            addGroup(layout, group, collapsed);
        }
        layout->addSpacing(8);
        layout->addWidget(new Divider(list));
        layout->addSpacing(8);
        for (Page page : Pages::otherPages())
            addButton(layout, page);
    } else {
        QList<Page> results;
        for (Page page : Pages::all()) {
            if (Pages::matches(page, query))
                results.append(page);
        }
        if (results.isEmpty()) {
            auto* none = Style::label(L("没有找到相关功能"), Style::Text::callout, list, true);
            none->setObjectName(QStringLiteral("noResults"));
            none->setContentsMargins(10, 10, 10, 10);
            none->setWordWrap(true);
            layout->addWidget(none);
        }
        for (Page page : results)
            addButton(layout, page);
    }
    layout->addStretch(1);
    list->installEventFilter(this);
    m_scroll->setWidget(list); // deletes the previous list
    // The column's own background shows through the list.
    list->setAutoFillBackground(false);
    m_list = list;
    m_scroll->verticalScrollBar()->setValue(scrollPos);

    QWidget* entry = button(m_state.page());
    QWidget* refocus = nullptr;
    for (QWidget* row : std::as_const(m_rows)) {
        if (!focusedRow.isEmpty() && row->objectName() == focusedRow)
            refocus = row;
    }
    if (refocus)
        focusRow(refocus);
    else
        setEntry(entry ? entry : m_rows.value(0));
}

void SidebarView::addRow(QWidget* row)
{
    row->setFocusPolicy(Qt::NoFocus);
    row->installEventFilter(this);
    m_rows.append(row);
}

// One row at a time takes Tab: the list is one stop of the window's chain.
void SidebarView::setEntry(QWidget* row)
{
    if (m_entry == row)
        return;
    if (m_entry)
        m_entry->setFocusPolicy(Qt::NoFocus);
    m_entry = row;
    if (!m_entry)
        return;
    m_entry->setFocusPolicy(Qt::TabFocus);
    // Rows made by a rebuild join the end of the window's chain: the list's stop
    // is put back after the search field.
    QWidget::setTabOrder(m_search, m_entry);
}

void SidebarView::focusRow(QWidget* row)
{
    setEntry(row);
    row->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(row, 0, 4);
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_list || watched == m_scroll->viewport())) {
        if (m_revealing)
            ensureSelectionVisible();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (watched == m_search) {
        if (press->key() != Qt::Key_Down || !m_entry)
            return false;
        focusRow(m_entry);
        return true;
    }
    const qsizetype at = m_rows.indexOf(qobject_cast<QWidget*>(watched));
    if (at < 0)
        return false;
    switch (press->key()) {
    case Qt::Key_Up:
        if (at == 0)
            m_search->setFocus(Qt::BacktabFocusReason);
        else
            focusRow(m_rows[at - 1]);
        return true;
    case Qt::Key_Down:
        if (at + 1 < m_rows.size())
            focusRow(m_rows[at + 1]);
        return true;
    case Qt::Key_Home: focusRow(m_rows.first()); return true;
    case Qt::Key_End: focusRow(m_rows.last()); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: static_cast<QAbstractButton*>(watched)->click(); return true;
    default: return false;
    }
}

void SidebarView::addGroup(QVBoxLayout* layout, const PageGroup& group, const QSet<QString>& collapsed)
{
    const bool isCollapsed = collapsed.contains(group.id);
    auto* heading = new GroupHeading(group.title, isCollapsed, m_list);
    heading->setObjectName(QStringLiteral("group-") + group.id);
    addRow(heading);
    const QString id = group.id;
    // Rebuilding deletes the heading, so the toggle runs after its click returns.
    connect(heading, &QPushButton::clicked, this, [this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { toggleGroup(id); }, Qt::QueuedConnection);
    });
    layout->addWidget(heading);
    for (Page page : group.pages) {
        if (!isCollapsed || page == m_state.page())
            addButton(layout, page);
    }
}

void SidebarView::addButton(QVBoxLayout* layout, Page page)
{
    auto* b = new SidebarButton(page, page == m_state.page());
    b->setObjectName(QStringLiteral("page-") + Pages::rawValue(page));
    addRow(b);
    connect(b, &SidebarButton::clicked, this, [this, page] {
        QMetaObject::invokeMethod(
            this, [this, page] { select(page); }, Qt::QueuedConnection);
    });
    layout->addWidget(b);
    m_buttons.append(b);
}

void SidebarView::select(Page page)
{
    m_state.setPage(page);
    m_search->clear();
}

void SidebarView::remember(Page page)
{
    const QString key = QString::fromLatin1(SidebarState::recentKey);
    const QString raw = m_defaults.string(key).value_or(QString());
    const QString updated = SidebarState::remembered(raw, page);
    if (updated != raw)
        m_defaults.set(key, updated);
}
