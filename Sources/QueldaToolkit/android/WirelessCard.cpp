#include "WirelessCard.h"

#include "AdbText.h"
#include "AndroidManager.h"
#include "AndroidView.h"
#include "Localization.h"
#include "OutsideText.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A pairing code as typed: the spaces around it are no part of it.
QString trimmedCode(const QString& text)
{
    return AdbText::trimBlanks(text);
}

QLineEdit* field(const QString& placeholder, int width, QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    edit->setFixedWidth(width);
    return edit;
}

QHBoxLayout* line(QWidget* parent, int spacing)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// One phone found on the network. The row stays while its phone is listed, so a
// code being typed keeps its field and its focus when the manager's state changes.
class WirelessCard::Row : public QWidget {
public:
    Row(WirelessCard& card, const WirelessPhone& phone, QWidget* parent)
        : QWidget(parent)
        , m_card(card)
        , m_phone(phone)
    {
        setObjectName(QStringLiteral("wirelessRow"));
        auto* row = line(this, 10);
        auto* icon = new QLabel(this);
        icon->setFixedWidth(20);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Symbols::pixmap(QStringLiteral("wifi"), 16, Style::accent(palette()), devicePixelRatioF()));
        row->addWidget(icon);

        auto* texts = new QWidget(this);
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        m_name = Style::label(QString(), Style::Text::callout, texts, false, QFont::Medium);
        m_name->setObjectName(QStringLiteral("phoneName"));
        column->addWidget(m_name);
        m_address = Style::label(QString(), Style::Text::caption, texts, true);
        m_address->setObjectName(QStringLiteral("phoneAddress"));
        m_address->setFont(Style::monospaced(Style::Text::caption));
        column->addWidget(m_address);
        row->addWidget(texts);
        row->addStretch(1);

        m_connected = new SymbolLabel(this);
        m_connected->setObjectName(QStringLiteral("connectedLabel"));
        m_connected->set(QStringLiteral("checkmark.circle.fill"), L("已无线连接"), Style::tint(Style::Tint::green));
        // At its own height, so the symbol stays beside its text.
        row->addWidget(m_connected, 0, Qt::AlignVCenter);
        m_code = field(L("6 位配对码"), 110, this, "rowCode");
        connect(m_code, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_card.m_page.codes.insert(m_phone.instance, text);
            refreshPairButton();
        });
        // Submitting is not held back by a running command: pairing itself starts one.
        connect(m_code, &QLineEdit::returnPressed, this, [this] { m_card.pairDiscovered(m_phone); });
        row->addWidget(m_code);
        m_pair = new QPushButton(L("配对并连接"), this);
        m_pair->setObjectName(QStringLiteral("pairButton"));
        m_pair->setDefault(true);
        connect(m_pair, &QPushButton::clicked, this, [this] { m_card.pairDiscovered(m_phone); });
        row->addWidget(m_pair);
        m_connect = new QPushButton(L("连接"), this);
        m_connect->setObjectName(QStringLiteral("connectButton"));
        connect(m_connect, &QPushButton::clicked, this, [this] {
            if (m_phone.connect)
                m_card.m_manager.connectTo(*m_phone.connect);
        });
        row->addWidget(m_connect);
        present(phone);
    }

    const WirelessPhone& phone() const { return m_phone; }

    void present(const WirelessPhone& phone)
    {
        m_phone = phone;
        const AndroidManager& manager = m_card.m_manager;
        m_name->setText(OutsideText::oneLine(manager.name(phone)));
        m_address->setText(OutsideText::oneLine(phone.connect.value_or(phone.pairing.value_or(QString()))));

        const bool connected = manager.isConnected(phone);
        const bool pairable = !connected && phone.pairing;
        m_connected->setVisible(connected);
        m_code->setVisible(pairable);
        m_pair->setVisible(pairable);
        m_connect->setVisible(!connected && !pairable && phone.connect);
        m_connect->setEnabled(!manager.busy());
        const QString code = m_card.m_page.codes.value(phone.instance);
        if (m_code->text() != code)
            m_code->setText(code);
        refreshPairButton();
    }

private:
    void refreshPairButton()
    {
        m_pair->setEnabled(trimmedCode(m_code->text()).size() >= 6 && !m_card.m_manager.busy());
    }

    WirelessCard& m_card;
    WirelessPhone m_phone;
    QLabel* m_name;
    QLabel* m_address;
    SymbolLabel* m_connected;
    QLineEdit* m_code;
    QPushButton* m_pair;
    QPushButton* m_connect;
};

WirelessCard::WirelessCard(AndroidManager& manager, AndroidView& page, QWidget* parent)
    : Card(L("无线连接（Android 11 及以上）"), nullptr, parent)
    , m_manager(manager)
    , m_page(page)
{
    auto* trailing = new QWidget(this);
    auto* searchLine = line(trailing, 6);
    m_searchIndicator = busyIndicator(trailing);
    searchLine->addWidget(m_searchIndicator, 0, Qt::AlignVCenter);
    m_search = new QPushButton(trailing);
    m_search->setObjectName(QStringLiteral("searchButton"));
    connect(m_search, &QPushButton::clicked, this, [this] { m_manager.searchWireless(); });
    searchLine->addWidget(m_search);
    setTrailing(trailing);

    m_list = new QWidget(this);
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(10);
    list->addLayout(m_rows);
    m_more = Style::label(QString(), Style::Text::caption, m_list, true);
    m_more->setObjectName(QStringLiteral("moreFound"));
    list->addWidget(m_more);
    auto* firstTime = Style::label(
        L("第一次连接：在手机的“无线调试”里点“使用配对码配对设备”，再点“搜索手机”，把 6 位配对码填进去。配对过一次以后，直接点“连接”。"),
        Style::Text::caption, m_list, true);
    firstTime->setObjectName(QStringLiteral("firstTimeHint"));
    firstTime->setWordWrap(true);
    list->addWidget(firstTime);
    addContent(m_list);

    m_tooOld = new QWidget(this);
    m_tooOld->setObjectName(QStringLiteral("tooOld"));
    auto* tooOld = new QVBoxLayout(m_tooOld);
    tooOld->setContentsMargins(0, 0, 0, 0);
    tooOld->setSpacing(8);
    auto* tooOldText = new SymbolLabel(m_tooOld);
    tooOldText->set(
        QStringLiteral("exclamationmark.triangle"),
        L("这台电脑上的 ADB 工具太旧，不支持无线调试（需要 Platform Tools 30 或更新的版本；Debian 自带的是 29）。下载新版 ADB 工具后就能无线连接。"),
        Style::tint(Style::Tint::orange));
    tooOld->addWidget(tooOldText);
    m_downloadNewer = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle")), QString(), m_tooOld);
    m_downloadNewer->setObjectName(QStringLiteral("downloadNewer"));
    connect(m_downloadNewer, &QPushButton::clicked, this, [this] { m_manager.downloadADB(); });
    tooOld->addWidget(m_downloadNewer, 0, Qt::AlignLeft);
    addContent(m_tooOld);

    m_emptyHint = Style::label(QString(), Style::Text::callout, this, true);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setWordWrap(true);
    addContent(m_emptyHint);

    m_manualToggle = new QToolButton(this);
    m_manualToggle->setObjectName(QStringLiteral("manualToggle"));
    m_manualToggle->setText(L("搜不到？手动填写地址"));
    m_manualToggle->setFont(Style::font(Style::Text::callout));
    m_manualToggle->setAutoRaise(true);
    m_manualToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_manualToggle->setArrowType(Qt::RightArrow);
    addContent(m_manualToggle);
    m_manual = buildManualForm();
    m_manual->setVisible(false);
    addContent(m_manual);
    // A disclosure, not a switch: only its arrow tells whether it is open.
    connect(m_manualToggle, &QToolButton::clicked, this, [this] {
        const bool open = m_manual->isHidden();
        m_manualToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_manual->setVisible(open);
    });

    m_message = Style::label(QString(), Style::Text::caption, this);
    m_message->setObjectName(QStringLiteral("wirelessMessage"));
    m_message->setWordWrap(true);
    addContent(m_message);

    for (auto signal :
         {&AndroidManager::wirelessPhonesChanged, &AndroidManager::searchingChanged, &AndroidManager::searchedChanged,
          &AndroidManager::devicesChanged, &AndroidManager::busyChanged, &AndroidManager::messageChanged,
          &AndroidManager::wirelessTooOldChanged, &AndroidManager::downloadingChanged})
        connect(&manager, signal, this, &WirelessCard::refresh);
    refresh();
}

QWidget* WirelessCard::buildManualForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("manualForm"));
    form->setFont(Style::font(Style::Text::callout));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    auto* advice = Style::label(
        L("填手机“无线调试”页面里的地址。不要填 172.x、198.18.x 这类 VPN 地址，可以在手机的 WLAN 详情里看真实 IP。配对端口和连接端口不一样。"),
        Style::Text::caption, form, true);
    advice->setWordWrap(true);
    column->addWidget(advice);

    auto* pairRow = new QWidget(form);
    auto* pairLine = line(pairRow, 8);
    QLineEdit* pairAddress = field(L("配对地址，如 192.168.1.5:37000"), 240, pairRow, "pairAddress");
    QLineEdit* pairCode = field(L("6 位配对码"), 110, pairRow, "pairCode");
    m_pair = new QPushButton(L("配对"), pairRow);
    m_pair->setObjectName(QStringLiteral("manualPair"));
    pairLine->addWidget(pairAddress);
    pairLine->addWidget(pairCode);
    pairLine->addWidget(m_pair);
    pairLine->addStretch(1);
    column->addWidget(pairRow);

    auto* connectRow = new QWidget(form);
    auto* connectLine = line(connectRow, 8);
    QLineEdit* connectAddress = field(L("连接地址（无线调试页面上方的 IP 和端口）"), 360, connectRow, "connectAddress");
    m_connect = new QPushButton(L("连接"), connectRow);
    m_connect->setObjectName(QStringLiteral("manualConnect"));
    connectLine->addWidget(connectAddress);
    connectLine->addWidget(m_connect);
    connectLine->addStretch(1);
    column->addWidget(connectRow);

    // The typed texts are the page's, and stay in the fields after a button is used.
    pairAddress->setText(m_page.pairAddress);
    pairCode->setText(m_page.pairCode);
    connectAddress->setText(m_page.connectAddress);
    const auto enable = [this] {
        m_pair->setEnabled(!m_page.pairAddress.isEmpty() && !m_page.pairCode.isEmpty());
        m_connect->setEnabled(!m_page.connectAddress.isEmpty());
    };
    connect(pairAddress, &QLineEdit::textChanged, this, [this, enable](const QString& t) {
        m_page.pairAddress = t;
        enable();
    });
    connect(pairCode, &QLineEdit::textChanged, this, [this, enable](const QString& t) {
        m_page.pairCode = t;
        enable();
    });
    connect(connectAddress, &QLineEdit::textChanged, this, [this, enable](const QString& t) {
        m_page.connectAddress = t;
        enable();
    });
    connect(m_pair, &QPushButton::clicked, this,
            [this] { m_manager.pair(AdbText::trimBlanks(m_page.pairAddress), trimmedCode(m_page.pairCode)); });
    connect(m_connect, &QPushButton::clicked, this,
            [this] { m_manager.connectTo(AdbText::trimBlanks(m_page.connectAddress)); });
    enable();
    return form;
}

void WirelessCard::refresh()
{
    const bool searching = m_manager.searching();
    m_searchIndicator->setVisible(searching);
    m_search->setText(searching ? L("正在搜索…") : L("搜索手机"));
    m_search->setIcon(searching ? QIcon() : Symbols::icon(QStringLiteral("wifi")));
    m_search->setEnabled(!searching);

    const bool tooOld = m_manager.wirelessTooOld();
    m_tooOld->setVisible(tooOld);
    const bool downloading = m_manager.downloading();
    m_downloadNewer->setText(downloading ? L("正在下载…") : L("下载新版 ADB 工具"));
    m_downloadNewer->setEnabled(!downloading);

    const bool found = !m_manager.wirelessPhones().isEmpty();
    m_list->setVisible(found);
    m_emptyHint->setVisible(!found && !tooOld);
    const qsizetype hidden = m_manager.wirelessPhones().size() - maxRows;
    m_more->setVisible(hidden > 0);
    if (hidden > 0)
        m_more->setText(L("另外还搜到 {0} 台，没有列出。", Count(hidden)));
    m_emptyHint->setText(
        m_manager.searched()
            ? L("没有搜到。确认手机和 Mac 连的是同一个 Wi‑Fi，手机上已打开“开发者选项 › 无线调试”，然后再搜一次。")
            : L("手机和 Mac 连同一个 Wi‑Fi，在手机上打开“开发者选项 › 无线调试”，然后点右上角“搜索手机”。"));
    refreshRows();

    const auto& message = m_manager.message();
    m_message->setVisible(m_manager.devices().isEmpty() && message);
    if (message) {
        m_message->setText(message->text);
        Style::setTextColor(m_message, Style::tint(message->ok ? Style::Tint::green : Style::Tint::orange));
    }
}

void WirelessCard::refreshRows()
{
    // A network that announces thousands of phones is not one to list them all for.
    const QList<WirelessPhone> phones = m_manager.wirelessPhones().mid(0, maxRows);
    bool same = m_rowWidgets.size() == size_t(phones.size());
    for (size_t i = 0; same && i < m_rowWidgets.size(); ++i)
        same = m_rowWidgets[i]->phone().instance == phones[qsizetype(i)].instance;
    if (!same) {
        // Taken out at once, deleted later: the press that led here may be one of their own.
        for (Row* row : m_rowWidgets) {
            row->setParent(nullptr);
            row->deleteLater();
        }
        m_rowWidgets.clear();
        for (const WirelessPhone& phone : phones) {
            auto* row = new Row(*this, phone, m_list);
            m_rows->addWidget(row);
            m_rowWidgets.push_back(row);
        }
        return;
    }
    for (size_t i = 0; i < m_rowWidgets.size(); ++i)
        m_rowWidgets[i]->present(phones[qsizetype(i)]);
}

void WirelessCard::pairDiscovered(const WirelessPhone& phone)
{
    const QString code = trimmedCode(m_page.codes.value(phone.instance));
    if (code.size() < 6)
        return;
    m_manager.pairAndConnect(phone, code);
    m_page.codes.remove(phone.instance);
    for (Row* row : m_rowWidgets) {
        if (row->phone().instance == phone.instance)
            row->present(row->phone());
    }
}
