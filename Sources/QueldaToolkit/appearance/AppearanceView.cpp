#include "AppearanceView.h"

#include "Card.h"
#include "FS.h"
#include "FileActions.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PhotoWallpaperPicker.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "SegmentedPicker.h"
#include "Style.h"
#include "Switch.h"
#include "Symbols.h"
#include "SystemLookSettings.h"
#include "TileGrid.h"
#include "WallpaperManager.h"
#include "WallpaperPreview.h"
#include "WhyCaption.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QConicalGradient>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int labelWidth = 90;
// The Dock's sizes are whole points; the sliders move in tenths so a drag feels
// continuous, and a write drops the fraction.
constexpr int sliderScale = 10;

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

QLabel* note(const QString& text, QWidget* parent)
{
    QLabel* label = Style::label(text, Style::Text::caption, parent, true);
    label->setWordWrap(true);
    return label;
}

QPushButton* linkButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Disabled, it is drawn as other disabled texts are, not in the accent colour.
    const QColor disabled = button->palette().color(QPalette::Disabled, QPalette::ButtonText);
    Style::setTextColor(button, Style::accent(button->palette()));
    QPalette p = button->palette();
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    button->setPalette(p);
    return button;
}

// A row of a fixed-width label and its control.
QWidget* labelled(const QString& text, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new QLabel(text, row);
    // The rows line up at the common width; a longer label (in English) widens its
    // own row rather than being cut.
    label->setFixedWidth(std::max(labelWidth, label->sizeHint().width()));
    // The label of a control the desktop cannot take is greyed with it and says why.
    if (!control->isEnabled()) {
        label->setEnabled(false);
        label->setToolTip(control->toolTip());
    }
    line->addWidget(label);
    line->addWidget(control);
    line->addStretch(1);
    return row;
}

// A control of a setting the running desktop lacks stays in view, disabled, and
// its tooltip says why.
QString explain(QWidget* control, const QString& key, SystemLook::Scope scope)
{
    const QString why = SystemLook::unavailable(key, scope);
    if (!why.isEmpty()) {
        control->setEnabled(false);
        control->setToolTip(why);
    }
    return why;
}

QString explainDock(QWidget* control, const char* k)
{
    return explain(control, key(k), SystemLook::Scope::dock);
}

double dockReal(const char* k, double fallback)
{
    const auto v = SystemLook::dockValue(key(k));
    return v && Plist::isNumber(*v) ? v->toDouble() : fallback;
}

bool dockBool(const char* k, bool fallback)
{
    const auto v = SystemLook::dockValue(key(k));
    return v && v->typeId() == QMetaType::Bool ? v->toBool() : fallback;
}

QString dockString(const char* k, const QString& fallback)
{
    const auto v = SystemLook::dockValue(key(k));
    return v && v->typeId() == QMetaType::QString ? v->toString() : fallback;
}

// One colour choice: a filled circle, with a white dot while it is the chosen one.
class Swatch : public QAbstractButton {
public:
    Swatch(const SystemLook::Accent& accent, QWidget* parent)
        : QAbstractButton(parent)
        , m_accent(accent)
    {
        setFixedSize(20, 20);
        setToolTip(accent.name);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("accent%1").arg(accent.id()));
        setCheckable(true);
        setAutoExclusive(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A colour the desktop cannot take is shown faded, as a disabled control is.
        if (!isEnabled())
            p.setOpacity(0.35);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!m_accent.value) {
            QConicalGradient wheel(r.center(), 90);
            const QList<QColor> colours = {Qt::red,  QColor(0xff, 0x9f, 0x0a), Qt::yellow, Qt::green,
                                           Qt::blue, QColor(0xbf, 0x5a, 0xf2)};
            for (int i = 0; i < colours.size(); ++i)
                wheel.setColorAt(qreal(i) / colours.size(), colours[i]);
            wheel.setColorAt(1, Qt::red);
            p.setBrush(wheel);
        } else {
            p.setBrush(m_accent.color);
        }
        p.drawEllipse(r);
        if (isChecked()) {
            p.setBrush(Qt::white);
            p.drawEllipse(r.center(), 3, 3);
        }
    }

private:
    SystemLook::Accent m_accent;
};

// A picture of the daily list: its thumbnail above its title.
class BingCell : public QAbstractButton {
public:
    BingCell(const BingImage& image, QWidget* parent)
        : QAbstractButton(parent)
    {
        setToolTip(image.copyright);
        setText(image.title);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(200);
        setFixedHeight(sizeHint().height());
    }
    QSize sizeHint() const override
    {
        return {200, 112 + 4 + QFontMetrics(Style::font(Style::Text::caption)).height()};
    }
    void setThumbnail(const QImage& image)
    {
        m_thumbnail = image;
        update();
    }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(0, 0, width(), 112);
        QPainterPath shape;
        shape.addRoundedRect(frame, 6, 6);
        p.save();
        p.setClipPath(shape);
        if (m_thumbnail.isNull()) {
            QColor fill = Style::secondary(palette());
            fill.setAlphaF(0.12);
            p.fillRect(frame, fill);
        } else {
            const QSizeF scaled = QSizeF(m_thumbnail.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2,
                               scaled.width(), scaled.height()),
                        m_thumbnail);
        }
        if (!isEnabled())
            p.fillRect(frame, QColor(128, 128, 128, 90));
        p.restore();
        const QFont font = Style::font(Style::Text::caption);
        p.setFont(font);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRectF(0, 116, width(), height() - 116), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QImage m_thumbnail;
};

std::optional<QString> chooseWithPanel(QWidget* parent, bool folder)
{
    const QString picked = folder
        ? QFileDialog::getExistingDirectory(parent, L("选择文件夹…"), FS::home())
        : QFileDialog::getOpenFileName(
            parent, L("选择图片…"), FS::home(),
            QStringLiteral("%1 (*.jpg *.jpeg *.png *.heic *.tiff *.tif *.webp *.bmp *.gif)").arg(L("图片")));
    if (picked.isEmpty())
        return std::nullopt;
    return picked;
}

} // namespace

AppearanceView::AppearanceView(WallpaperManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_w(manager)
    , m_chooser(&chooseWithPanel)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.layout->addWidget(new PageHeader(
        L("壁纸与外观"),
        L("换壁纸、每日必应壁纸、文件夹轮换；深色模式、强调色；程序坞大小、位置、自动隐藏。改动立即生效，随时可以改回来。"),
        page.content));
    page.layout->addWidget(wallpaperCard());
    page.layout->addWidget(new PhotoWallpaperPicker(m_w, page.content));
    page.layout->addWidget(bingCard());
    page.layout->addWidget(lookCard());
    page.layout->addWidget(dockCard());
    page.layout->addStretch(1);

    connect(&m_w, &WallpaperManager::messageChanged, this, &AppearanceView::refreshModel);
    connect(&m_w, &WallpaperManager::busyChanged, this, &AppearanceView::refreshModel);
    connect(&m_w, &WallpaperManager::currentVersionChanged, this, [this] {
        m_preview->reload();
        refreshModel();
    });
    connect(&m_w, &WallpaperManager::bingChanged, this, &AppearanceView::rebuildBing);
    connect(&m_w, &WallpaperManager::loadingBingChanged, this, &AppearanceView::rebuildBing);
    // Settings may change on any thread; the page reads them again on its own.
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &AppearanceView::refreshSettings,
            Qt::QueuedConnection);
    m_w.refreshCurrent();
    refreshSettings();
    refreshModel();
    rebuildBing();
}

void AppearanceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_w.bing().isEmpty())
        m_w.loadBing();
    refreshModel();
}

void AppearanceView::writeSetting(const char* k, const QVariant& value)
{
    Defaults::standard().set(key(k), value);
    refreshSettings();
}

QWidget* AppearanceView::wallpaperCard()
{
    auto* card = new Card(L("壁纸"));

    auto* targetRow = new QHBoxLayout;
    targetRow->setSpacing(10);
    targetRow->addWidget(new QLabel(L("设为"), card));
    m_target = new SegmentedPicker(QString(), {{L("桌面"), 0}, {L("屏幕保护"), 1}, {L("桌面和屏保"), 2}}, 0, card);
    m_target->setObjectName(QStringLiteral("target"));
    connect(m_target, &SegmentedPicker::chosen, this, [this](qint64 v) { writeSetting(WallpaperKeys::target, v); });
    // A desktop without a screen-saver picture of its own cannot take either target
    // that includes one.
    const QString noSaver = WallpaperManager::screensaverUnavailable();
    for (const qint64 target : {qint64(WallpaperTarget::screensaver), qint64(WallpaperTarget::both)})
        m_target->setOptionDisabled(target, noSaver);
    targetRow->addWidget(m_target);
    QLabel* targetNote =
        Style::label(L("下面选图、必应壁纸、照片图库都按这里设置。"), Style::Text::caption, card, true);
    targetNote->setWordWrap(true);
    targetRow->addWidget(targetNote, 1);
    card->contentLayout()->addLayout(targetRow);
    auto* saverWhy = new WhyCaption(card);
    saverWhy->setObjectName(QStringLiteral("screensaverUnavailable"));
    saverWhy->setItems({{L("屏幕保护"), noSaver}, {L("桌面和屏保"), noSaver}});
    card->addContent(saverWhy);
    // A target chosen in another session that this desktop cannot take: pictures go
    // to the desktop alone, and the page says so.
    m_targetFallback = Style::label(QString(), Style::Text::caption, card);
    m_targetFallback->setObjectName(QStringLiteral("targetFallback"));
    m_targetFallback->setWordWrap(true);
    Style::setTextColor(m_targetFallback, Style::tint(Style::Tint::orange));
    card->addContent(m_targetFallback);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_preview = new WallpaperPreview(m_w, card);
    row->addWidget(m_preview, 0, Qt::AlignTop);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(10);
    auto* buttons = new QHBoxLayout;
    auto* choose = new QPushButton(L("选择图片…"), card);
    choose->setObjectName(QStringLiteral("chooseImage"));
    choose->setDefault(true); // the prominent action of the card
    connect(choose, &QPushButton::clicked, this, &AppearanceView::pickImage);
    m_reveal = new QPushButton(L("在访达中显示当前壁纸"), card);
    m_reveal->setObjectName(QStringLiteral("reveal"));
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (const auto current = m_w.current())
            FileActions::reveal(*current);
    });
    buttons->addWidget(choose);
    buttons->addWidget(m_reveal);
    buttons->addStretch(1);
    controls->addLayout(buttons);

    m_rotate = new Switch(L("从文件夹轮换"), card);
    m_rotate->setObjectName(QStringLiteral("rotate"));
    connect(m_rotate, &Switch::clicked, this, [this](bool on) { writeSetting(WallpaperKeys::rotate, on); });
    controls->addWidget(m_rotate, 0, Qt::AlignLeft);

    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    m_folder = new QPushButton(card);
    m_folder->setObjectName(QStringLiteral("folder"));
    connect(m_folder, &QPushButton::clicked, this, &AppearanceView::pickFolder);
    folderRow->addWidget(m_folder);
    folderRow->addWidget(new QLabel(L("每隔"), card));
    m_minutes = new QComboBox(card);
    m_minutes->setObjectName(QStringLiteral("minutes"));
    m_minutes->setFixedWidth(160 - 40);
    for (const auto& [text, minutes] : {std::pair{"15 分钟", 15}, {"1 小时", 60}, {"6 小时", 360}, {"1 天", 1440}})
        m_minutes->addItem(L(QString::fromUtf8(text)), minutes);
    connect(m_minutes, &QComboBox::activated, this,
            [this](int index) { writeSetting(WallpaperKeys::rotateMinutes, m_minutes->itemData(index)); });
    folderRow->addWidget(m_minutes);
    folderRow->addStretch(1);
    controls->addLayout(folderRow);

    controls->addWidget(
        note(L("壁纸会应用到所有显示器。macOS 的每个桌面空间壁纸是分开的，其他空间需要切过去再换一次。"), card));
    controls->addWidget(note(
        L("锁屏和开机输入密码的界面显示的就是桌面壁纸（macOS 14 起系统不能单独设置），换了桌面壁纸，锁屏背景也会跟着变。“屏幕保护”是电脑闲置时显示的画面。"),
        card));
    m_restore = linkButton(L("恢复原来的屏保"), card);
    m_restore->setObjectName(QStringLiteral("restore"));
    connect(m_restore, &QPushButton::clicked, this, [this] { m_w.restoreScreensaver(); });
    controls->addWidget(m_restore, 0, Qt::AlignLeft);
    controls->addStretch(1);
    row->addLayout(controls, 1);
    card->contentLayout()->addLayout(row);

    m_message = new QWidget(card);
    m_message->setObjectName(QStringLiteral("message"));
    auto* messageLine = new QHBoxLayout(m_message);
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(6);
    m_messageIcon = new QLabel(m_message);
    m_messageText = Style::label(QString(), Style::Text::callout, m_message);
    m_messageText->setObjectName(QStringLiteral("messageText"));
    m_messageText->setWordWrap(true);
    messageLine->addWidget(m_messageIcon);
    messageLine->addWidget(m_messageText, 1);
    card->addContent(m_message);
    return card;
}

QWidget* AppearanceView::bingCard()
{
    m_bingDaily = new Switch(L("每天自动换成今天的"));
    m_bingDaily->setObjectName(QStringLiteral("bingDaily"));
    connect(m_bingDaily, &Switch::clicked, this, [this](bool on) { writeSetting(WallpaperKeys::bingDaily, on); });
    auto* card = new Card(L("必应每日壁纸"), m_bingDaily);

    auto* box = new QWidget(card);
    m_bingBox = new QVBoxLayout(box);
    m_bingBox->setContentsMargins(0, 0, 0, 0);
    m_bingLoading = new QWidget(box);
    m_bingLoading->setObjectName(QStringLiteral("bingLoading"));
    auto* loading = new QHBoxLayout(m_bingLoading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    auto* spinner = new QProgressBar(m_bingLoading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    loading->addWidget(spinner);
    loading->addWidget(Style::label(L("正在获取…"), Style::Text::body, m_bingLoading, true));
    loading->addStretch(1);
    m_bingBox->addWidget(m_bingLoading);
    m_bingRetry = new QPushButton(L("重新获取"), box);
    m_bingRetry->setObjectName(QStringLiteral("bingRetry"));
    connect(m_bingRetry, &QPushButton::clicked, this, [this] { m_w.loadBing(); });
    m_bingBox->addWidget(m_bingRetry, 0, Qt::AlignLeft);
    card->addContent(box);
    card->addContent(
        note(L("点图片设为壁纸（4K 原图，保存在“图片 › Quelda 壁纸”）。图片版权归原作者，仅供个人桌面使用。"), card));
    return card;
}

void AppearanceView::rebuildBing()
{
    const QList<BingImage> images = m_w.bing();
    const bool loading = m_w.loadingBing() && images.isEmpty();
    m_bingLoading->setVisible(loading);
    m_bingRetry->setVisible(!loading && images.isEmpty());
    if (m_bingGrid && m_bingShown == images)
        return;
    delete m_bingGrid;
    m_bingGrid = nullptr;
    m_bingCells.clear();
    if (images.isEmpty())
        return;
    m_bingGrid = new TileGrid(200, 10, m_bingBox->parentWidget());
    m_bingGrid->setObjectName(QStringLiteral("bingGrid"));
    m_bingShown = images;
    for (const BingImage& image : images) {
        auto* cell = new BingCell(image, m_bingGrid);
        connect(cell, &QAbstractButton::clicked, this, [this, image] { m_w.setBing(image); });
        m_w.thumbnail(image, cell, [cell](const QImage& thumb) { cell->setThumbnail(thumb); });
        m_bingGrid->addTile(cell);
        m_bingCells.append(cell);
    }
    m_bingBox->insertWidget(0, m_bingGrid);
    refreshModel();
}

QWidget* AppearanceView::lookCard()
{
    auto* card = new Card(L("外观"));
    auto* mode = new SegmentedPicker(QString(), {{L("浅色"), 0}, {L("深色"), 1}, {L("自动"), 2}}, 0, card);
    mode->setObjectName(QStringLiteral("mode"));
    mode->setValue(int(SystemLook::mode()));
    connect(mode, &SegmentedPicker::chosen, this, [](qint64 v) { SystemLook::setMode(SystemLook::Mode(v)); });
    // What the desktop lacks is written under the card's controls as well as in
    // their tooltips: a tooltip reaches only whoever hovers.
    QList<WhyCaption::Item> reasons;
    const QString modeWhy = explain(mode, QStringLiteral("AppleInterfaceStyle"), SystemLook::Scope::global);
    reasons.append({L("模式"), modeWhy});
    if (modeWhy.isEmpty()) {
        const QString automaticWhy = SystemLook::unavailable(QStringLiteral("AppleInterfaceStyleSwitchesAutomatically"),
                                                             SystemLook::Scope::global);
        mode->setOptionDisabled(int(SystemLook::Mode::automatic), automaticWhy);
        reasons.append({L("自动模式"), automaticWhy});
    }
    card->addContent(labelled(L("模式"), mode, card));

    auto* swatches = new QWidget(card);
    auto* swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(10);
    m_accent = SystemLook::accent();
    for (const SystemLook::Accent& accent : SystemLook::accents()) {
        auto* swatch = new Swatch(accent, swatches);
        swatch->setChecked(accent.value == m_accent);
        connect(swatch, &QAbstractButton::clicked, this, [this, accent] {
            m_accent = accent.value;
            for (QAbstractButton* s : std::as_const(m_swatches))
                s->setChecked(s->objectName() == QStringLiteral("accent%1").arg(accent.id()));
            SystemLook::setAccent(accent);
        });
        swatchRow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    const QString accentWhy = SystemLook::unavailable(QStringLiteral("AppleAccentColor"), SystemLook::Scope::global);
    if (!accentWhy.isEmpty()) {
        for (QAbstractButton* s : std::as_const(m_swatches)) {
            s->setEnabled(false);
            s->setToolTip(L("{0}：{1}", s->toolTip(), accentWhy));
        }
        swatches->setEnabled(false);
    }
    reasons.append({L("强调色"), accentWhy});
    card->addContent(labelled(L("强调色"), swatches, card));

    auto* sidebar = new SegmentedPicker(QString(), {{L("小"), 1}, {L("中"), 2}, {L("大"), 3}}, 0, card);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setValue(SystemLook::sidebarSize());
    connect(sidebar, &SegmentedPicker::chosen, this, [](qint64 v) {
        SystemLook::write(QStringLiteral("NSTableViewDefaultSizeMode"), v, SystemLook::Scope::global);
        SystemLook::notify();
    });
    reasons.append(
        {L("侧边栏图标"), explain(sidebar, QStringLiteral("NSTableViewDefaultSizeMode"), SystemLook::Scope::global)});
    card->addContent(labelled(L("侧边栏图标"), sidebar, card));

    static const QStringList scrollValues = {QStringLiteral("Automatic"), QStringLiteral("WhenScrolling"),
                                             QStringLiteral("Always")};
    auto* scroll = new SegmentedPicker(QString(), {{L("自动"), 0}, {L("滚动时"), 1}, {L("始终"), 2}}, 0, card);
    scroll->setObjectName(QStringLiteral("scrollBars"));
    scroll->setValue(scrollValues.indexOf(SystemLook::scrollBars()));
    connect(scroll, &SegmentedPicker::chosen, this, [](qint64 v) {
        SystemLook::write(QStringLiteral("AppleShowScrollBars"), scrollValues.value(int(v)), SystemLook::Scope::global);
        SystemLook::notify();
    });
    reasons.append({L("滚动条"), explain(scroll, QStringLiteral("AppleShowScrollBars"), SystemLook::Scope::global)});
    card->addContent(labelled(L("滚动条"), scroll, card));
    auto* why = new WhyCaption(card);
    why->setObjectName(QStringLiteral("lookUnavailable"));
    why->setItems(reasons);
    card->addContent(why);
    card->addContent(
        note(L("切换浅色/深色第一次会请求控制“系统事件”的权限，请点“好”。侧边栏图标大小对新打开的窗口生效。"), card));
    return card;
}

namespace {

const QStringList positions = {QStringLiteral("left"), QStringLiteral("bottom"), QStringLiteral("right")};
const QStringList effects = {QStringLiteral("genie"), QStringLiteral("scale")};

QSlider* dockSlider(double value, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(16 * sliderScale, 128 * sliderScale);
    slider->setFixedWidth(240);
    slider->setValue(int(std::lround(value * sliderScale)));
    return slider;
}

// A Dock setting the desktop lacks has no value to show: its control shows none.
bool dockLacks(const char* k)
{
    return !SystemLook::unavailable(key(k), SystemLook::Scope::dock).isEmpty();
}

// A slider has no position that means "no value": a dash stands in its place, with
// the reason as its tool tip.
QWidget* sliderOrDash(QSlider* slider, const QString& why, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(slider);
    if (!why.isEmpty()) {
        slider->hide();
        auto* dash = new QLabel(QStringLiteral("—"), box);
        dash->setObjectName(slider->objectName() + QStringLiteral("NoValue"));
        line->addWidget(dash);
        box->setEnabled(false);
        box->setToolTip(why);
    }
    return box;
}

} // namespace

QWidget* AppearanceView::dockCard()
{
    auto* reset = linkButton(L("恢复默认"), nullptr);
    reset->setObjectName(QStringLiteral("resetDock"));
    auto* card = new Card(L("程序坞"), reset);
    connect(reset, &QPushButton::clicked, this, &AppearanceView::resetDock);

    m_dockSize = dockSlider(48, card);
    m_dockSize->setObjectName(QStringLiteral("dockSize"));
    connect(m_dockSize, &QSlider::sliderReleased, this, [this] {
        SystemLook::setDock({{QStringLiteral("tilesize"), qint64(m_dockSize->value() / sliderScale)}});
    });
    // What the desktop lacks is written under the card's controls as well as in
    // their tooltips: a tooltip reaches only whoever hovers.
    QList<WhyCaption::Item> reasons;
    const QString sizeWhy = explainDock(m_dockSize, "tilesize");
    reasons.append({L("大小"), sizeWhy});
    card->addContent(labelled(L("大小"), sliderOrDash(m_dockSize, sizeWhy, card), card));

    auto* magnifyRow = new QWidget(card);
    auto* magnifyLine = new QHBoxLayout(magnifyRow);
    magnifyLine->setContentsMargins(0, 0, 0, 0);
    m_magnify = new Switch(L("放大"), magnifyRow);
    m_magnify->setObjectName(QStringLiteral("magnify"));
    m_magnify->setFixedWidth(labelWidth);
    m_largeSize = dockSlider(80, magnifyRow);
    m_largeSize->setObjectName(QStringLiteral("largeSize"));
    connect(m_magnify, &Switch::toggled, this, [this](bool on) {
        m_largeSize->setEnabled(on);
        SystemLook::setDock({{QStringLiteral("magnification"), on}});
    });
    connect(m_largeSize, &QSlider::sliderReleased, this, [this] {
        SystemLook::setDock({{QStringLiteral("largesize"), qint64(m_largeSize->value() / sliderScale)}});
    });
    // Without magnification the large size has nothing to show; the switch beside
    // it says why.
    const QString magnifyWhy = explainDock(m_magnify, "magnification");
    reasons.append({L("放大"), magnifyWhy});
    if (!magnifyWhy.isEmpty()) {
        explainDock(m_largeSize, "magnification");
        m_largeSize->hide();
    }
    magnifyLine->addWidget(m_magnify);
    magnifyLine->addSpacing(8);
    magnifyLine->addWidget(m_largeSize);
    magnifyLine->addStretch(1);
    card->addContent(magnifyRow);

    m_position = new SegmentedPicker(QString(), {{L("左边"), 0}, {L("底部"), 1}, {L("右边"), 2}}, 0, card);
    m_position->setObjectName(QStringLiteral("position"));
    connect(m_position, &SegmentedPicker::chosen, this, [](qint64 v) {
        SystemLook::setDock({{QStringLiteral("orientation"), positions.value(int(v))}});
    });
    reasons.append({L("位置"), explainDock(m_position, "orientation")});
    card->addContent(labelled(L("位置"), m_position, card));

    m_effect = new SegmentedPicker(QString(), {{L("神奇效果"), 0}, {L("缩放效果"), 1}}, 0, card);
    m_effect->setObjectName(QStringLiteral("effect"));
    connect(m_effect, &SegmentedPicker::chosen, this, [](qint64 v) {
        SystemLook::setDock({{QStringLiteral("mineffect"), effects.value(int(v))}});
    });
    reasons.append({L("最小化效果"), explainDock(m_effect, "mineffect")});
    card->addContent(labelled(L("最小化效果"), m_effect, card));

    m_autohide = new Switch(L("自动隐藏程序坞"), card);
    m_autohide->setObjectName(QStringLiteral("autohide"));
    m_instant = new Switch(L("鼠标移过去立即弹出（去掉隐藏后的延迟和动画）"), card);
    m_instant->setObjectName(QStringLiteral("instant"));
    reasons.append({m_autohide->text(), explainDock(m_autohide, "autohide")});
    m_instantWhy = explainDock(m_instant, "autohide-delay");
    reasons.append({m_instant->text(), m_instantWhy});
    m_largeSizeWhy = m_magnify->isEnabled() ? QString() : m_magnify->toolTip();
    connect(m_autohide, &Switch::toggled, this, [this](bool on) {
        m_instant->setEnabled(on && m_instantWhy.isEmpty());
        SystemLook::setDock({{QStringLiteral("autohide"), on}});
    });
    connect(m_instant, &Switch::toggled, this, [](bool on) {
        SystemLook::setDock({{QStringLiteral("autohide-delay"), on ? QVariant(qint64(0)) : QVariant()},
                             {QStringLiteral("autohide-time-modifier"), on ? QVariant(0.25) : QVariant()}});
    });
    m_recents = new Switch(L("显示最近使用的应用"), card);
    m_recents->setObjectName(QStringLiteral("recents"));
    connect(m_recents, &Switch::toggled, this, [](bool on) {
        SystemLook::setDock({{QStringLiteral("show-recents"), on}});
    });
    reasons.append({m_recents->text(), explainDock(m_recents, "show-recents")});
    for (Switch* s : {m_autohide, m_instant, m_recents})
        card->addContent(s);
    // Resetting does something only where the desktop keeps some of the Dock's keys.
    bool anyHere = false;
    for (const char* k : {"tilesize", "magnification", "orientation", "mineffect", "autohide", "show-recents"})
        anyHere = anyHere || SystemLook::unavailable(key(k), SystemLook::Scope::dock).isEmpty();
    if (!anyHere)
        reasons.append({reset->text(), explainDock(reset, "tilesize")});
    auto* why = new WhyCaption(card);
    why->setObjectName(QStringLiteral("dockUnavailable"));
    why->setItems(reasons);
    card->addContent(why);
    showDock();
    card->addContent(note(L("每次修改程序坞会刷新一下。"), card));
    return card;
}

void AppearanceView::resetDock()
{
    QList<QPair<QString, QVariant>> none;
    for (const char* k : {"tilesize", "magnification", "largesize", "orientation", "autohide", "autohide-delay",
                          "autohide-time-modifier", "mineffect", "show-recents"})
        none.append({key(k), QVariant()});
    SystemLook::setDock(none);
    // The controls show what the keys read now: the page's defaults for keys that are
    // gone, the desktop's own defaults for keys the desktop keeps. Nothing is
    // written again: one write, one Dock restart.
    showDock();
}

void AppearanceView::showDock()
{
    const QSignalBlocker b1(m_dockSize), b2(m_magnify), b3(m_largeSize), b4(m_autohide), b5(m_instant), b6(m_recents),
        b7(m_position), b8(m_effect);
    m_dockSize->setValue(int(std::lround(dockReal("tilesize", 48) * sliderScale)));
    m_magnify->setChecked(dockBool("magnification", false));
    m_largeSize->setValue(int(std::lround(dockReal("largesize", 80) * sliderScale)));
    m_largeSize->setEnabled(m_magnify->isChecked() && m_largeSizeWhy.isEmpty());
    m_position->setValue(positions.indexOf(dockString("orientation", QStringLiteral("bottom"))));
    m_effect->setValue(std::max<qsizetype>(0, effects.indexOf(dockString("mineffect", QStringLiteral("genie")))));
    m_autohide->setChecked(dockBool("autohide", false));
    const auto delay = SystemLook::dockValue(QStringLiteral("autohide-delay"));
    m_instant->setChecked(delay && Plist::isNumber(*delay) && delay->toDouble() == 0);
    m_instant->setEnabled(m_autohide->isChecked() && m_instantWhy.isEmpty());
    m_recents->setChecked(dockBool("show-recents", true));
    // A control of a setting this desktop lacks shows no value, not the one the
    // page would assume.
    m_magnify->setNoValue(dockLacks("magnification"));
    m_autohide->setNoValue(dockLacks("autohide"));
    m_instant->setNoValue(dockLacks("autohide-delay"));
    m_recents->setNoValue(dockLacks("show-recents"));
    if (dockLacks("orientation"))
        m_position->setValue(-1);
    if (dockLacks("mineffect"))
        m_effect->setValue(-1);
}

void AppearanceView::pickImage()
{
    if (const auto picked = m_chooser(this, false))
        m_w.set(*picked, WallpaperTargets::current());
}

void AppearanceView::pickFolder()
{
    const auto picked = m_chooser(this, true);
    if (!picked)
        return;
    Defaults::standard().set(key(WallpaperKeys::folder), *picked);
    writeSetting(WallpaperKeys::rotate, true);
}

void AppearanceView::refreshSettings()
{
    PreferenceDomain& d = Defaults::standard();
    const QString folder = d.string(key(WallpaperKeys::folder)).value_or(QString());
    const bool rotate = d.boolValue(key(WallpaperKeys::rotate));
    const bool daily = d.boolValue(key(WallpaperKeys::bingDaily));
    const qint64 minutes =
        d.object(key(WallpaperKeys::rotateMinutes)) ? d.integer(key(WallpaperKeys::rotateMinutes)) : 60;

    const WallpaperTarget target = WallpaperTargets::current();
    m_target->setValue(qint64(target));
    const WallpaperTarget stored = WallpaperTargets::stored();
    m_targetFallback->setVisible(stored != target);
    if (stored != target)
        m_targetFallback->setText(L("保存的选择是“{0}”，但这个桌面用不了：{1}。现在只设为桌面。",
                                    stored == WallpaperTarget::both ? L("桌面和屏保") : L("屏幕保护"),
                                    WallpaperManager::screensaverUnavailable()));
    m_rotate->setChecked(rotate);
    m_rotate->setEnabled(!folder.isEmpty());
    m_folder->setText(folder.isEmpty() ? L("选择文件夹…") : QFileInfo(folder).fileName());
    m_minutes->setCurrentIndex(m_minutes->findData(int(minutes)));
    m_bingDaily->setChecked(daily);
    m_bingDaily->setEnabled(!rotate);

    // The timer follows these four settings whoever changed them.
    const QVariantList timerSettings{folder, rotate, daily, minutes};
    const QVariant previous = property("timerSettings");
    setProperty("timerSettings", timerSettings);
    if (previous.isValid() && previous.toList() != timerSettings)
        m_w.sync();
}

void AppearanceView::refreshModel()
{
    m_reveal->setEnabled(m_w.current().has_value());
    // A backup made in another session cannot be put back where there is no
    // screen-saver picture.
    m_restore->setVisible(FS::exists(WallpaperManager::backupFile())
                          && WallpaperManager::screensaverUnavailable().isEmpty());
    for (QAbstractButton* cell : std::as_const(m_bingCells))
        cell->setEnabled(!m_w.busy());
    const auto message = m_w.message();
    m_message->setVisible(message.has_value());
    if (!message)
        return;
    const QColor colour = Style::tint(message->ok ? Style::Tint::green : Style::Tint::orange);
    m_messageIcon->setPixmap(Symbols::pixmap(message->ok ? QStringLiteral("checkmark.circle.fill")
                                                         : QStringLiteral("exclamationmark.triangle"),
                                             16, colour, devicePixelRatioF()));
    m_messageText->setText(message->text);
    Style::setTextColor(m_messageText, colour);
}
