/*
 * Builds the network tools page and keeps it in step with the NetworkTools and SpeedTest models it
 * is given. The buttons call the models, whose change signals come back to redraw(), which sets
 * the plain labels anew and rebuilds just the list a signal belongs to. The hosts text travels
 * both ways: showHosts() brings the model's text into the editor, through takeSlice() when it is
 * long, and handOverHosts() takes the user's edits back. Three things keep the directions apart:
 * m_edited marks text the model does not have yet, m_handingOver marks the page's own change
 * coming back as a signal, and a running m_slices means the editor holds an unfinished text.
 */
#include "NetworkToolsView.h"

#include "Card.h"
#include "Divider.h"
#include "FS.h"
#include "Localization.h"
#include "NetworkTools.h"
#include "PageHeader.h"
#include "ScrollPage.h"
#include "SpeedTest.h"
#include "Style.h"
#include "Symbols.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The hosts text goes into the editor in pieces of about this many characters,
// ending at a line's end; as many as fit in one stretch of the event loop.
constexpr qsizetype sliceChars = 16 * 1024;
constexpr int sliceMs = 8;

// Texts from the system and the network are shown as they are, never as markup.
QLabel* plain(const QString& text, Style::Text style, bool selectable = false, bool secondary = false)
{
    QLabel* l = Style::label(text, style, nullptr, secondary);
    // Left to guess the format, a label could take a network named "<b>x</b>" for markup; this way
    // the tags are shown as characters.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The captions' column: 72 points, or as wide as the widest caption of the
// interface language ("System Proxy"), so that no caption is cut and the values of
// a card start on one line.
int captionWidth(const QFontMetrics& metrics)
{
    int width = 72;
    // A caption handed to labelled() belongs in this list too: one that is missing here and wider
    // than the rest could be cut at the fixed width. The added average character keeps the caption
    // off its value.
    for (const QString& caption :
         {L("DNS 服务器"), L("系统代理"), L("网络"), L("信号"), L("噪声"), L("信道"), L("连接速率")})
        width = std::max(width, metrics.horizontalAdvance(caption) + metrics.averageCharWidth());
    return width;
}

// A caption on the left and its value beside it.
QWidget* labelled(const QString& title, QLabel* value)
{
    // The row is made without a parent, so the caller has to put it into a layout or card that
    // takes it over.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QLabel* t = Style::label(title, Style::Text::callout, nullptr, true);
    t->setFixedWidth(captionWidth(t->fontMetrics()));
    t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(t, 0, Qt::AlignTop);
    h->addWidget(value, 1);
    return row;
}

// Empties a list before it is filled again, ending when takeAt(0) returns null. Only an item's
// widget is deleted with it, and the widget's children go along; rows are therefore wrapped in one
// widget each, as widgets inside a bare nested layout would stay behind.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// Grades by whole dBm, where nearer to zero is stronger: -59 is still the best grade, -60 to -69
// the middle one, -70 and below the weakest.
QString NetworkToolsView::signalGrade(int rssi)
{
    if (rssi >= -59)
        return L("很好");
    if (rssi >= -69)
        return L("一般");
    return L("较差");
}

// A missing time has two readings: the run is still going ("…"), or it has ended without a figure
// for this target. A measured time is shown even while the run goes on, rounded to whole
// milliseconds, so 12.6 becomes "13 ms".
QString NetworkToolsView::pingText(const std::optional<double>& ms, bool pinging)
{
    if (ms)
        return QString::asprintf("%.0f ms", *ms);
    return pinging ? QStringLiteral("…") : L("超时");
}

// A missing time is not good, so rows that wait or timed out get the same colour as slow ones. The
// limit applies to the unrounded value: 79.6 counts as good although it is shown as "80 ms".
bool NetworkToolsView::pingGood(const std::optional<double>& ms)
{
    return ms && *ms < 80;
}

// Builds the cards from top to bottom, then connects the models, and fills the page last, since
// the models may have held values before this page existed. Some handlers use members that are set
// further down, as the editor's does with m_slices; this works because nothing triggers them
// before the constructor is through.
NetworkToolsView::NetworkToolsView(NetworkTools& n, SpeedTest& speed, QWidget* parent)
    : QWidget(parent)
    , m_n(n)
    , m_speed(speed)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    QVBoxLayout* column = page.layout;

    auto* header = new QHBoxLayout;
    header->addWidget(
        new PageHeader(
            L("网络工具"),
            L("本机地址、Wi‑Fi 信号、DNS、代理、延迟测试和 hosts 编辑。查询公网 IP、测延迟、测速时才会联网。")),
        1);
    auto* refresh = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), L("刷新"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_n.refresh(); });
    header->addWidget(refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    m_message = plain(QString(), Style::Text::callout, false, true);
    m_message->setObjectName(QStringLiteral("message"));
    column->addWidget(m_message);

    // Local network and Wi-Fi side by side.
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* local = new Card(L("本机网络"));
    auto* interfaces = new QWidget;
    m_interfaces = new QVBoxLayout(interfaces);
    m_interfaces->setContentsMargins(0, 0, 0, 0);
    m_interfaces->setSpacing(8);
    local->addContent(interfaces);
    local->addContent(new Divider);
    m_dns = plain(QString(), Style::Text::callout, true);
    m_dns->setObjectName(QStringLiteral("dns"));
    local->addContent(labelled(L("DNS 服务器"), m_dns));
    m_proxies = plain(QString(), Style::Text::callout, true);
    m_proxies->setObjectName(QStringLiteral("proxies"));
    local->addContent(labelled(L("系统代理"), m_proxies));
    auto* ipRow = new QHBoxLayout;
    auto* query = new QPushButton(L("查询公网 IP"));
    connect(query, &QPushButton::clicked, this, [this] { m_n.queryPublicIP(); });
    ipRow->addWidget(query);
    m_publicIP = plain(QString(), Style::Text::caption, true);
    m_publicIP->setObjectName(QStringLiteral("publicIP"));
    ipRow->addWidget(m_publicIP, 1);
    local->contentLayout()->addLayout(ipRow);
    top->addWidget(local, 1, Qt::AlignTop);

    auto* wifi = new Card(L("Wi‑Fi"));
    auto* wifiBody = new QWidget;
    m_wifi = new QVBoxLayout(wifiBody);
    m_wifi->setContentsMargins(0, 0, 0, 0);
    wifi->addContent(wifiBody);
    top->addWidget(wifi, 1, Qt::AlignTop);
    column->addLayout(top);

    auto* tests = new Card(L("延迟与测速"));
    auto* buttons = new QHBoxLayout;
    // The captions of both test buttons are set in redraw(), as they change while a test runs.
    m_pingButton = new QPushButton;
    connect(m_pingButton, &QPushButton::clicked, this, [this] { m_n.runPings(); });
    m_speedButton = new QPushButton;
    connect(m_speedButton, &QPushButton::clicked, this, [this] { m_speed.run(); });
    m_speedResult = Style::label(QString(), Style::Text::body);
    m_speedResult->setObjectName(QStringLiteral("speedResult"));
    m_speedResult->setFont(Style::monospaced(Style::Text::body));
    buttons->addWidget(m_pingButton);
    buttons->addWidget(m_speedButton);
    buttons->addWidget(m_speedResult);
    buttons->addStretch(1);
    tests->contentLayout()->addLayout(buttons);
    m_speedError = Style::label(QString(), Style::Text::callout);
    m_speedError->setObjectName(QStringLiteral("speedError"));
    m_speedError->setWordWrap(true);
    Style::setTextColor(m_speedError, Style::tint(Style::Tint::red));
    tests->addContent(m_speedError);
    auto* rows = new QWidget;
    m_pingRows = new QVBoxLayout(rows);
    m_pingRows->setContentsMargins(0, 0, 0, 0);
    tests->addContent(rows);
    column->addWidget(tests);

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    auto* flush = new QPushButton(L("刷新 DNS 缓存"));
    connect(flush, &QPushButton::clicked, this, [this] { m_n.flushDNS(); });
    m_restore = new QPushButton(L("恢复修改前的版本"));
    connect(m_restore, &QPushButton::clicked, this, [this] { m_n.restoreHosts(); });
    m_save = new QPushButton(L("保存（需要管理员密码）"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The save writes the model's text, and the latest keystrokes may still be waiting for the
        // timer, so they are handed over first.
        handOverHosts();
        m_n.saveHosts();
    });
    actionRow->addWidget(flush);
    actionRow->addWidget(m_restore);
    actionRow->addWidget(m_save);
    // The title is the file's own name, the same in every language.
    auto* hosts = new Card(QStringLiteral("hosts"), actions);
    hosts->addContent(plain(L("每行一条：IP 地址 + 域名。改错可能导致部分网站打不开，第一次保存时会自动备份原文件。"),
                            Style::Text::caption, false, true));
    m_loading = plain(L("正在载入 hosts…"), Style::Text::caption, false, true);
    m_loading->setObjectName(QStringLiteral("hostsLoading"));
    hosts->addContent(m_loading);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("hostsEditor"));
    m_editor->setFont(Style::monospaced(Style::Text::callout));
    m_editor->setFixedHeight(220);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each edit starts this timer again, so the whole document is copied to the model once typing
    // has paused for 300 ms, not at every key.
    m_handOver = new QTimer(this);
    m_handOver->setSingleShot(true);
    m_handOver->setInterval(300);
    connect(m_handOver, &QTimer::timeout, this, &NetworkToolsView::handOverHosts);
    // While slices are going in, the changes come from takeSlice() and not from the user; taking
    // them for edits would hand a half-built text to the model.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_slices->isActive())
            return;
        m_edited = true;
        m_handOver->start();
    });
    // With an interval of 0 the timer fires again on each pass of the event loop, so painting and
    // input get their turn between two stretches of slices.
    m_slices = new QTimer(this);
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &NetworkToolsView::takeSlice);
    hosts->addContent(m_editor);
    column->addWidget(hosts);
    column->addStretch(1);

    for (auto signal : {&NetworkTools::interfacesChanged, &NetworkTools::wifiChanged, &NetworkTools::dnsChanged,
                        &NetworkTools::proxiesChanged, &NetworkTools::publicIPChanged, &NetworkTools::pingsChanged,
                        &NetworkTools::pingingChanged, &NetworkTools::hostsChanged, &NetworkTools::messageChanged})
        connect(&m_n, signal, this, &NetworkToolsView::redraw);
    connect(&m_n, &NetworkTools::hostsChanged, this, &NetworkToolsView::showHosts);
    connect(&m_n, &NetworkTools::hostsLoadingChanged, this, [this] {
        // What was typed goes to the model before the file's text arrives, which
        // then keeps it.
        if (m_n.hostsLoading())
            handOverHosts();
        showLoading();
    });
    connect(&m_speed, &SpeedTest::changed, this, &NetworkToolsView::redraw);
    // The lists are filled by direct calls, because redraw() rebuilds them only when it runs as
    // the slot of a model signal, and here there is no sender.
    redrawInterfaces();
    redrawWiFi();
    redrawPings();
    redraw();
    // The model may already hold a text, such as edits handed over by an earlier page.
    showHosts();
}

NetworkToolsView::~NetworkToolsView()
{
    // Edits not yet handed over stay with the model, for the next page and a save.
    disconnect(&m_n, nullptr, this, nullptr);
    // The model's signals are cut off first, so the hostsChanged this can raise does not redraw a
    // page that is going away. The editor is still there to be read: child widgets are deleted
    // after this body, by the base class.
    handOverHosts();
}

void NetworkToolsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the page being shown refreshes; the window coming back from the Dock
    // (a spontaneous show from the window system) shows the page as it was left,
    // unsaved edits included.
    if (!event->spontaneous())
        m_n.refresh();
}

// A hand-over still waiting for its timer is done now, so the model holds what was typed as soon
// as the page is out of sight.
void NetworkToolsView::hideEvent(QHideEvent* event)
{
    handOverHosts();
    QWidget::hideEvent(event);
}

// Runs when the model's text changes. During a hand-over the editor already shows that text, and
// putting it in again would lose the cursor position and the undo history.
void NetworkToolsView::showHosts()
{
    if (m_handingOver)
        return;
    // The model's text replaces the editor's (a file read again, a restore).
    m_handOver->stop();
    // From here on the editor's text comes from the model, so there is nothing to hand back.
    m_edited = false;
    // The slices are cut from this copy, with m_taken as the offset of the next one. If the text
    // changes again halfway, both start over and the part already inserted is removed as the
    // previous text.
    m_incoming = m_n.hosts();
    m_taken = 0;
    QTextDocument* doc = m_editor->document();
    // Both the new and the old text must be short, as removing a long one takes time too: 10,000
    // characters replacing 50,000 go in at once, but replacing 100,000 (above 4 * 16,384 = 65,536)
    // they take the slices.
    if (m_incoming.size() <= sliceChars && doc->characterCount() <= 4 * sliceChars) {
        // A short text goes in at once.
        m_slices->stop();
        m_incoming.clear();
        // The slices are stopped here, so the textChanged handler would take this change for the
        // user's edit if the signal got through.
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_n.hosts());
    } else {
        // No undoing into a half-built text; this also forgets the previous text's
        // history, as putting a whole text in does.
        doc->setUndoRedoEnabled(false);
        // An empty document still counts one character, its closing paragraph separator.
        m_emptying = doc->characterCount() > 1;
        m_slices->start();
    }
    showLoading();
}

// One stretch of work per timer tick: first the old text is removed, then the new one is appended
// slice by slice, and a last pass finds nothing left and finishes. The time is checked after each
// piece, so every tick makes progress even when a single piece takes longer than the limit.
void NetworkToolsView::takeSlice()
{
    QTextDocument* doc = m_editor->document();
    QTextCursor cursor(doc);
    QElapsedTimer clock;
    clock.start();
    do {
        if (m_emptying) {
            // The previous text goes from the front, a few slices at a time.
            const int left = doc->characterCount() - 1;
            // The cursor's anchor stays at 0, so this selects from the front. With 150,000
            // characters the rounds start at 150,000, 84,464 and 18,928; the third takes all that
            // is left and ends the emptying.
            cursor.setPosition(std::min(left, int(4 * sliceChars)), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_emptying = left > 4 * sliceChars;
            // In a do loop this goes on to the time check at the bottom, not straight to the next
            // round.
            continue;
        }
        // Also true at once for an empty text, which needs the emptying only.
        if (m_taken == m_incoming.size()) {
            // Stopped before showLoading() is called, which counts a running timer as loading.
            m_slices->stop();
            m_incoming.clear();
            doc->setUndoRedoEnabled(true);
            // Where a whole text put in at once leaves it: at the top.
            m_editor->setTextCursor(QTextCursor(doc));
            showLoading();
            return;
        }
        // The search starts a full slice ahead, so a slice has at least 16,384 characters and
        // takes its newline along: from 0, with the next newline at 16,400, it ends at 16,401.
        // Without a newline from there on, the rest goes in as one piece.
        const qsizetype newline = m_incoming.indexOf(u'\n', m_taken + sliceChars);
        const qsizetype end = newline < 0 ? m_incoming.size() : newline + 1;
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(m_incoming.mid(m_taken, end - m_taken));
        m_taken = end;
    } while (clock.elapsed() < sliceMs);
}

// Loading has two phases, the model reading the file and the editor taking the text in. The model
// publishes the text before it ends its own phase, so for a long text the slices are already
// running by then and the editor does not open up in between. It must stay read-only throughout:
// typing during the slices would not be marked as an edit.
void NetworkToolsView::showLoading()
{
    const bool loading = m_n.hostsLoading() || m_slices->isActive();
    m_editor->setReadOnly(loading);
    m_save->setEnabled(!loading);
    m_save->setToolTip(loading ? L("hosts 载入完成后才能保存") : QString());
    m_loading->setVisible(loading);
}

// Gives the editor's text to the model if the user changed it, and does nothing otherwise, so it
// can be called at any moment. The model signals from within setHosts(), which is why
// m_handingOver is set just around that call.
void NetworkToolsView::handOverHosts()
{
    if (!m_edited)
        return;
    m_handOver->stop();
    m_edited = false;
    m_handingOver = true;
    m_n.setHosts(m_editor->toPlainText());
    m_handingOver = false;
}

void NetworkToolsView::redraw()
{
    // Only what changed is rebuilt; the lists are small.
    if (sender() == &m_n) {
        // One slot serves all these signals, so the index of the signal tells which list to
        // rebuild. The end of a ping run rebuilds the rows as well, since a missing time then
        // turns from "…" into a timeout.
        const QMetaMethod signal = m_n.metaObject()->method(senderSignalIndex());
        if (signal == QMetaMethod::fromSignal(&NetworkTools::interfacesChanged))
            redrawInterfaces();
        else if (signal == QMetaMethod::fromSignal(&NetworkTools::wifiChanged))
            redrawWiFi();
        else if (signal == QMetaMethod::fromSignal(&NetworkTools::pingsChanged)
                 || signal == QMetaMethod::fromSignal(&NetworkTools::pingingChanged))
            redrawPings();
    }
    m_message->setVisible(m_n.message().has_value());
    m_message->setText(m_n.message().value_or(QString()));
    m_dns->setText(m_n.dns().isEmpty() ? QStringLiteral("—") : m_n.dns().join(QStringLiteral(", ")));
    m_proxies->setText(m_n.proxies().isEmpty() ? L("未开启") : m_n.proxies().join(u'\n'));
    m_publicIP->setText(m_n.publicIP().value_or(QString()));

    m_pingButton->setText(m_n.pinging() ? L("测试中…") : L("测试延迟"));
    m_pingButton->setEnabled(!m_n.pinging());
    m_speedButton->setText(m_speed.running() ? L("测速中（约 20 秒）…") : L("网速测试"));
    m_speedButton->setEnabled(!m_speed.running());
    // A failed test shows its failure, not the figures of an earlier one, which would
    // read as this test's result.
    const auto& r = m_speed.result();
    const bool failed = m_speed.error().has_value();
    if (r && !failed)
        m_speedResult->setText(L("下载 {0}", fmtBits(r->download)) + QStringLiteral("  ")
                               + L("上传 {0}", fmtBits(r->upload)));
    else
        m_speedResult->clear();
    m_speedResult->setVisible(r && !failed);
    m_speedError->setText(m_speed.errorText());
    m_speedError->setVisible(failed);

    // Looked up at each redraw, because the backup appears with the first save; the message set
    // after that save leads here.
    m_restore->setVisible(FS::exists(NetworkTools::backupPath()));
}

void NetworkToolsView::redrawInterfaces()
{
    clear(m_interfaces);
    for (const NetworkTools::Interface& i : m_n.interfaces()) {
        // Title and addresses share one box, so clear() removes an interface by deleting a single
        // widget.
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        QLabel* title = plain(i.name + QStringLiteral(" (") + i.bsd + u')', Style::Text::body);
        title->setFont(Style::font(Style::Text::body, QFont::Medium));
        v->addWidget(title);
        for (const QString& a : i.addresses) {
            QLabel* address = plain(a, Style::Text::caption, true);
            address->setFont(Style::monospaced(Style::Text::caption));
            v->addWidget(address);
        }
        m_interfaces->addWidget(box);
    }
}

void NetworkToolsView::redrawWiFi()
{
    clear(m_wifi);
    const auto& w = m_n.wifi();
    // The model reports no link also when the radio is off or the signal strength reads 0.
    if (!w) {
        m_wifi->addWidget(plain(L("没有连接 Wi‑Fi（或正在使用有线网络）。"), Style::Text::body, false, true));
        return;
    }
    // A link can be there without its name, in which case the text says what the name needs.
    m_wifi->addWidget(
        labelled(L("网络"), plain(w->ssid.value_or(L("（显示名称需要定位权限）")), Style::Text::callout, true)));
    m_wifi->addWidget(
        labelled(L("信号"), plain(L("{0} dBm · {1}", w->rssi, signalGrade(w->rssi)), Style::Text::callout)));
    m_wifi->addWidget(
        labelled(L("噪声"), plain(QString::number(w->noise) + QStringLiteral(" dBm"), Style::Text::callout)));
    // A link without channel data keeps the model's defaults and reads "0 · —".
    m_wifi->addWidget(labelled(
        L("信道"), plain(QString::number(w->channel) + QStringLiteral(" · ") + w->band, Style::Text::callout)));
    m_wifi->addWidget(labelled(L("连接速率"), plain(QString::asprintf("%.0f Mbps", w->rate), Style::Text::callout)));
}

void NetworkToolsView::redrawPings()
{
    clear(m_pingRows);
    for (const NetworkTools::Ping& p : m_n.pings()) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        QLabel* label = plain(p.label, Style::Text::body);
        label->setWordWrap(false);
        // Each row has a layout of its own, so fixed widths are what lines the columns up from row
        // to row.
        label->setFixedWidth(120);
        QLabel* host = plain(p.host, Style::Text::caption, false, true);
        host->setWordWrap(false);
        host->setFont(Style::monospaced(Style::Text::caption));
        host->setFixedWidth(110);
        QLabel* result = plain(pingText(p.ms, m_n.pinging()), Style::Text::body);
        result->setObjectName(QStringLiteral("pingResult"));
        result->setWordWrap(false);
        result->setFont(Style::monospaced(Style::Text::body));
        Style::setTextColor(result, Style::tint(pingGood(p.ms) ? Style::Tint::green : Style::Tint::orange));
        h->addWidget(label);
        h->addWidget(host);
        h->addWidget(result, 1);
        m_pingRows->addWidget(row);
    }
}
