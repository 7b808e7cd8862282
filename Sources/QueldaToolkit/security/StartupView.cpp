/*
 * Builds the page of programs that start by themselves and keeps it in step with a StartupManager.
 * The view holds no copy of the lists: the model's change signals carry no data, and the slot
 * behind them throws the old rows away and builds new ones from what the model returns at that
 * moment. Clicks travel the other way, as calls to the model, whose signals then bring the result
 * back to the page. Deleting a launch item takes a detour through an alert, and the model is
 * called only once that is confirmed. The page is used on the main thread, like all widgets, and
 * the model must outlive it because it is held by reference.
 */
#include "StartupView.h"

#include "BundleIcon.h"
#include "Card.h"
#include "FileActions.h"
#include "FileIcon.h"
#include "Localization.h"
#include "MiddleElidedLabel.h"
#include "OutsideText.h"
#include "PageHeader.h"
#include "ScrollPage.h"
#include "SettingsLink.h"
#include "Spinner.h"
#include "StartupManager.h"
#include "Style.h"
#include "Symbols.h"
#include "TintedBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed data of one launch item card. The two strings are passed through L() when the card is
// built, so the table itself holds no translated text; the scope decides which items the card
// lists.
struct SectionText {
    const char* title;
    const char* subtitle;
    LaunchItem::Scope scope;
};

// The position in this table is also the index into m_sections, m_sectionRows, m_counts and
// m_busy. Reordering the entries reorders the cards; adding one means enlarging those arrays and
// the loops that run to 3.
const SectionText sectionTexts[3] = {
    {"你的启动项", "~/Library/LaunchAgents 和 systemd 用户服务，只在你登录时运行", LaunchItem::Scope::user},
    {"全局启动项", "/Library/LaunchAgents，所有用户登录时都会运行；删除需要管理员密码", LaunchItem::Scope::global},
    {"系统后台服务", "/Library/LaunchDaemons 和 systemd 系统服务，开机即以管理员身份运行；停用、删除需要管理员密码",
     LaunchItem::Scope::system},
};

// Labels, paths, signers and names come from files other software wrote: shown as
// plain text, never as markup.
QLabel* plainLabel(const QString& text, Style::Text style, bool secondary = false,
                   std::optional<QFont::Weight> weight = std::nullopt)
{
    QLabel* l = Style::label(text, style, nullptr, secondary, weight);
    // A QLabel left on its automatic format guesses from the content whether it is rich text, so a
    // name containing tags would be rendered as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* wrapped(const QString& text, Style::Text style, bool secondary = false)
{
    QLabel* l = plainLabel(text, style, secondary);
    l->setWordWrap(true);
    return l;
}

// The fixed size keeps the text beside the icons aligned from row to row, even when an icon can
// only supply a smaller picture than asked for.
QLabel* iconLabel(const QIcon& icon, int side)
{
    auto* l = new QLabel;
    l->setFixedSize(side, side);
    l->setPixmap(icon.pixmap(side, side));
    return l;
}

// The workspace's picture of an application bundle (its own icon, else the generic
// one) or of a file.
QIcon pathIcon(const QString& path)
{
    // Only the last suffix counts, and its case matters: "/Applications/Foo.app" takes the bundle
    // branch, while "/usr/bin/foo" has no suffix and gets a file icon.
    if (QFileInfo(path).suffix() != u"app")
        return FileIcon::of(path);
    // 48 pixels are enough for the largest icon shown here, 24 units wide, on a screen with a
    // pixel ratio of 2.
    const QImage image = BundleIcon::image(path, 48);
    return image.isNull() ? Symbols::appIcon(QString()) : QIcon(QPixmap::fromImage(image));
}

QWidget* badge(const QString& text, const QColor& color)
{
    auto* box = new TintedBox(color, 0.15, 6);
    box->setCapsule(true);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(5, 1, 5, 1);
    QLabel* l = plainLabel(text, Style::Text::caption2);
    Style::setTextColor(l, color);
    h->addWidget(l);
    // Without the fixed policy the layout could stretch the capsule beyond its text when the row
    // has room to spare.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QLabel* warningLabel(const QString& text)
{
    QLabel* l = wrapped(text, Style::Text::caption);
    Style::setTextColor(l, Style::tint(Style::Tint::orange));
    return l;
}

QWidget* warningRow(const QString& text)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), 12, Style::tint(Style::Tint::orange),
                                    icon->devicePixelRatioF()));
    // Aligned to the top so the triangle stays beside the first line when the warning wraps onto
    // several.
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(warningLabel(text), 1);
    return w;
}

// Empties a layout by taking its first entry until takeAt() returns null. The layout item and its
// widget are separate objects and both have to be deleted. Only direct widgets are destroyed: a
// nested layout would leave its widgets behind, so the row layouts here are given one widget per
// row.
void clearItems(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QPushButton* button(const QString& text)
{
    auto* b = new QPushButton(text);
    // Inside a dialog, Qt makes push buttons auto-default, and Enter could then press one the user
    // never chose.
    b->setAutoDefault(false);
    return b;
}

// Returns the button and writes the reason it cannot work to why, which must not be null. The text
// is empty when the button works.
QWidget* settingsButton(QString* why)
{
    QPushButton* b = button(L("在系统设置中管理"));
    b->setObjectName(QStringLiteral("settingsButton"));
    *why = SettingsLink::bind(b, QString::fromLatin1(StartupView::settingsURL));
    return b;
}

} // namespace

StartupView::StartupView(StartupManager& model, QWidget* parent)
    : QWidget(parent)
    , m(model)
{
    ScrollPage page = ScrollPage::install(this, 20, 14);
    // A permanent scroll bar keeps the width of the page constant, so wrapped texts do not reflow
    // when rows come or go.
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* header = new QHBoxLayout;
    header->addWidget(
        new PageHeader(
            L("启动项与后台"),
            L("开机或登录时自动运行的程序。“停用”只是不再自动运行，文件保留、随时可恢复；“删除”会把配置文件移到废纸篓。标黄的项目请重点检查。")),
        1);
    QPushButton* refresh = button(L("刷新"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise")));
    connect(refresh, &QPushButton::clicked, this, [this] { m.load(); });
    header->addWidget(refresh, 0, Qt::AlignTop);
    page.layout->addLayout(header);

    m_error = wrapped(QString(), Style::Text::callout);
    m_error->setObjectName(QStringLiteral("errorText"));
    Style::setTextColor(m_error, Style::tint(Style::Tint::red));
    page.layout->addWidget(m_error);

    auto* loginButtons = new QWidget;
    auto* lb = new QHBoxLayout(loginButtons);
    lb->setContentsMargins(0, 0, 0, 0);
    QPushButton* read = button(L("读取"));
    read->setObjectName(QStringLiteral("readLoginItems"));
    connect(read, &QPushButton::clicked, this, [this] { m.loadLoginItems(); });
    lb->addWidget(read);
    // Fills m_settingsWhy, which rebuildLoginItems() reads; it therefore has to run before the
    // first rebuild at the end of the constructor.
    lb->addWidget(settingsButton(&m_settingsWhy));
    m_loginCard = new Card(L("登录时打开的应用"), loginButtons);
    m_loginRows = m_loginCard->contentLayout();
    page.layout->addWidget(m_loginCard);

    for (int i = 0; i < 3; ++i) {
        m_counts[i] = plainLabel(QString(), Style::Text::callout, true);
        m_counts[i]->setObjectName(QStringLiteral("count"));
        m_sections[i] = new Card(L(sectionTexts[i].title), m_counts[i]);
        m_sections[i]->setObjectName(LaunchItem::rawValue(sectionTexts[i].scope) + QStringLiteral("Section"));
        m_sections[i]->addContent(wrapped(L(sectionTexts[i].subtitle), Style::Text::caption, true));
        m_busy[i] = new Spinner;
        m_sections[i]->addContent(m_busy[i]);
        // The rows get a layout of their own inside the card, so that clearing them leaves the
        // subtitle and the spinner in place.
        m_sectionRows[i] = new QVBoxLayout;
        m_sectionRows[i]->setSpacing(0);
        m_sections[i]->contentLayout()->addLayout(m_sectionRows[i]);
        page.layout->addWidget(m_sections[i]);
    }

    // Kernel modules have no settings page on any desktop: the button stays, so the
    // card looks as it does elsewhere, and says why it does nothing.
    QPushButton* modulesButton = button(L("在系统设置中管理"));
    modulesButton->setObjectName(QStringLiteral("extensionsButton"));
    modulesButton->setEnabled(false);
    modulesButton->setToolTip(L("内核模块没有设置页面，要用软件包管理器卸载提供它的软件包。"));
    auto* extensions = new Card(L("系统扩展"), modulesButton);
    extensions->setObjectName(QStringLiteral("extensionsSection"));
    extensions->addContent(wrapped(L("不随内核发行的第三方内核模块（树外或未签名，例如显卡、虚拟机的驱动）和 DKMS "
                                     "管理的模块。它们在系统设置里管理不了，要用软件包管理器卸载提供它的软件包。"),
                                   Style::Text::caption, true));
    m_extensionRows = new QVBoxLayout;
    m_extensionRows->setSpacing(0);
    extensions->contentLayout()->addLayout(m_extensionRows);
    page.layout->addWidget(extensions);
    // Takes up the spare height, so that a short page keeps its cards together at the top instead
    // of spreading them out.
    page.layout->addStretch(1);

    connect(&m, &StartupManager::errorChanged, this, &StartupView::updateError);
    connect(&m, &StartupManager::loginItemsChanged, this, &StartupView::rebuildLoginItems);
    connect(&m, &StartupManager::itemsChanged, this, &StartupView::rebuildSections);
    // Loading changes go to the same slot as item changes because the spinners are switched there
    // too.
    connect(&m, &StartupManager::loadingChanged, this, &StartupView::rebuildSections);
    connect(&m, &StartupManager::extensionsChanged, this, &StartupView::rebuildExtensions);
    // The signals report only later changes. These calls show what the model already holds, and
    // they need every label and layout created above.
    updateError();
    rebuildLoginItems();
    rebuildSections();
    rebuildExtensions();
}

void StartupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back to the page shows the last result; only the refresh button rescans.
    if (!m_shownOnce && m.items().isEmpty())
        m.load();
    // Set even when nothing was loaded. A first scan that finds no items is therefore not repeated
    // each time the page is shown again.
    m_shownOnce = true;
}

void StartupView::updateError()
{
    m_error->setText(m.error().value_or(QString()));
    // Hidden rather than just emptied, so that without an error the label takes no space between
    // the header and the first card.
    m_error->setVisible(m.error().has_value());
}

void StartupView::rebuildLoginItems()
{
    // This also removes the note about the settings button, which is why the note is added again
    // on every rebuild.
    clearItems(m_loginRows);
    // The card's settings button does nothing on this desktop: the card says why.
    if (!m_settingsWhy.isEmpty()) {
        QLabel* why = wrapped(m_settingsWhy, Style::Text::caption, true);
        why->setObjectName(QStringLiteral("settingsUnavailable"));
        m_loginRows->addWidget(why);
    }
    // An empty list looks the same before the first read and after a read that found nothing, so
    // the hint appears in both cases.
    if (m.loginItems().isEmpty()) {
        m_loginRows->addWidget(wrapped(
            L("点“读取”列出登录时打开的应用（系统会询问是否允许控制“系统事件”）。新式的后台项目只能在系统设置里管理。"),
            Style::Text::callout, true));
        return;
    }
    for (const LoginItemEntry& item : m.loginItems()) {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("loginItemRow"));
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(iconLabel(pathIcon(item.path), 20));
        h->addWidget(plainLabel(OutsideText::oneLine(item.name), Style::Text::body));
        auto* path = new MiddleElidedLabel;
        path->setFont(Style::font(Style::Text::caption));
        Style::setTextColor(path, Style::secondary(palette()));
        path->setFullText(item.path);
        // The path takes all the remaining width and is shortened in the middle when that is not
        // enough, which keeps the remove button at the right edge.
        h->addWidget(path, 1);
        QPushButton* remove = button(L("移除"));
        // The lambda keeps its own copy of the entry, since the reference points into the model's
        // list, which can change before the click. The whole entry is passed because a name alone
        // may fit several items.
        connect(remove, &QPushButton::clicked, this, [this, item] { m.removeLoginItem(item); });
        h->addWidget(remove);
        m_loginRows->addWidget(w);
    }
}

// Walks the whole item list once per card and keeps the model's order. With items A (user), B
// (system) and C (user), the first card lists A and C and counts 2, the second is empty and counts
// 0, the third lists B and counts 1.
void StartupView::rebuildSections()
{
    for (int i = 0; i < 3; ++i) {
        clearItems(m_sectionRows[i]);
        int count = 0;
        for (const LaunchItem& item : m.items()) {
            if (item.scope != sectionTexts[i].scope)
                continue;
            ++count;
            m_sectionRows[i]->addWidget(row(item));
        }
        m_counts[i]->setText(L("{0} 项", Count(count)));
        // There is a single loading state for the whole scan, so the three spinners appear and
        // vanish together.
        m_busy[i]->setVisible(m.loading());
    }
}

// Builds one launch item row: icon, text column, menu. Optional facts add a line only when
// present, so rows differ in height and the icon and menu are aligned to the top. The caller puts
// the returned widget into a layout, which gives it a parent.
QWidget* StartupView::row(const LaunchItem& item)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("launchItemRow"));
    w->setProperty("plist", item.plist);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    QLabel* icon = item.ownerApp ? iconLabel(pathIcon(*item.ownerApp), 24)
                                 : iconLabel(QIcon(Symbols::pixmap(QStringLiteral("gearshape"), 24,
                                                                   Style::secondary(palette()), devicePixelRatioF())),
                                             24);
    icon->setObjectName(item.ownerApp ? QStringLiteral("ownerIcon") : QStringLiteral("gearIcon"));
    h->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(plainLabel(OutsideText::oneLine(item.label), Style::Text::body, false, QFont::Medium));
    if (item.running)
        title->addWidget(badge(L("运行中"), Style::tint(Style::Tint::green)));
    if (item.disabled)
        title->addWidget(badge(L("已停用"), Style::secondary(palette())));
    // Pushes the label and its badges to the left; otherwise they would share out the width of the
    // row.
    title->addStretch(1);
    column->addLayout(title);
    // Only the last suffix is dropped from the bundle's name: "Foo.Bar.app" is shown as "Foo.Bar".
    if (item.ownerApp)
        column->addWidget(
            plainLabel(L("属于 {0}", QFileInfo(*item.ownerApp).completeBaseName()), Style::Text::caption));
    auto* program = new MiddleElidedLabel;
    program->setObjectName(QStringLiteral("programLine"));
    program->setFont(Style::monospaced(Style::Text::caption));
    Style::setTextColor(program, Style::secondary(palette()));
    // An item without a program still gets this line, with a dash in it.
    program->setFullText(item.program.value_or(QStringLiteral("—")));
    column->addWidget(program);
    if (item.signer)
        column->addWidget(plainLabel(L("签名：{0}", *item.signer), Style::Text::caption, true));
    for (const QString& warning : item.warnings)
        column->addWidget(warningRow(warning));
    h->addLayout(column, 1);

    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("itemMenu"));
    more->setIcon(QIcon(
        Symbols::pixmap(QStringLiteral("ellipsis.circle"), 18, Style::secondary(palette()), devicePixelRatioF())));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    // The symbol itself says "more"; the arrow of a menu button would be a second sign.
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    more->setFixedWidth(30);
    // setMenu() does not take ownership. With the button as its parent, the menu is deleted along
    // with the row.
    auto* menu = new QMenu(more);
    // Caption and action both come from the state at the time the row was built: for a disabled
    // item the entry reads "启用" and calls setDisabled() with false. The rebuild after a change
    // brings the opposite entry.
    menu->addAction(item.disabled ? L("启用") : L("停用"), this, [this, item] { m.setDisabled(item, !item.disabled); });
    menu->addAction(L("在访达中显示"), this, [path = item.plist] { FileActions::reveal(path); });
    menu->addSeparator();
    // Only opens the alert; the model is not touched until its confirm button is pressed.
    menu->addAction(L("删除…"), this, [this, item] { askToRemove(item); });
    more->setMenu(menu);
    h->addWidget(more, 0, Qt::AlignTop);
    return w;
}

// Returns as soon as the alert is on screen, since open() does not wait for an answer. The choice
// arrives later through buttonClicked.
void StartupView::askToRemove(const LaunchItem& item)
{
    if (m_alert)
        m_alert->close();
    m_pendingRemove = item;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("removeAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(L("删除这个启动项？"));
    // The plain text format set above governs the main text, not this one. Escaping the sentence
    // makes characters such as a less-than sign in a label show as themselves, and the normal
    // white space mode lets it wrap.
    box->setInformativeText(Qt::convertFromPlainText(
        L("“{0}”的配置文件会被移到废纸篓，它不再自动运行。如果它属于你还在用的应用，那个应用的部分功能（如自动更新、后台同步）可能失效。",
          OutsideText::oneLine(item.label)),
        Qt::WhiteSpaceNormal));
    QPushButton* go = box->addButton(L("移到废纸篓"), QMessageBox::DestructiveRole);
    go->setObjectName(QStringLiteral("confirmButton"));
    // The reject role makes this the button that Escape stands for.
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter presses the default button, so a hasty key press cancels instead of deleting.
    box->setDefaultButton(cancel);
    Style::widen(box);
    connect(box, &QMessageBox::buttonClicked, this, [this, go](QAbstractButton* pressed) {
        // The item is taken out of m_pendingRemove whichever button was pressed, and before
        // remove() runs. That call can show a modal password prompt, and during it the item should
        // no longer count as awaiting confirmation.
        const std::optional<LaunchItem> pending = std::exchange(m_pendingRemove, std::nullopt);
        if (pressed == go && pending)
            m.remove(*pending);
    });
    // However the alert goes away, nothing waits for confirmation any more.
    connect(box, &QObject::destroyed, this, [this] { m_pendingRemove.reset(); });
    m_alert = box;
    box->open();
}

void StartupView::rebuildExtensions()
{
    clearItems(m_extensionRows);
    if (m.extensions().isEmpty()) {
        m_extensionRows->addWidget(plainLabel(L("没有已启用的系统扩展"), Style::Text::body, true));
        return;
    }
    for (const SystemExtensionInfo& extension : m.extensions())
        m_extensionRows->addWidget(extensionRow(extension));
}

// Builds the row of a system extension or a kernel module. The two share the icon, name,
// identifier and state; the lines between depend on the kind.
QWidget* StartupView::extensionRow(const SystemExtensionInfo& extension)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("extensionRow"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    const QColor orange = Style::tint(Style::Tint::orange);
    // The choice depends on the host application alone, so a kernel module without one gets the
    // orange puzzle piece as well.
    h->addWidget(extension.hostApp ? iconLabel(pathIcon(*extension.hostApp), 24)
                                   : iconLabel(QIcon(Symbols::pixmap(QStringLiteral("puzzlepiece.extension"), 24,
                                                                     orange, devicePixelRatioF())),
                                               24),
                 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(plainLabel(extension.name, Style::Text::body, false, QFont::Medium));
    QLabel* id = plainLabel(extension.bundleID, Style::Text::caption, true);
    id->setFont(Style::monospaced(Style::Text::caption));
    column->addWidget(id);
    // Tested before the host application: a module normally belongs to no application, and must
    // not fall through to the warning that its application was uninstalled.
    if (extension.kernelModule) {
        // Collected first so that the separator appears only between two facts: version 1.2 with
        // signer X gives "版本 1.2 · 签名：X", a version alone gives "版本 1.2", and with neither the
        // line is left out.
        QStringList facts;
        if (!extension.version.isEmpty())
            facts.append(L("版本 {0}", OutsideText::oneLine(extension.version)));
        if (!extension.signer.isEmpty())
            facts.append(L("签名：{0}", OutsideText::oneLine(extension.signer)));
        if (!facts.isEmpty())
            column->addWidget(plainLabel(facts.join(QStringLiteral(" · ")), Style::Text::caption, true));
        if (!extension.file.isEmpty())
            column->addWidget(plainLabel(OutsideText::oneLine(extension.file), Style::Text::caption, true));
    } else if (extension.hostApp)
        column->addWidget(
            plainLabel(L("属于 {0}", QFileInfo(*extension.hostApp).completeBaseName()), Style::Text::caption));
    else
        column->addWidget(warningRow(L(
            "所属应用已经卸载，但这个扩展还在运行。到“系统设置 → 通用 → 登录项与扩展”里关闭它；如果那里不能删除，重新安装该应用后用访达把应用拖进废纸篓，系统会连同扩展一起移除。")));
    // The column takes the spare width, which pushes the state added next to the right edge.
    h->addLayout(column, 1);
    h->addWidget(plainLabel(OutsideText::oneLine(extension.state), Style::Text::caption, true), 0, Qt::AlignTop);
    return w;
}
