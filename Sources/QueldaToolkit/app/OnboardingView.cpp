/*
 * Builds the welcome content of the first run and keeps the flag that tells whether it is still
 * due. The constructor fills one scroll page from top to bottom: header, promises, divider,
 * permission list, start button. Pressing the button only emits started; the flag is written by
 * markDone alone, so until that is called isDue goes on returning true. sizeHint measures the
 * layout the constructor has filled.
 */
#include "OnboardingView.h"

#include "AppIcon.h"
#include "Localization.h"
#include "PermissionList.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "Style.h"
#include "Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Makes one row of a symbol and a wrapping text. The symbol is drawn once, with the text colour
// and pixel ratio the row has while it is built. Top alignment keeps it beside the first line when
// the text wraps.
QWidget* promise(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(w);
    icon->setPixmap(Symbols::pixmap(symbol, 14, w->palette().color(QPalette::WindowText), w->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = Style::label(text, Style::Text::callout, w);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return w;
}

} // namespace

bool OnboardingView::isDue()
{
    return !Defaults::standard().boolValue(QString::fromLatin1(onboardedKey));
}

void OnboardingView::markDone()
{
    Defaults::standard().set(QString::fromLatin1(onboardedKey), true);
}

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(L("欢迎使用 Quelda 工具箱"));
    const ScrollPage page = ScrollPage::install(this, 24, 16);
    page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = page.content;
    // Kept for sizeHint, which measures this widget's layout rather than the scroll page around
    // it.
    m_body = content;
    QVBoxLayout* layout = page.layout;

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* appIcon = new QLabel(content);
    appIcon->setFixedSize(64, 64);
    appIcon->setPixmap(AppIcon::icon().pixmap(64, 64));
    header->addWidget(appIcon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(Style::label(L("欢迎使用 Quelda 工具箱"), Style::Text::title, content, false, QFont::DemiBold));
    auto* subtitle =
        Style::label(L("清理、卸载、系统监控、外设管理，一个应用就够了。"), Style::Text::body, content, true);
    // Longer translations wrap rather than widen the sheet past its edge.
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    // The stretch gives the titles all the width the 64-pixel icon leaves, and the subtitle wraps
    // within that.
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto* promises = new QVBoxLayout;
    promises->setSpacing(6);
    promises->addWidget(
        promise(QStringLiteral("arrow.uturn.backward.circle"), L("所有删除都先移到废纸篓，随时可以恢复。"), content));
    promises->addWidget(promise(QStringLiteral("hand.raised"),
                                L("不收集任何数据，只有你点击网速测试、查询公网 IP 等按钮时才会联网。"), content));
    promises->addWidget(promise(QStringLiteral("info.circle"), L("每个要删除的项目都会说明删除后的影响。"), content));
    layout->addLayout(promises);

    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* intro = Style::label(L("下面这些系统权限会让功能更完整，可以现在开启，也可以以后在“设置 → 权限”里开启。"),
                               Style::Text::callout, content, true);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_list = new PermissionList(Permissions::shared(), true, content);
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* start = new QPushButton(L("开始使用"), content);
    start->setDefault(true);
    start->setAutoDefault(true);
    start->setMinimumHeight(32);
    start->setFont(Style::font(Style::Text::body, QFont::DemiBold));
    // One signal is forwarded to another: the view neither closes itself nor stores the flag here.
    connect(start, &QPushButton::clicked, this, &OnboardingView::started);
    buttons->addWidget(start);
    layout->addLayout(buttons);
}

QSize OnboardingView::sizeHint() const
{
    // The sheet is 620 wide; its height is what the content needs at that width.
    const int width = 620;
    // The wrapping labels make the height depend on the width, so a translation that needs one
    // more line at 620 raises this value by that line.
    return {width, m_body->layout()->totalHeightForWidth(width)};
}
