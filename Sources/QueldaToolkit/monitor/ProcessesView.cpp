/*
 * Shows the running processes, open ports and traffic held by a ProcessMonitor as three lists
 * behind a tab picker, and ends a process once the user confirms. The model's change signals, the
 * search field and the sort picker lead to the fill functions, which filter the model's last lists
 * through ProcessListing and replace the table rows whole. A click travels the other way: the
 * row's key is resolved to a pid, canEnd is asked again, and requestEnd opens a dialog whose
 * answer may call kill. Showing and hiding the view tells the model when to run its refresh cycle.
 * The model is held by reference and must outlive the view.
 */
#include "ProcessesView.h"

#include "ByteCount.h"
#include "CellTableModel.h"
#include "Localization.h"
#include "PageHeader.h"
#include "ProcessListing.h"
#include "ProcessMonitor.h"
#include "SegmentedPicker.h"
#include "SpeedTest.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Columns of the three lists.
enum ProcessColumn { pName, pPid, pUser, pCpu, pMemory, pAction };
// The values are positions: the column styles, the width lists and the cells of each row must
// follow the same order. oSpace holds no text; it takes the spare width so that the action column
// sits at the right edge.
enum PortColumn { oPort, oProto, oAddress, oCommand, oPid, oSpace, oAction };
enum TrafficColumn { tName, tDown, tUp };

constexpr Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment centred = Qt::AlignCenter;

// Tooltips are rich text when they look like it; names from the system never are.
QString plainToolTip(const QString& text)
{
    // Markup characters are escaped, so a path holding "<b>" shows those three characters.
    // WhiteSpaceNormal lets a long path wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// The end menu's symbol: a cross in a circle, drawn in one colour.
QIcon circledCross(const QColor& color)
{
    QIcon icon;
    // Two sizes, so that a high-density screen gets a 32-pixel drawing and not a stretched
    // 16-pixel one.
    for (int edge : {16, 32}) {
        QPixmap pixmap(edge, edge);
        // A new pixmap has undefined content, so it is cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal pen = edge / 12.0;
        p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
        // The outline straddles the circle's edge, so the circle is inset by a whole pen width to
        // keep it from being cut off. At edge 16 the pen is about 1.33: the circle runs from 1.33
        // to 14.67 and its outline starts about 0.67 inside the pixmap.
        const QRectF circle = QRectF(0, 0, edge, edge).adjusted(pen, pen, -pen, -pen);
        p.drawEllipse(circle);
        const qreal arm = edge * 0.18;
        const QPointF c = circle.center();
        p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The action cell of a row: a symbol (the end menu, or the lock) drawn in the
// middle, or a small button with its text.
class ActionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows are as tall as the button needs.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // paint() makes the button 6 pixels taller than the caption text, while this asks for 12
        // more than the text, which leaves 3 pixels free above and below it.
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return {base.width(), std::max(base.height(), QFontMetrics(Style::font(Style::Text::caption)).height() + 12)};
    }

    // The button is only a picture: the view reports a click anywhere in the cell, and
    // ProcessesView::actionClicked decides what it does. An icon takes precedence over text, and a
    // cell with neither, such as a port whose process may not be ended, shows just its background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row's background alone (selection, alternate rows); the cell's own
        // text and icon are drawn below.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        base.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!icon.isNull()) {
            // The offset is taken from the square's own centre, which is (7, 7) for 16 pixels in
            // whole numbers. In a cell centred on (100, 20) the icon therefore starts at (93, 13).
            const QRect r(QPoint(0, 0), QSize(16, 16));
            icon.paint(painter, QRect(option.rect.center() - r.center(), r.size()));
        } else if (!text.isEmpty()) {
            // The same painter goes on to draw other cells, so font, pen, brush and render hint
            // are put back afterwards.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setFont(Style::font(Style::Text::caption));
            const QFontMetrics fm(painter->font());
            const QSize size(fm.horizontalAdvance(text) + 14, fm.height() + 6);
            const QRect button(
                QPoint(option.rect.right() - size.width() - 6, option.rect.center().y() - size.height() / 2), size);
            painter->setPen(Style::primary(option.palette, 0.25));
            painter->setBrush(option.palette.color(QPalette::Button));
            // Moving the edges in by half a pixel puts the one-pixel outline on pixel centres,
            // where antialiasing does not smear it over two rows.
            painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter->setPen(option.palette.color(QPalette::ButtonText));
            painter->drawText(button, Qt::AlignCenter, text);
            painter->restore();
        }
    }
};

// Makes a tree view look and act like a flat table: no header, indentation or expanding, and whole
// rows selected one at a time. The model is set here because setWidths later addresses header
// sections, which exist only once the model has supplied its columns.
QTreeView* makeTree(QWidget* parent, CellTableModel* rows)
{
    auto* tree = new QTreeView(parent);
    tree->setModel(rows);
    tree->header()->hide();
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    tree->setItemsExpandable(false);
    // Lets the view measure one row and use its height for the rest, which is sound because the
    // rows of a list are built alike.
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setTextElideMode(Qt::ElideRight);
    tree->setIconSize(QSize(20, 20));
    // resizeSection does not go below the header's minimum, which otherwise depends on the style;
    // the narrowest fixed column is 30 pixels wide.
    tree->header()->setMinimumSectionSize(20);
    return tree;
}

// Fixed widths per column; a width of 0 takes the space that is left.
void setWidths(QTreeView* tree, std::initializer_list<int> widths)
{
    int column = 0;
    for (int width : widths) {
        if (width == 0) {
            tree->header()->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            tree->header()->setSectionResizeMode(column, QHeaderView::Fixed);
            tree->header()->resizeSection(column, width);
        }
        ++column;
    }
    // A tree view's header stretches its last section by default, which would override the fixed
    // width of an action column.
    tree->header()->setStretchLastSection(false);
}

} // namespace

ProcessesView::ProcessesView(ProcessMonitor& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    const QFont body = Style::font(Style::Text::body);
    const QFont caption = Style::font(Style::Text::caption);
    const QColor secondary = Style::secondary(palette());
    // An alignment, a font and a colour per column, in the order of the column enums.
    m_processRows = new CellTableModel({{leading, body, {}},
                                        {trailing, body, secondary},
                                        {leading, body, secondary},
                                        {trailing, body, {}},
                                        {trailing, body, {}},
                                        {centred, body, {}}},
                                       this);
    m_portRows = new CellTableModel({{leading, Style::font(Style::Text::body, QFont::Medium), {}},
                                     {centred, caption, secondary},
                                     {leading, Style::monospaced(Style::Text::caption), secondary},
                                     {leading, body, {}},
                                     {leading, caption, secondary},
                                     {leading, body, {}},
                                     {trailing, caption, {}}},
                                    this);
    m_trafficRows = new CellTableModel({{leading, body, {}},
                                        {trailing, body, Style::tint(Style::Tint::green)},
                                        {trailing, body, Style::tint(Style::Tint::blue)}},
                                       this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header comes first because the fill functions, updateMessage and setTab below use the
    // search field, sort picker and message label it creates.
    layout->addWidget(buildHeader());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // setTab passes the tab's number straight to setCurrentIndex, so the pages have to be added in
    // the order of the Tab values.
    m_lists = new QStackedWidget(this);
    QWidget* processes = buildList(m_processView, m_processRows, &m_processesEmpty, {});
    // The process list and the monitor's list of applications measure memory
    // differently, so the same program shows two figures: each says which it is.
    addNote(processes, "processNote",
            L("内存一列是常驻内存（RSS），含与其他进程共用的部分，所以比“系统监控”里同一应用的数字大。"));
    m_lists->addWidget(processes);
    QWidget* ports = buildList(m_portView, m_portRows, &m_portsEmpty, {});
    // Visibility is settled once, here: setPortsOfEveryUser has to be called before the view is
    // built for this note to follow it.
    addNote(ports, "portsNote",
            L("只列出你自己的程序监听的端口：其他用户和系统服务的端口属于哪个程序，只有管理员才能看到。"))
        ->setVisible(!m_model.portsOfEveryUser());
    m_lists->addWidget(ports);
    QWidget* traffic = buildList(m_trafficView, m_trafficRows, &m_trafficEmpty, L("最近 1 秒没有应用在收发数据"));
    // What the kernel lets a program of the user count, and what it does not.
    addNote(
        traffic, "trafficNote",
        L("只统计你自己的程序的 TCP 连接在两次取样（相隔 1 秒）之间收发的数据。不计入：UDP（内核不为 UDP 记字节数，如视频通话、QUIC）；"
          "在两次取样之间打开又关闭的短连接；读不出归属的连接（其他用户和系统服务的）。"));
    m_lists->addWidget(traffic);
    layout->addWidget(m_lists, 1);

    // The fixed process columns add up to 70 + 100 + 70 + 90 + 30 = 360 pixels, so a list with 860
    // pixels of room gives the name 500. In the port list the stretching column is the empty one
    // before the action.
    setWidths(m_processView, {0, 70, 100, 70, 90, 30});
    setWidths(m_portView, {70, 40, 200, 160, 90, 0, 60});
    setWidths(m_trafficView, {0, 110, 110});
    // A view does not take ownership of a column delegate, so each delegate is made a child of its
    // view.
    m_processView->setItemDelegateForColumn(pAction, new ActionDelegate(m_processView));
    m_portView->setItemDelegateForColumn(oAction, new ActionDelegate(m_portView));
    connect(m_processView, &QTreeView::clicked, this, [this](const QModelIndex& i) { actionClicked(processesTab, i); });
    connect(m_portView, &QTreeView::clicked, this, [this](const QModelIndex& i) { actionClicked(portsTab, i); });

    connect(&m_model, &ProcessMonitor::processesChanged, this, &ProcessesView::fillProcesses);
    connect(&m_model, &ProcessMonitor::portsChanged, this, &ProcessesView::fillPorts);
    connect(&m_model, &ProcessMonitor::trafficChanged, this, &ProcessesView::fillTraffic);
    connect(&m_model, &ProcessMonitor::messageChanged, this, &ProcessesView::updateMessage);

    // The model keeps its last lists while no page shows them: they appear at once.
    fillProcesses();
    fillPorts();
    fillTraffic();
    updateMessage();
    // The tab picker already shows this tab; the call brings the stack, the sort picker and the
    // search placeholder into line with it.
    setTab(processesTab);
}

// A hide event sent during QWidget's own destruction no longer reaches this class's hideEvent, so
// a view destroyed while shown must report its disappearance here. After an ordinary hide
// m_appeared is false and the model is not told twice.
ProcessesView::~ProcessesView()
{
    if (m_appeared)
        m_model.disappear();
}

const CellTableModel& ProcessesView::rows(Tab tab) const
{
    switch (tab) {
    case processesTab: return *m_processRows;
    case portsTab: return *m_portRows;
    case trafficTab: break;
    }
    // Reached for trafficTab, and it gives the function a result for values outside the enum too.
    return *m_trafficRows;
}

// Creates m_sortPicker, m_search and m_message along with the title and tab picker. It runs before
// the lists exist, so nothing in it may trigger a fill or setTab.
QWidget* ProcessesView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(20, 16, 20, 10);
    v->setSpacing(10);
    v->addWidget(new PageHeader(
        L("进程与端口"),
        L("正在运行的程序、占用的端口和各应用的实时网速。结束进程会让它立即退出，未保存的内容会丢失。"), header));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tabs = new SegmentedPicker(
        QString(), {{L("进程"), processesTab}, {L("端口"), portsTab}, {L("网络流量"), trafficTab}}, 300, header);
    tabs->setObjectName(QStringLiteral("tabPicker"));
    // Set before the connection is made: a chosen signal at this point would run setTab before
    // m_lists is created.
    tabs->setValue(processesTab);
    connect(tabs, &SegmentedPicker::chosen, this, [this](qint64 tab) { setTab(int(tab)); });
    row->addWidget(tabs, 0, Qt::AlignVCenter);
    m_sortPicker = new SegmentedPicker(QString(), {{L("按 CPU"), 0}, {L("按内存"), 1}}, 160, header);
    m_sortPicker->setObjectName(QStringLiteral("sortPicker"));
    m_sortPicker->setValue(0);
    // The picker's values are 0 for CPU and 1 for memory. A change re-sorts the list the model
    // already holds and starts no new read.
    connect(m_sortPicker, &SegmentedPicker::chosen, this, [this](qint64 byMemory) {
        m_sortByMemory = byMemory != 0;
        fillProcesses();
    });
    row->addWidget(m_sortPicker, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFixedWidth(220);
    // One search text serves all three tabs. The hidden lists are refilled as well, so switching
    // tabs needs no fill of its own.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        fillProcesses();
        fillPorts();
        fillTraffic();
    });
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    v->addLayout(row);

    m_message = Style::label(QString(), Style::Text::caption, header);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    Style::setTextColor(m_message, Style::tint(Style::Tint::orange));
    v->addWidget(m_message);
    return header;
}

// Returns the page and hands the view back through `view` and, if asked for, the label for an
// empty list through `empty`. View and label share grid cell (0, 0), with the label added later so
// that it lies on top; mouse events pass through it to the list. Row 1 stays free for addNote.
QWidget* ProcessesView::buildList(QTreeView*& view, CellTableModel* rows, QLabel** empty, const QString& emptyText)
{
    // The list's own background runs under a margin on the leading side.
    auto* box = new QWidget(this);
    box->setBackgroundRole(QPalette::Base);
    box->setAutoFillBackground(true);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 0, 0, 0);
    view = makeTree(box, rows);
    grid->addWidget(view, 0, 0);
    if (empty) {
        // Laid over the middle of the list.
        *empty = Style::label(emptyText, Style::Text::body, box, true);
        (*empty)->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(*empty, 0, 0, Qt::AlignCenter);
    }
    return box;
}

// `list` must be a page made by buildList, since the cast relies on its grid layout. The note
// takes row 1 below the view, so a page has room for one; a second would lie over the first.
QLabel* ProcessesView::addNote(QWidget* list, const char* name, const QString& text)
{
    QLabel* note = Style::label(text, Style::Text::caption, list, true);
    note->setObjectName(QString::fromLatin1(name));
    note->setWordWrap(true);
    note->setContentsMargins(0, 6, 20, 10);
    static_cast<QGridLayout*>(list->layout())->addWidget(note, 1, 0);
    return note;
}

void ProcessesView::setTab(int tab)
{
    m_tab = tab;
    m_lists->setCurrentIndex(tab);
    // Sorting applies to the process list alone.
    m_sortPicker->setVisible(tab == processesTab);
    m_search->setPlaceholderText(tab == portsTab ? L("搜索端口或程序") : L("搜索"));
}

// Rebuilds all rows from the model's last list, on a model change as well as on a new search text
// or sort order. The two action icons are made once per fill and shared by the rows.
void ProcessesView::fillProcesses()
{
    const QIcon end = circledCross(Style::secondary(palette()));
    const QIcon lock = Symbols::tinted(QStringLiteral("lock"), Style::tertiary(palette()));
    const QString lockTip = plainToolTip(L("系统或其他用户的进程"));
    QList<CellTableModel::Row> rows;
    for (const ProcInfo& p : ProcessListing::processes(m_model.processes(), m_search->text(), m_sortByMemory)) {
        const bool own = m_model.canEnd(p.pid);
        // The pid as text is the row's key, which endMenu turns back into a number: "512" gives
        // 512. The menu thus follows the row's process, whatever the sorting or search did to its
        // position.
        rows.append({QString::number(p.pid),
                     {{p.name(), plainToolTip(p.path), {}},
                      {QString::number(p.pid), {}, {}},
                      {p.user, {}, {}},
                      {QString::asprintf("%.1f%%", p.cpu), {}, {}},
                      {ByteCount::memory(p.memory), {}, {}},
                      {{}, own ? QString() : lockTip, own ? end : lock}}});
    }
    m_processRows->setRows(std::move(rows));
    // Only a search empties the list of processes.
    m_processesEmpty->setText(L("没有与“{0}”相符的进程", m_search->text()));
    // While the model has no processes yet, as before its first read is done, the label stays
    // hidden, because its text blames the search.
    m_processesEmpty->setVisible(m_processRows->rows().isEmpty() && !m_model.processes().isEmpty());
}

void ProcessesView::fillPorts()
{
    QList<CellTableModel::Row> rows;
    const QList<PortInfo> ports = ProcessListing::ports(m_model.ports(), m_search->text());
    for (const PortInfo& p : ports) {
        // The key joins pid, protocol and address, for example "812-TCP-*:8080", so a process with
        // several sockets gets a distinct row for each. actionClicked uses it to find the port
        // again.
        rows.append({p.id(),
                     {{p.port(), {}, {}},
                      {p.proto, {}, {}},
                      {p.address, {}, {}},
                      {p.command, {}, {}},
                      {L("PID {0}", p.pid), {}, {}},
                      {},
                      {m_model.canEnd(p.pid) ? L("结束") : QString(), {}, {}}}});
    }
    m_portRows->setRows(std::move(rows));
    // Unlike the process list, a port list can be empty without a search, so the label has two
    // reasons to choose from and shows whenever there are no rows.
    m_portsEmpty->setText(
        filteredOut(m_model.ports().isEmpty(),
                    m_model.portsOfEveryUser() ? L("没有找到监听中的端口") : L("你自己的程序没有监听中的端口"),
                    L("没有与“{0}”相符的端口", m_search->text())));
    m_portsEmpty->setVisible(ports.isEmpty());
}

void ProcessesView::fillTraffic()
{
    QList<CellTableModel::Row> rows;
    const QList<TrafficInfo> traffic = ProcessListing::traffic(m_model.traffic(), m_search->text());
    for (const TrafficInfo& t : traffic) {
        const QIcon icon = t.icon.isEmpty() ? QIcon() : Symbols::appIcon(t.icon);
        // The model counts the bytes of one second, so the figures serve as rates without any
        // division.
        rows.append({t.name,
                     {{t.name, {}, icon},
                      {QStringLiteral("↓ ") + fmtRate(t.down), {}, {}},
                      {QStringLiteral("↑ ") + fmtRate(t.up), {}, {}}}});
    }
    m_trafficRows->setRows(std::move(rows));
    m_trafficEmpty->setText(filteredOut(m_model.traffic().isEmpty(), L("最近 1 秒没有应用在收发数据"),
                                        L("没有与“{0}”相符的应用", m_search->text())));
    m_trafficEmpty->setVisible(traffic.isEmpty());
}

// Picks the text for an empty list; an empty model outweighs the search. With 0 ports listed and
// "80" typed the result is `none`; with 12 listed and no match for "80" it is `noMatch`. The fill
// functions call it even when there are rows, and then hide the label.
QString ProcessesView::filteredOut(bool noneListed, const QString& none, const QString& noMatch) const
{
    return noneListed || m_search->text().isEmpty() ? none : noMatch;
}

void ProcessesView::updateMessage()
{
    m_message->setText(m_model.message().value_or(QString()));
    m_message->setVisible(m_model.message().has_value());
}

// Returns null for a row out of range, a key that is no pid, or a process that may not be ended,
// which is how a click on a lock does nothing. The actions capture pid and name by value, because
// a refresh can replace the rows while the menu is open. The menu is a child of the view; the
// caller arranges for it to go earlier.
QMenu* ProcessesView::endMenu(int row)
{
    if (row < 0 || row >= m_processRows->rows().size())
        return nullptr;
    bool ok = false;
    const qint32 pid = m_processRows->rows()[row].key.toInt(&ok);
    if (!ok || !m_model.canEnd(pid))
        return nullptr;
    const QString name = m_processRows->text(row, pName);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("endMenu"));
    connect(menu->addAction(L("结束")), &QAction::triggered, this, [this, pid, name] { requestEnd(pid, name, false); });
    connect(menu->addAction(L("强制结束")), &QAction::triggered, this,
            [this, pid, name] { requestEnd(pid, name, true); });
    return menu;
}

// Takes clicks from both lists and ignores those outside the action column. A process offers a
// menu with a normal and a forced end; a port goes straight to the dialog for a normal end.
void ProcessesView::actionClicked(Tab tab, const QModelIndex& index)
{
    if (tab == processesTab && index.column() == pAction) {
        if (QMenu* menu = endMenu(index.row())) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // visualRect answers in viewport coordinates, so the viewport, not the view, does the
            // mapping to the screen.
            const QRect cell = m_processView->visualRect(index);
            menu->popup(m_processView->viewport()->mapToGlobal(cell.bottomLeft()));
        }
    } else if (tab == portsTab && index.column() == oAction && index.row() < m_portRows->rows().size()) {
        const auto& row = m_portRows->rows()[index.row()];
        // The row number cannot index the model's list, since a search may leave its fifth port as
        // row 0; the key is looked up instead. A port that has gone is not found, and the click
        // has no effect.
        const auto port = std::find_if(m_model.ports().begin(), m_model.ports().end(),
                                       [&row](const PortInfo& p) { return p.id() == row.key; });
        if (port != m_model.ports().end() && m_model.canEnd(port->pid))
            requestEnd(port->pid, port->command, false);
    }
}

// Asks before ending a process, one dialog at a time: a request made while one is open is dropped.
// open() returns at once, so the target waits in m_pendingKill until the dialog finishes.
void ProcessesView::requestEnd(qint32 pid, const QString& name, bool force)
{
    if (m_confirm)
        return;
    m_pendingKill = PendingKill{pid, name, force};
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("killDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("结束进程？"));
    Style::setAlertTexts(box, L("结束进程？"), L("“{0}”（PID {1}）会立即退出，未保存的内容会丢失。", name, pid));
    QPushButton* end = box->addButton(force ? L("强制结束") : L("结束"), QMessageBox::DestructiveRole);
    end->setObjectName(QStringLiteral("endButton"));
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Pressing Return in the fresh dialog cancels and does not end the process.
    box->setDefaultButton(cancel);
    // The pending request is copied and the state cleared before the kill, so the view is ready
    // for another request by the time the model acts. The box deletes itself after closing, hence
    // m_confirm is reset here. The clicked button decides: Cancel, Escape or closing the window
    // leaves the process alone.
    connect(box, &QMessageBox::finished, this, [this, box, end] {
        const std::optional<PendingKill> pending = m_pendingKill;
        m_pendingKill.reset();
        m_confirm = nullptr;
        if (pending && box->clickedButton() == end)
            m_model.kill(pending->pid, pending->force);
    });
    m_confirm = box;
    box->open();
}

// The model keeps a count of visible pages, so its calls must come in pairs. Qt can send a show
// event to a view that already counts as shown; m_appeared makes show, show, hide come out as one
// appear and one disappear.
void ProcessesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model.appear();
    }
}

// Also runs when the window is minimised, so this page does not keep the refresh cycle going while
// it cannot be seen.
void ProcessesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_appeared) {
        m_appeared = false;
        m_model.disappear();
    }
}
