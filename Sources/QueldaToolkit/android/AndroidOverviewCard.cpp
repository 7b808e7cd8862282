/*
 * Shows the selected phone's figures and action buttons, reading everything from the
 * AndroidManager it is given. The constructor builds the fixed widgets once and ends with
 * refresh(), which reads the manager again, swaps the busy indicator for the figures once info
 * exists, and has rebuildFigures() recreate the figure row. Nothing here listens for changes in
 * the manager, so refresh() has to be called after one. Clicks go straight to the manager, except
 * for the APK button, which runs the callback passed in.
 */
#include "AndroidOverviewCard.h"

#include "AndroidManager.h"
#include "ByteCount.h"
#include "Localization.h"
#include "OutsideText.h"
#include "ProgressLine.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a column holding only its title; stat() and storage() then append their own content
// through column->layout().
QWidget* block(const QString& title, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("stat"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* heading = Style::label(title, Style::Text::caption, column, true);
    heading->setObjectName(QStringLiteral("statTitle"));
    layout->addWidget(heading);
    return column;
}

// One figure: its title, then its value.
QWidget* stat(const QString& title, const QString& value, QWidget* parent)
{
    QWidget* column = block(title, parent);
    auto* text = Style::label(value, Style::Text::callout, column, false, QFont::Medium);
    text->setObjectName(QStringLiteral("statValue"));
    column->layout()->addWidget(text);
    return column;
}

// The total must be above zero because it is the divisor. With total 128 and free 32 the bar gets
// (128 - 32) / 128 = 0.75, the used share, while the text gives the free amount.
QWidget* storage(qint64 total, qint64 free, QWidget* parent)
{
    QWidget* column = block(L("存储"), parent);
    auto* bar = new ProgressLine(column);
    bar->setObjectName(QStringLiteral("storageBar"));
    bar->setFixedWidth(160);
    bar->setValue(double(total - free) / double(total));
    column->layout()->addWidget(bar);
    auto* text = Style::label(L("可用 {0} / 共 {1}", ByteCount::file(free), ByteCount::file(total)),
                              Style::Text::caption, column);
    text->setObjectName(QStringLiteral("statValue"));
    column->layout()->addWidget(text);
    return column;
}

QPushButton* action(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(symbol), text, parent);
    return button;
}

} // namespace

AndroidOverviewCard::AndroidOverviewCard(AndroidManager& manager, std::function<void()> pickAPK, QWidget* parent)
    : Card(QString(), nullptr, parent)
    , m_manager(manager)
{
    m_loading = busyIndicator(this);
    addContent(m_loading);
    m_figures = new QWidget(this);
    m_figures->setObjectName(QStringLiteral("figures"));
    auto* figures = new QHBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(24);
    addContent(m_figures);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("actions"));
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* shot = action(QStringLiteral("camera.viewfinder"), L("截图到桌面"), m_actions);
    connect(shot, &QPushButton::clicked, this, [this] { m_manager.screenshot(); });
    auto* photos = action(QStringLiteral("photo.on.rectangle"), L("导入相机照片"), m_actions);
    connect(photos, &QPushButton::clicked, this, [this] { m_manager.importPhotos(); });
    auto* install = action(QStringLiteral("shippingbox"), L("安装 APK…"), m_actions);
    // Calling an empty std::function would throw, so a card built without a callback ignores the
    // click.
    connect(install, &QPushButton::clicked, this, [pickAPK = std::move(pickAPK)] {
        if (pickAPK)
            pickAPK();
    });
    m_mirror = action(QStringLiteral("rectangle.on.rectangle"), L("投屏"), m_actions);
    m_mirror->setObjectName(QStringLiteral("mirrorButton"));
    connect(m_mirror, &QPushButton::clicked, this, [this] { m_manager.mirror(); });
    auto* reload = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), QString(), m_actions);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setToolTip(L("刷新"));
    connect(reload, &QPushButton::clicked, this, [this] { m_manager.loadAll(); });
    for (QPushButton* b : {shot, photos, install, m_mirror, reload})
        row->addWidget(b);
    row->addStretch();
    addContent(m_actions);

    m_hint = Style::label(
        L("想在电脑上显示和操作手机屏幕：安装开源投屏工具 scrcpy（Debian 12 的主软件源里没有它，请按 scrcpy 项目主页的说明安装 Linux 版，放在 PATH 里的文件夹中），装好后这里会出现“投屏”按钮。"),
        Style::Text::caption, this, true);
    m_hint->setObjectName(QStringLiteral("mirrorHint"));
    m_hint->setWordWrap(true);
    addContent(m_hint);
    // Has to come last: refresh() uses the figures, indicator, actions, mirror button and hint
    // created above.
    refresh();
}

// Optional parts are appended only when present. Level 87, charging, at 31.6 degrees gives "87% ·
// 充电中 · 32°C", as the format rounds to whole degrees.
QString AndroidOverviewCard::batteryText(int level, bool charging, std::optional<double> temperature)
{
    QString text = QString::number(level) + u'%';
    if (charging)
        text += L(" · 充电中");
    if (temperature)
        text += QString::asprintf(" · %.0f°C", *temperature);
    return text;
}

void AndroidOverviewCard::refresh()
{
    const auto& info = m_manager.info();
    const auto device = m_manager.device();
    // The loaded name wins; until info arrives, or if its name is empty, the device's model stands
    // in, and without a device the title is empty.
    setTitle(OutsideText::oneLine(info && !info->name.isEmpty() ? info->name : device ? device->model : QString()));
    m_loading->setVisible(!info);
    m_figures->setVisible(info.has_value());
    rebuildFigures();
    // Disabling the container disables the buttons inside it, reload included, so none of them
    // starts another job while the manager is busy.
    m_actions->setEnabled(!m_manager.busy());
    // Installed or removed while the page is open: looked up at every rebuild.
    const bool canMirror = AndroidManager::scrcpy().has_value();
    m_mirror->setVisible(canMirror);
    m_hint->setVisible(!canMirror);
}

void AndroidOverviewCard::rebuildFigures()
{
    QLayout* row = m_figures->layout();
    // takeAt() only detaches an item, so the widget and the item are both deleted by hand. The
    // closing stretch has no widget, and deleting the null pointer does nothing.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& info = m_manager.info();
    if (!info)
        return;
    row->addWidget(stat(L("系统"), QStringLiteral("Android ") + OutsideText::oneLine(info->android), m_figures));
    if (info->battery)
        row->addWidget(stat(L("电量"), batteryText(*info->battery, info->charging, info->temperature), m_figures));
    // Skipping a total of zero or less also keeps storage() from dividing by zero.
    if (info->storageTotal > 0)
        row->addWidget(storage(info->storageTotal, info->storageFree, m_figures));
    if (!info->resolution.isEmpty())
        row->addWidget(stat(L("分辨率"), OutsideText::oneLine(info->resolution), m_figures));
    // The cast holds because the constructor gave m_figures a QHBoxLayout. The loop above removed
    // the old stretch too, so a new one is added to keep the figures packed together.
    static_cast<QHBoxLayout*>(row)->addStretch();
}
