/*
 * Builds the launcher's settings page and keeps it in step with the stored preferences. A control
 * writes its value to the preference domain; the domain's changed signal comes back queued, and
 * refresh() sets the controls from what is stored, so writes made elsewhere show up the same way.
 * refreshDock() looks up the state of the Dock stub and ends in refresh(). Both need the widgets
 * made in the constructor, which therefore calls refreshDock() last. The model is held by
 * reference and has to outlive the page.
 */
#include "LauncherView.h"

#include "Card.h"
#include "FileActions.h"
#include "Launchpad.h"
#include "LaunchpadDock.h"
#include "LaunchpadKeys.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "Style.h"
#include "Switch.h"
#include "Symbols.h"
#include "WhyCaption.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Lines the widgets up from the left, with the stretch taking the remaining width. Adding them to
// the layout makes them children of the returned widget, so deleting it deletes them too.
QWidget* row(QWidget* parent, const QList<QWidget*>& items)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* item : items)
        layout->addWidget(item);
    layout->addStretch(1);
    return line;
}

// Notes on the cards break into lines rather than widen the page past the window.
QLabel* wrapping(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

LauncherView::LauncherView(Launchpad& lp, std::function<void()> openLauncher, QWidget* parent)
    : QWidget(parent)
    , m_lp(lp)
    , m_open(std::move(openLauncher))
{
    PreferenceDomain& d = m_lp.defaults();
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    QWidget* content = page.content;
    page.layout->addWidget(new PageHeader(
        L("启动台"),
        L("新版 macOS 去掉了启动台，这里补回来：全屏显示所有应用，可以搜索（支持拼音首字母）、按分类查看、拖动排序，点一下就打开。"),
        content));

    // How to open it.
    auto* openCard = new Card(L("打开方式"), nullptr, content);
    auto* open = new QPushButton(Symbols::icon(QStringLiteral("square.grid.3x3.fill")), L("打开启动台"), openCard);
    open->setDefault(true);
    open->setObjectName(QStringLiteral("openLauncher"));
    connect(open, &QPushButton::clicked, this, [this] { m_open(); });
    auto* hotKeyLabel = new QLabel(L("快捷键"), openCard);
    m_hotKey = new QComboBox(openCard);
    m_hotKey->setObjectName(QStringLiteral("launchpadHotKey"));
    m_hotKey->setMaximumWidth(240);
    // -1 stands for no hot key and is not among the raw values 0 to 3 in launchHotKeys.
    m_hotKey->addItem(L("不使用"), -1);
    // The raw value travels as item data, so the stored choice depends neither on the row order
    // nor on the label shown.
    for (const LaunchHotKey& key : launchHotKeys)
        m_hotKey->addItem(Localization::forThisMachine(QString::fromUtf8(key.label)), key.raw);
    openCard->addContent(row(openCard, {open, hotKeyLabel, m_hotKey}));
    // refresh() shows this only while the model reports that the hot key failed.
    m_hotKeyWarning =
        Style::label(QStringLiteral("⚠ ") + L("这个快捷键已被其他应用占用，请换一个"), Style::Text::body, openCard);
    m_hotKeyWarning->setObjectName(QStringLiteral("hotKeyWarning"));
    m_hotKeyWarning->setWordWrap(true);
    Style::setTextColor(m_hotKeyWarning, Style::tint(Style::Tint::orange));
    openCard->addContent(m_hotKeyWarning);
    openCard->addContent(wrapping(Style::label(
        L("打开后：直接打字搜索 · 方向键选择、回车打开 · 触控板左右轻扫或滚轮翻页 · Esc 或点空白处关闭。菜单栏面板底部也有启动台按钮。"),
        Style::Text::caption, openCard, true)));
    page.layout->addWidget(openCard);

    // The Dock stub.
    auto* dockCard = new Card(L("放到程序坞"), nullptr, content);
    dockCard->addContent(wrapping(Style::label(
        L("像以前一样从程序坞一键打开：会在“个人 › 应用程序”里生成一个“启动台”小程序，它只负责呼出 Quelda 的启动台。"),
        Style::Text::callout, dockCard, true)));
    m_inDock = Style::label(QStringLiteral("✓ ") + L("已在程序坞中"), Style::Text::body, dockCard);
    Style::setTextColor(m_inDock, Style::tint(Style::Tint::green));
    m_add = new QPushButton(L("添加到程序坞"), dockCard);
    m_reveal = new QPushButton(L("在访达中显示"), dockCard);
    // All three are laid out here; refreshDock() decides which of them can be seen.
    dockCard->addContent(row(dockCard, {m_inDock, m_add, m_reveal}));
    m_addWhy = new WhyCaption(dockCard);
    m_addWhy->setObjectName(QStringLiteral("dockUnavailable"));
    dockCard->addContent(m_addWhy);
    m_error = Style::label(QString(), Style::Text::caption, dockCard);
    m_error->setObjectName(QStringLiteral("dockError"));
    Style::setTextColor(m_error, Style::tint(Style::Tint::red));
    m_error->setWordWrap(true);
    m_error->hide();
    dockCard->addContent(m_error);
    dockCard->addContent(
        wrapping(Style::label(L("添加时程序坞会刷新一下。不想要了，把图标拖出程序坞，再删掉这个小程序即可。"),
                              Style::Text::caption, dockCard, true)));
    connect(m_add, &QPushButton::clicked, this, &LauncherView::addToDock);
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (m_stub)
            FileActions::reveal(*m_stub);
    });
    page.layout->addWidget(dockCard);

    // Display.
    auto* showCard = new Card(L("显示"), nullptr, content);
    m_sort = new QComboBox(showCard);
    m_sort->setObjectName(QStringLiteral("launchpadSort"));
    m_sort->setMaximumWidth(260);
    m_sort->addItem(L("自定义（可拖动排序）"), int(LaunchSort::custom));
    m_sort->addItem(L("按名称"), int(LaunchSort::name));
    m_sort->addItem(L("最近使用在前"), int(LaunchSort::recent));
    showCard->addContent(row(showCard, {new QLabel(L("排列顺序"), showCard), m_sort}));
    m_iconSize = new QSlider(Qt::Horizontal, showCard);
    m_iconSize->setRange(7, 14); // steps of 8 points: 56 … 112
    m_iconSize->setMaximumWidth(240);
    m_iconSize->setMinimumWidth(200);
    m_iconValue = Style::label(QString(), Style::Text::body, showCard, true);
    m_iconValue->setObjectName(QStringLiteral("iconSizeValue"));
    // Digits of equal width keep the number from changing its width between values such as 88 and
    // 96.
    QFont digits = m_iconValue->font();
    digits.setFamily(QStringLiteral("monospace"));
    m_iconValue->setFont(digits);
    showCard->addContent(row(showCard, {new QLabel(L("图标大小"), showCard), m_iconSize, m_iconValue}));
    m_categories = new Switch(L("显示分类标签（按应用自带的分类）"), showCard);
    showCard->addContent(m_categories);
    m_resetOrder = new QPushButton(L("恢复默认顺序"), showCard);
    showCard->addContent(row(showCard, {m_resetOrder}));
    page.layout->addWidget(showCard);

    // Hidden applications.
    auto* hiddenCard = new Card(L("已隐藏的应用"), nullptr, content);
    auto* hiddenBox = new QWidget(hiddenCard);
    m_hiddenRows = new QVBoxLayout(hiddenBox);
    m_hiddenRows->setContentsMargins(0, 0, 0, 0);
    m_hiddenRows->setSpacing(6);
    hiddenCard->addContent(hiddenBox);
    page.layout->addWidget(hiddenCard);
    page.layout->addStretch(1);

    // activated comes only from a choice made by the user, not from setCurrentIndex(). The value
    // is stored before syncHotKey(), so the sync runs with the new choice in place.
    connect(m_hotKey, &QComboBox::activated, this, [this, &d] {
        d.set(LaunchpadKeys::hotKey, m_hotKey->currentData().toInt());
        m_lp.syncHotKey();
    });
    connect(m_sort, &QComboBox::activated, this,
            [this, &d] { d.set(LaunchpadKeys::sort, m_sort->currentData().toInt()); });
    // A step is 8 points, so step 10 stores 80.0. valueChanged also follows setValue(), which is
    // why refresh() blocks the slider's signals.
    connect(m_iconSize, &QSlider::valueChanged, this,
            [&d](int step) { d.set(LaunchpadKeys::iconSize, double(step * 8)); });
    connect(m_categories, &QAbstractButton::toggled, this, [&d](bool on) { d.set(LaunchpadKeys::categories, on); });
    connect(m_resetOrder, &QPushButton::clicked, this, [this, &d] {
        // The stored order has to be gone before the reload, or the list could be built from it
        // again.
        d.remove(LaunchpadKeys::order);
        m_lp.reload();
    });
    // The settings follow writes made elsewhere too (a drag in the launcher turns
    // the custom order on): a changed order reloads the list.
    m_lastSort = int(d.integer(LaunchpadKeys::sort));
    // The connection is queued, so the handler runs from the event loop and not inside the
    // writer's call. Changes to other preferences arrive here too, hence the comparison: a new
    // icon size refreshes the page without reloading the application list.
    connect(
        &d, &PreferenceDomain::changed, this,
        [this, &d] {
            const int sort = int(d.integer(LaunchpadKeys::sort));
            if (sort != m_lastSort) {
                m_lastSort = sort;
                m_lp.reload();
            }
            refresh();
        },
        Qt::QueuedConnection);
    for (auto signal : {&Launchpad::appsChanged, &Launchpad::hotKeyFailedChanged, &Launchpad::hiddenChanged})
        connect(&m_lp, signal, this, &LauncherView::refresh);
    refreshDock();
}

void LauncherView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The Dock can change while the page is out of sight, so its state is looked up on each
    // showing.
    refreshDock();
}

void LauncherView::refreshDock()
{
    m_stub = LaunchpadDock::existing();
    const bool inDock = LaunchpadDock::inDock();
    m_inDock->setVisible(inDock);
    m_add->setVisible(!inDock);
    // A desktop without a dock to add to says so, on the button and under it.
    const QString why = LaunchpadDock::dockUnavailable();
    m_add->setEnabled(why.isEmpty());
    m_add->setToolTip(why);
    m_addWhy->setItems({{QString(), inDock ? QString() : why}});
    // The stub may exist without being in the Dock, for instance after its icon was dragged out,
    // so this button follows the stub and not the Dock state.
    m_reveal->setVisible(m_stub.has_value());
    refresh();
}

void LauncherView::addToDock()
{
    const QString error = LaunchpadDock::addToDock();
    // A success leaves an earlier message until the page is made again.
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
    }
    // The Dock refreshes when the stub is added, so its state is read again a second later. The
    // page is the timer's context object: if it is destroyed first, the call is dropped.
    QTimer::singleShot(1000, this, &LauncherView::refreshDock);
}

// Runs often, for example after each step of the size slider, so it must not write a preference
// itself: that could bring back another change notice.
void LauncherView::refresh()
{
    const PreferenceDomain& d = m_lp.defaults();
    // Without the blockers, setting a control could store its value again: a size of 60 becomes
    // slider step 7, and valueChanged would write 56 over it.
    const QSignalBlocker b1(m_hotKey), b2(m_sort), b3(m_iconSize), b4(m_categories);
    // Nothing stored means 1, which is Shift+Super+Space; a number that matches no row falls back
    // to the first one, no hot key.
    const int hotKey = int(d.object(LaunchpadKeys::hotKey).value_or(1).toInt());
    const int hotKeyIndex = m_hotKey->findData(hotKey);
    m_hotKey->setCurrentIndex(hotKeyIndex >= 0 ? hotKeyIndex : 0);
    m_hotKeyWarning->setVisible(m_lp.hotKeyFailed());
    const int sort = m_sort->findData(int(d.integer(LaunchpadKeys::sort)));
    m_sort->setCurrentIndex(sort >= 0 ? sort : 0);
    const double icon = d.object(LaunchpadKeys::iconSize).value_or(80.0).toDouble();
    m_iconSize->setValue(int(icon / 8));
    // The text shows the stored size and not the slider's step: 60 reads as 60 while the slider
    // stands at 7, which is 56.
    m_iconValue->setText(QString::number(qint64(icon)));
    m_categories->setChecked(d.object(LaunchpadKeys::categories).value_or(true).toBool());
    // There is something to reset only once an order has been stored.
    m_resetOrder->setEnabled(d.stringArray(LaunchpadKeys::order).has_value());

    while (QLayoutItem* item = m_hiddenRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* box = m_hiddenRows->parentWidget();
    const QStringList hidden = d.stringArray(LaunchpadKeys::hidden).value_or(QStringList());
    if (hidden.isEmpty()) {
        QLabel* note = wrapping(
            Style::label(L("在启动台里右键应用可以隐藏它，隐藏的应用会列在这里。"), Style::Text::callout, box, true));
        m_hiddenRows->addWidget(note);
        // show() makes the note visible at once even when the box is already on screen.
        note->show();
        return;
    }
    for (const QString& path : hidden) {
        auto* icon = new QLabel(box);
        // Icons are kept by path, so rebuilding these rows again and again loads and scales each
        // one only once.
        auto pixmap = m_rowIcons.constFind(path);
        if (pixmap == m_rowIcons.cend())
            pixmap = m_rowIcons.insert(path,
                                       QPixmap::fromImage(Launchpad::appIcon(path).scaled(22, 22, Qt::IgnoreAspectRatio,
                                                                                          Qt::SmoothTransformation)));
        icon->setPixmap(*pixmap);
        const QString name = Launchpad::displayName(path);
        auto* restore = new QPushButton(L("恢复显示"), box);
        connect(restore, &QPushButton::clicked, this, [this, path] { m_lp.unhide(path); });
        auto* label = new QLabel(name, box);
        // By default QLabel guesses the format, and a name that looks like markup would be
        // rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        QWidget* line = row(box, {icon, label, restore});
        m_hiddenRows->addWidget(line);
        line->show();
    }
}
