/*
 * Builds the page once, with its cards, buttons and empty row layouts, and afterwards only refills
 * it from the model. Control runs in a circle: a button asks the model to load or clean, the model
 * signals a change, and the matching redraw reads the model's getters again. Redraws delete the
 * old rows and make new ones, so no pointer to a row is kept. The clean-up is the one action that
 * asks first, in a dialog that does not block.
 */
#include "SecurityView.h"

#include "Card.h"
#include "Divider.h"
#include "FS.h"
#include "FileActions.h"
#include "FlowRow.h"
#include "Localization.h"
#include "PageHeader.h"
#include "Permissions.h"
#include "ScrollPage.h"
#include "SecurityCenter.h"
#include "SettingsLink.h"
#include "SettingsPanes.h"
#include "Spinner.h"
#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Titles, details and names come from the model, clients from the databases:
// they are shown as text, never as markup.
QLabel* wrappedPlain(const QString& text, Style::Text style, bool secondary = false,
                     std::optional<QFont::Weight> weight = std::nullopt)
{
    // The label starts empty and gets its text last: by default a QLabel guesses the format, and a
    // name such as "<b>x</b>" would be drawn as markup.
    QLabel* l = Style::label(QString(), style, nullptr, secondary, weight);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setText(text);
    return l;
}

// Returns the label it was given, so that the call can be nested where the label is made.
QLabel* tinted(QLabel* label, Style::Tint tint)
{
    Style::setTextColor(label, Style::tint(tint));
    return label;
}

QLabel* symbol(const QString& name, Style::Tint tint)
{
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("symbol"));
    // The pixmap does not tell which symbol it shows; the property keeps the name readable from
    // outside.
    l->setProperty("symbol", name);
    l->setPixmap(Symbols::pixmap(name, 18, Style::tint(tint), l->devicePixelRatioF()));
    // One fixed box for every symbol lets the texts of all rows start at the same distance from
    // the edge.
    l->setFixedSize(20, 20);
    return l;
}

// A flat button in the link colour that opens a settings page; without a page on
// this desktop it is disabled and drawn as disabled text, not as a link.
QPushButton* settingsLinkButton(const QString& text, const QString& url, QString* why)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    *why = SettingsLink::bind(button, url);
    // Binding comes first because it settles whether the button is enabled; the link colour and
    // the hand cursor depend on that.
    if (button->isEnabled()) {
        button->setCursor(Qt::PointingHandCursor);
        Style::setTextColor(button, Style::accent(button->palette()));
    }
    return button;
}

// Why a button beside it does nothing on this desktop, in the secondary caption style.
QLabel* whyCaption(const QString& why)
{
    QLabel* l = wrappedPlain(why, Style::Text::caption, true);
    l->setObjectName(QStringLiteral("settingsUnavailable"));
    return l;
}

// A top-aligned row: the symbol, the title above the detail, and an optional button
// with, where this desktop lacks what it opens, the reason under the detail.
QWidget* findingRow(QLabel* icon, QWidget* heading, const QString& detail, QPushButton* action,
                    const QString& actionWhy = {})
{
    // `action` may be null, and the row then has no button. Everything passed in ends up owned by
    // the row through its layouts.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(heading);
    texts->addWidget(wrappedPlain(detail, Style::Text::caption, true));
    if (!actionWhy.isEmpty())
        texts->addWidget(whyCaption(actionWhy));
    // The labels joined `texts` while it had no parent widget; adding it to the row's layout is
    // what makes them children of the row.
    h->addLayout(texts, 1);
    if (action)
        h->addWidget(action, 0, Qt::AlignTop);
    return row;
}

// Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
// here. A nested layout has no widget of its own and its labels would stay behind, so rows are
// added as single widgets. The deletion is immediate: a row's own button must not lead straight to
// a redraw of its list.
void clearRows(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Rows get a widget of their own inside the card, so that clearing them leaves the card's heading
// and its other content alone.
QVBoxLayout* bodyOf(Card* card)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    card->addContent(body);
    return layout;
}

} // namespace

// The model is held by reference and must outlive the page. The widgets whose text or visibility
// depends on it are created blank here and filled by the four redraws at the end.
SecurityView::SecurityView(SecurityCenter& center, QWidget* parent)
    : QWidget(parent)
    , m_c(center)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    QVBoxLayout* column = page.layout;

    auto* header = new QHBoxLayout;
    header->addWidget(
        new PageHeader(L("隐私与安全"),
                       L("看看哪些应用拿到了敏感权限、电脑上有没有远程控制软件，以及系统安全设置是否到位。")),
        1);
    auto* reload = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), L("重新检查"));
    connect(reload, &QPushButton::clicked, this, [this] { m_c.load(); });
    header->addWidget(reload, 0, Qt::AlignTop);
    column->addLayout(header);

    m_progress = new Spinner(16);
    column->addWidget(m_progress, 0, Qt::AlignLeft);

    // Handed to the card as the widget beside its title; redrawChecks() fills in the count and its
    // colour.
    m_passed = Style::label(QString(), Style::Text::callout);
    m_passed->setObjectName(QStringLiteral("passed"));
    m_checksCard = new Card(L("安全体检"), m_passed);
    m_checkRows = bodyOf(m_checksCard);
    column->addWidget(m_checksCard);

    auto* sharing = new QPushButton(L("共享设置"));
    sharing->setObjectName(QStringLiteral("sharingSettings"));
    // Bound before the card is built, because the reason, when there is one, goes in above the
    // rows.
    const QString sharingWhy = SettingsLink::bind(sharing, QString::fromLatin1(sharingSettingsURL));
    auto* remote = new Card(L("远程控制软件"), sharing);
    if (!sharingWhy.isEmpty())
        remote->addContent(whyCaption(sharingWhy));
    m_remoteRows = bodyOf(remote);
    column->addWidget(remote);

    m_clean = new QPushButton;
    m_clean->setObjectName(QStringLiteral("cleanOrphans"));
    connect(m_clean, &QPushButton::clicked, this, &SecurityView::askClean);
    auto* grants = new Card(L("应用权限"), m_clean);
    m_cleanMessage = tinted(wrappedPlain(QString(), Style::Text::callout), Style::Tint::green);
    m_cleanMessage->setObjectName(QStringLiteral("cleanMessage"));
    grants->addContent(m_cleanMessage);
    m_error = tinted(wrappedPlain(QString(), Style::Text::body), Style::Tint::orange);
    m_error->setObjectName(QStringLiteral("grantsError"));
    grants->addContent(m_error);
    m_grantAccess = new QPushButton(L("去开启"));
    connect(m_grantAccess, &QPushButton::clicked, this, [] { Permissions::open(QStringLiteral("Privacy_AllFiles")); });
    // The stretch after the button keeps it at its natural width instead of filling the card.
    auto* accessRow = new QHBoxLayout;
    accessRow->addWidget(m_grantAccess);
    accessRow->addStretch(1);
    grants->contentLayout()->addLayout(accessRow);
    auto* groups = new QWidget;
    m_groups = new QVBoxLayout(groups);
    m_groups->setContentsMargins(0, 0, 0, 0);
    m_groups->setSpacing(0);
    grants->addContent(groups);
    grants->addContent(
        wrappedPlain(L("权限只能在系统设置里撤销；本应用只负责列出来，方便你检查。"), Style::Text::caption, true));
    m_missingNote = tinted(
        wrappedPlain(
            L("标着“程序已不存在”的是按文件路径记录的命令行程序，系统不支持自动清除，请点对应分类的“管理”，在列表里把它关掉。鼠标悬停可以看到完整路径。"),
            Style::Text::caption),
        Style::Tint::orange);
    m_missingNote->setObjectName(QStringLiteral("missingNote"));
    grants->addContent(m_missingNote);
    column->addWidget(grants);
    column->addStretch(1);

    // Connected before the first load is started below, so that the spinner hears that load begin.
    connect(&m_c, &SecurityCenter::loadingChanged, this, &SecurityView::redrawLoading);
    connect(&m_c, &SecurityCenter::checksChanged, this, &SecurityView::redrawChecks);
    connect(&m_c, &SecurityCenter::remoteChanged, this, &SecurityView::redrawRemote);
    // These three share one redraw: the clean-up button, its message, the error and the groups are
    // all set in redrawGrants().
    for (auto signal :
         {&SecurityCenter::grantsChanged, &SecurityCenter::cleanMessageChanged, &SecurityCenter::cleaningChanged})
        connect(&m_c, signal, this, &SecurityView::redrawGrants);
    // Signals tell only of later changes, so what the model already holds is drawn once by hand.
    // This also hides the message, error and access button that have nothing to show.
    redrawLoading();
    redrawChecks();
    redrawRemote();
    redrawGrants();

    // The first visit loads; a visit after a load shows what it found.
    if (m_c.checks().isEmpty() && !m_c.loading())
        m_c.load();
}

void SecurityView::redrawLoading()
{
    m_progress->setVisible(m_c.loading());
}

void SecurityView::redrawChecks()
{
    clearRows(m_checkRows);
    const QList<SecurityCheck>& checks = m_c.checks();
    // With 5 of 7 checks passed the heading reads 5/7 in orange; it turns green when both numbers
    // are equal, as at 7/7.
    const auto passed = std::count_if(checks.cbegin(), checks.cend(), [](const SecurityCheck& c) { return c.ok; });
    m_passed->setText(L("{0}/{1} 项通过", passed, checks.size()));
    Style::setTextColor(m_passed, Style::tint(passed == checks.size() ? Style::Tint::green : Style::Tint::orange));
    for (const SecurityCheck& check : checks) {
        QPushButton* fix = nullptr;
        QString fixWhy;
        // A passed check gets no button, nor does one without an address. The scheme is tested as
        // well because QUrl also accepts a relative text as valid.
        if (!check.ok && check.fixURL && QUrl(*check.fixURL).isValid() && !QUrl(*check.fixURL).scheme().isEmpty()) {
            fix = new QPushButton(L("去设置"));
            fix->setObjectName(QStringLiteral("fixButton"));
            // Stays empty when the button can be used; otherwise findingRow() puts the reason
            // under the detail.
            fixWhy = SettingsLink::bind(fix, *check.fixURL);
        }
        QLabel* icon = check.ok ? symbol(QStringLiteral("checkmark.shield.fill"), Style::Tint::green)
                                : symbol(QStringLiteral("exclamationmark.shield.fill"), Style::Tint::orange);
        QWidget* row = findingRow(icon, wrappedPlain(check.title, Style::Text::body, false, QFont::Medium),
                                  check.detail, fix, fixWhy);
        row->setObjectName(QStringLiteral("check"));
        m_checkRows->addWidget(row);
    }
}

void SecurityView::redrawRemote()
{
    clearRows(m_remoteRows);
    // An empty list gets one green line in place of rows, and the function ends there.
    if (m_c.remote().isEmpty()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("noRemote"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(symbol(QStringLiteral("checkmark.circle"), Style::Tint::green), 0, Qt::AlignTop);
        h->addWidget(
            tinted(wrappedPlain(L("没有发现远程控制软件，系统的屏幕共享和远程登录也都是关闭的。"), Style::Text::body),
                   Style::Tint::green),
            1);
        m_remoteRows->addWidget(row);
        return;
    }
    for (const RemoteTool& tool : m_c.remote()) {
        auto* heading = new QWidget;
        auto* h = new QHBoxLayout(heading);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(wrappedPlain(tool.name, Style::Text::body, false, QFont::Medium));
        if (tool.running) {
            QLabel* running = tinted(Style::label(L("运行中"), Style::Text::caption2), Style::Tint::orange);
            running->setObjectName(QStringLiteral("running"));
            h->addWidget(running, 0, Qt::AlignVCenter);
        }
        // The stretch keeps the running mark next to the name instead of at the far edge.
        h->addStretch(1);
        QPushButton* reveal = nullptr;
        if (tool.location) {
            reveal = new QPushButton(L("在访达中显示"));
            // The path is copied into the slot: `tool` refers into the model's list, which a later
            // load replaces while the button may still be there.
            connect(reveal, &QPushButton::clicked, this, [path = *tool.location] { FileActions::reveal(path); });
        }
        QWidget* row =
            findingRow(symbol(QStringLiteral("display.2"), Style::Tint::orange), heading, tool.detail, reveal);
        row->setObjectName(QStringLiteral("remoteTool"));
        m_remoteRows->addWidget(row);
    }
}

void SecurityView::redrawGrants()
{
    // Counts applications, not records: one client with leftover records for three services adds
    // 1.
    const qsizetype orphans = m_c.orphanClients().size();
    m_clean->setText(L("清理残留记录（{0} 个应用）", Count(orphans)));
    m_clean->setVisible(orphans > 0);
    // Pressing again during a clean-up is ruled out here; cleaningChanged brings this redraw at
    // its start and at its end.
    m_clean->setEnabled(!m_c.cleaning());

    m_cleanMessage->setText(m_c.cleanMessage().value_or(QString()));
    m_cleanMessage->setVisible(m_c.cleanMessage().has_value());
    m_error->setText(m_c.grantsError().value_or(QString()));
    m_error->setVisible(m_c.grantsError().has_value());
    // The button that leads to the permission pane appears only together with the error.
    m_grantAccess->setVisible(m_c.grantsError().has_value());

    clearRows(m_groups);
    for (const PrivacyService& service : SecurityCenter::services()) {
        // Groups follow the order of services(), and within a group the model's order is kept.
        // Refused records are left out, so a service with nothing but refusals has no group.
        QList<PrivacyGrant> apps;
        for (const PrivacyGrant& g : m_c.grants())
            if (g.service == service.service && g.allowed)
                apps.append(g);
        if (apps.isEmpty())
            continue;
        auto* group = new QWidget;
        group->setObjectName(QStringLiteral("serviceGroup"));
        // The service identifier tells the groups apart, as they all share one object name.
        group->setProperty("service", service.service);
        auto* v = new QVBoxLayout(group);
        v->setContentsMargins(0, 4, 0, 4);
        v->setSpacing(6);
        auto* heading = new QHBoxLayout;
        // A label is short: on one line, the count beside it.
        QLabel* label = wrappedPlain(service.label, Style::Text::body, false, QFont::Medium);
        label->setWordWrap(false);
        heading->addWidget(label);
        heading->addWidget(Style::label(L("{0} 个应用", Count(apps.size())), Style::Text::caption, nullptr, true));
        heading->addStretch(1);
        QString manageWhy;
        // The reason cannot sit in the heading's single line, so it is collected here and added
        // below it.
        QPushButton* manage = settingsLinkButton(L("管理"), SettingsPanes::securityPaneURL(service.anchor), &manageWhy);
        manage->setObjectName(QStringLiteral("manageButton"));
        heading->addWidget(manage);
        v->addLayout(heading);
        if (!manageWhy.isEmpty())
            v->addWidget(whyCaption(manageWhy));
        v->addWidget(new FlowRow(apps));
        m_groups->addWidget(group);
        m_groups->addWidget(new Divider);
    }

    const auto& grants = m_c.grants();
    // A client beginning with a slash is a program's path, and the disk is asked about it at each
    // redraw. A bundle identifier is passed over, so an uninstalled application alone does not
    // bring up the note.
    m_missingNote->setVisible(std::any_of(grants.cbegin(), grants.cend(), [](const PrivacyGrant& g) {
        return g.client.startsWith(u'/') && !FS::exists(g.client);
    }));
}

// Asks before clearing anything. The dialog is opened without waiting for its answer, so the rest
// happens in the slot connected to its end.
void SecurityView::askClean()
{
    // The page stays alive behind the open dialog; without this test a second call would put
    // another dialog on top.
    if (m_confirmClean)
        return;
    // Used for the wording only: the number is fixed when the dialog opens and is not passed on to
    // the clean-up.
    const qsizetype count = m_c.orphanClients().size();
    m_confirmClean = true;
    auto* box = new QMessageBox(QMessageBox::Question, L("清理残留的权限记录？"), L("清理残留的权限记录？"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("cleanDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(L(
        "这 {0} 个应用已经卸载，它们的权限记录没有用了。清理后如果再装回来，系统会重新询问权限。其中屏幕录制、辅助功能等系统级记录需要输入管理员密码。",
        Count(count)));
    Style::widen(box);
    QPushButton* clean = box->addButton(L("清理"), QMessageBox::AcceptRole);
    // Cancel is the default, so pressing Return by habit clears nothing.
    box->setDefaultButton(box->addButton(L("取消"), QMessageBox::RejectRole));
    // `finished` comes however the dialog ends, the Escape key included, so the flag is lowered on
    // each path and the page can ask again. Only the clean button starts the clean-up.
    connect(box, &QMessageBox::finished, this, [this, box, clean] {
        m_confirmClean = false;
        if (box->clickedButton() == clean)
            m_c.cleanOrphans();
    });
    // Returns at once and leaves the dialog modal to its window, which is why the slot is
    // connected beforehand.
    box->open();
}
