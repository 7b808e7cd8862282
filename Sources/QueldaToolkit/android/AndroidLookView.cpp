/*
 * Shows the selected phone's look as a wallpaper card and a theme card, and passes what the user
 * picks to AndroidManager. The controls keep no truth of their own: refresh sets them from
 * manager.look(), after a pick and whenever the manager reports a new look or a change of its busy
 * state. The font slider is the exception, as the user may be dragging it: it is moved only when
 * the view is shown or when the scale read from the phone differs from m_seenFontScale. Both cards
 * must be built before the first showFont or refresh, which use their widgets.
 */
#include "AndroidLookView.h"

#include "AndroidManager.h"
#include "Card.h"
#include "FS.h"
#include "Localization.h"
#include "Roots.h"
#include "SegmentedPicker.h"
#include "Style.h"
#include "SymbolLabel.h"

#include <QAbstractButton>
#include <QConicalGradient>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The slider moves in steps of 0.05 from 0.85 to 1.3: its positions are twentieths.
constexpr int fontSteps = 20;
// In twentieths, 17 is 0.85 and 26 is 1.3.
constexpr int fontLowest = 17;
constexpr int fontHighest = 26;

// The position of a word is the value of its segment in the night picker, so the two orders must
// match; refresh looks words up here the other way.
const QStringList nightWords = {QStringLiteral("no"), QStringLiteral("yes"), QStringLiteral("auto")};
// Indexed by the values of the animation picker's segments: off, fast, normal.
constexpr double animationScales[] = {0.0, 0.5, 1.0};

// The phone may hold a scale that is not offered here, so each is given to a segment: 0 is off,
// anything else below 1 is fast (0.25 as well as 0.5), and 1 or more is normal (1.5 too).
int animationIndex(double scale)
{
    if (scale == 0)
        return 0;
    return scale < 1 ? 1 : 2;
}

// A round colour button; the chosen colour wears a white dot.
class AccentSwatch : public QAbstractButton {
public:
    AccentSwatch(const AndroidLookView::Accent& accent, QWidget* parent)
        : QAbstractButton(parent)
        , m_accent(accent)
    {
        setObjectName(QStringLiteral("accentSwatch"));
        // A click toggles the check mark by itself; the refresh that follows puts it back to what
        // the phone reported.
        setCheckable(true);
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        // The button shows no text, so the label is given as a tooltip and to screen readers.
        setToolTip(accent.label);
        setAccessibleName(accent.label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half a pixel in from each side, so the smoothed edge of the circle is not cut off by the
        // widget's border.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_accent.palette) {
            p.setBrush(m_accent.swatch);
        } else {
            // Following the wallpaper has no one colour: the wheel of them all.
            QConicalGradient wheel(circle.center(), 90);
            // Red stands at both ends, so the wheel closes without a visible seam.
            const QColor colours[] = {Style::tint(Style::Tint::red),      Style::tint(Style::Tint::orange),
                                      QColor::fromRgbF(1.0f, 0.8f, 0.0f), Style::tint(Style::Tint::green),
                                      Style::tint(Style::Tint::blue),     Style::tint(Style::Tint::purple),
                                      Style::tint(Style::Tint::red)};
            // Seven stops with six gaps between them: i / 6 runs from 0 to exactly 1.
            for (int i = 0; i < 7; ++i)
                wheel.setColorAt(i / 6.0, colours[i]);
            p.setBrush(wheel);
        }
        p.drawEllipse(circle);
        if (isChecked()) {
            p.setBrush(Qt::white);
            p.drawEllipse(circle.center(), 3, 3);
        }
    }

private:
    AndroidLookView::Accent m_accent;
};

} // namespace

// The table is built at the first call and then shared. Its order matters: buildThemeCard makes
// the swatches in this order and refresh matches them by position. The codes are in upper case
// because parseLook upper-cases the phone's value and refresh compares the two exactly.
const QList<AndroidLookView::Accent>& AndroidLookView::accents()
{
    static const QList<Accent> table = [] {
        const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
        return QList<Accent>{
            {std::nullopt, L("跟随壁纸"), Qt::transparent},
            {QStringLiteral("4285F4"), L("蓝色"), rgb(0.26, 0.52, 0.96)},
            {QStringLiteral("00ACC1"), L("青色"), rgb(0.00, 0.67, 0.76)},
            {QStringLiteral("34A853"), L("绿色"), rgb(0.20, 0.66, 0.33)},
            {QStringLiteral("FBBC05"), L("黄色"), rgb(0.98, 0.74, 0.02)},
            {QStringLiteral("FF7043"), L("橙色"), rgb(1.00, 0.44, 0.26)},
            {QStringLiteral("EA4335"), L("红色"), rgb(0.92, 0.26, 0.21)},
            {QStringLiteral("E91E63"), L("粉色"), rgb(0.91, 0.12, 0.39)},
            {QStringLiteral("9C27B0"), L("紫色"), rgb(0.61, 0.15, 0.69)},
            {QStringLiteral("607D8B"), L("灰蓝"), rgb(0.38, 0.49, 0.55)},
        };
    }();
    return table;
}

// Finds the offered size nearest to the phone's density. Both sides are scaled by ten to stay
// whole: for 462 of 440, ten tenths are 4620 - 4400 = 220 away and eleven tenths 4840 - 4620 = 220
// away.
int AndroidLookView::densityIndex(int density, int physicalDensity)
{
    // Compared in whole numbers: 462 of 440 lies exactly between 1.0 and 1.1, and
    // floating point would decide that tie by its rounding.
    const qint64 base = std::max(physicalDensity, 1);
    int best = 0;
    // Negative means that nothing has been compared yet, so the first size is taken whatever its
    // distance.
    qint64 bestDistance = -1;
    for (int i = 0; i < int(std::size(densityTenths)); ++i) {
        const qint64 distance = std::llabs(qint64(density) * 10 - densityTenths[i] * base);
        // Strictly less, so a tie stays with the earlier size in the table.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Gives the density to send for a segment, or nothing for the default one, which setDensity turns
// into "wm density reset" rather than a fixed number. An index outside the table gives nothing as
// well.
std::optional<int> AndroidLookView::densityFor(int index, int physicalDensity)
{
    if (index == 1 || index < 0 || index >= int(std::size(densityTenths)))
        return std::nullopt;
    // The division drops the remainder: eleven tenths of 445 are 489, not 489.5. Multiplying first
    // in 64 bits keeps the digit and cannot overflow.
    return int(qint64(physicalDensity) * densityTenths[index] / 10);
}

// The view keeps a reference to the manager, which therefore has to outlive it.
AndroidLookView::AndroidLookView(AndroidManager& manager, DesktopWallpapers wallpapers, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_wallpapers(std::move(wallpapers))
{
    setObjectName(QStringLiteral("lookView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(buildWallpaperCard());
    column->addWidget(buildThemeCard());

    connect(&manager, &AndroidManager::lookChanged, this, &AndroidLookView::lookChanged);
    connect(&manager, &AndroidManager::busyChanged, this, &AndroidLookView::refresh);
    // Remembers the value the slider is about to show, so that a reload bringing the same one
    // leaves the slider alone.
    m_seenFontScale = manager.look() ? std::optional<double>(manager.look()->fontScale) : std::nullopt;
    showFont(m_seenFontScale.value_or(1.0));
    refresh();
}

QWidget* AndroidLookView::buildWallpaperCard()
{
    auto* card = new Card(L("手机壁纸"), nullptr, this);
    card->setObjectName(QStringLiteral("wallpaperCard"));
    auto* intro =
        Style::label(L("把图片发到手机，并在手机上打开系统的“设为壁纸”界面，在手机上选择设为主屏幕、锁屏或两者。"),
                     Style::Text::callout, card, true);
    intro->setWordWrap(true);
    card->addContent(intro);

    // The three buttons share one parent so that refresh can disable them together while the
    // manager is busy.
    m_wallpaperButtons = new QWidget(card);
    m_wallpaperButtons->setObjectName(QStringLiteral("wallpaperButtons"));
    auto* line = new QHBoxLayout(m_wallpaperButtons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* pick = new QPushButton(L("选择图片…"), m_wallpaperButtons);
    pick->setObjectName(QStringLiteral("pickImage"));
    pick->setDefault(true);
    connect(pick, &QPushButton::clicked, this, &AndroidLookView::pickImage);
    line->addWidget(pick);

    auto* desktop = new QPushButton(L("用 Mac 当前的壁纸"), m_wallpaperButtons);
    desktop->setObjectName(QStringLiteral("desktopPicture"));
    connect(desktop, &QPushButton::clicked, this, [this] {
        // The source of the desktop picture may not have been supplied; the click then does
        // nothing, as it does when there is no picture to send.
        if (!m_wallpapers.current)
            return;
        if (const std::optional<QString> picture = m_wallpapers.current())
            m_manager.sendWallpaper(*picture);
    });
    line->addWidget(desktop);

    auto* daily = new QPushButton(L("今日必应壁纸"), m_wallpaperButtons);
    daily->setObjectName(QStringLiteral("dailyPicture"));
    connect(daily, &QPushButton::clicked, this, [this] {
        if (!m_wallpapers.todayBing)
            return;
        // The image may take a while to arrive; it goes to the phone even when the
        // tab has been left meanwhile, as the user asked.
        const QPointer<AndroidManager> manager(&m_manager);
        // The callback captures the guarded pointer and not `this`, so it does not depend on the
        // view still existing. The pointer reads null once the manager is gone, and an absent
        // picture sends nothing.
        m_wallpapers.todayBing([manager](std::optional<QString> picture) {
            if (manager && picture)
                manager->sendWallpaper(*picture);
        });
    });
    line->addWidget(daily);
    line->addStretch(1);
    card->addContent(m_wallpaperButtons);
    return card;
}

// Puts a title before a control. The new row becomes the parent of `content` and so owns it,
// whatever parent it was made with.
QWidget* AndroidLookView::row(const QString& label, QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* title = Style::label(label, Style::Text::body, row);
    // One width for all titles, so that the controls of the rows line up.
    title->setFixedWidth(80);
    line->addWidget(title);
    content->setParent(row);
    line->addWidget(content);
    line->addStretch(1);
    return row;
}

QWidget* AndroidLookView::buildThemeCard()
{
    auto* card = new Card(L("主题"), nullptr, this);
    card->setObjectName(QStringLiteral("themeCard"));
    // The indicator and m_controls take turns: refresh shows the first until a look has been read
    // and the second from then on.
    m_loading = busyIndicator(card);
    card->addContent(m_loading);

    m_controls = new QWidget(card);
    m_controls->setObjectName(QStringLiteral("themeControls"));
    auto* column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_night = new SegmentedPicker(QString(), {{L("浅色"), 0}, {L("深色"), 1}, {L("自动"), 2}}, 0, m_controls);
    m_night->setObjectName(QStringLiteral("nightPicker"));
    connect(m_night, &SegmentedPicker::chosen, this, [this](qint64 index) {
        // For an index outside the list value() gives an empty string, which setNight ignores.
        m_manager.setNight(nightWords.value(int(index)));
        // Puts the picker back to the value last read; the pick shows once a newly read look
        // contains it.
        refresh();
    });
    column->addWidget(row(L("深色模式"), m_night, m_controls));

    auto* swatches = new QWidget(m_controls);
    auto* swatchLine = new QHBoxLayout(swatches);
    swatchLine->setContentsMargins(0, 0, 0, 0);
    swatchLine->setSpacing(10);
    for (const Accent& accent : accents()) {
        auto* swatch = new AccentSwatch(accent, swatches);
        // The palette is copied into the handler. It is empty for the wallpaper entry, and
        // setAccent then writes the wallpaper as the colour source.
        connect(swatch, &QAbstractButton::clicked, this, [this, palette = accent.palette] {
            m_manager.setAccent(palette);
            refresh();
        });
        swatchLine->addWidget(swatch);
        // Kept in step with accents(): refresh takes the swatch and the entry with the same
        // position.
        m_swatches.append(swatch);
    }
    m_accentRow = row(L("主题色"), swatches, m_controls);
    m_accentRow->setObjectName(QStringLiteral("accentRow"));
    column->addWidget(m_accentRow);
    m_accentNote = Style::label(
        L("主题色在原生安卓 12 及以上有效（Pixel、摩托罗拉等）；小米、华为、OPPO、vivo 请用手机自带的主题商店。"),
        Style::Text::caption, m_controls, true);
    m_accentNote->setObjectName(QStringLiteral("accentNote"));
    m_accentNote->setWordWrap(true);
    column->addWidget(m_accentNote);

    auto* fontLine = new QWidget(m_controls);
    auto* fontRow = new QHBoxLayout(fontLine);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontRow->setSpacing(10);
    m_fontSlider = new QSlider(Qt::Horizontal, fontLine);
    m_fontSlider->setObjectName(QStringLiteral("fontSlider"));
    // Set before valueChanged is connected: the range moves the slider from 0 up to 17, and the
    // handler would send that to the phone as a font scale of 0.85.
    m_fontSlider->setRange(fontLowest, fontHighest);
    // A click on the track moves one step of 0.05; the default page step of 10 would cross the
    // whole range of 9.
    m_fontSlider->setPageStep(1);
    m_fontSlider->setFixedWidth(220);
    fontRow->addWidget(m_fontSlider);
    m_fontValue = Style::label(QString(), Style::Text::body, fontLine, true);
    m_fontValue->setObjectName(QStringLiteral("fontValue"));
    // Wide enough for "130%", so the row does not shift while dragging.
    m_fontValue->setMinimumWidth(m_fontValue->fontMetrics().horizontalAdvance(QStringLiteral("000%")));
    fontRow->addWidget(m_fontValue);
    // The label follows the drag; the phone is told once the drag ends (a click on
    // the track or a key press ends it at once).
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int position) {
        // Position 23 becomes 1.15, shown as "115%".
        m_font = double(position) / fontSteps;
        m_fontValue->setText(QString::number(m_font * 100, 'f', 0) + u'%');
        if (!m_fontSlider->isSliderDown())
            m_manager.setFontScale(m_font);
    });
    // valueChanged held back while the slider was down, so the final value is sent here.
    connect(m_fontSlider, &QSlider::sliderReleased, this, [this] { m_manager.setFontScale(m_font); });
    column->addWidget(row(L("字体大小"), fontLine, m_controls));

    m_density =
        new SegmentedPicker(QString(), {{L("小"), 0}, {L("默认"), 1}, {L("大"), 2}, {L("更大"), 3}}, 0, m_controls);
    m_density->setObjectName(QStringLiteral("densityPicker"));
    connect(m_density, &SegmentedPicker::chosen, this, [this](qint64 index) {
        // The density is worked out from the phone's physical one, so without a look there is
        // nothing to send.
        if (const auto& look = m_manager.look())
            m_manager.setDensity(densityFor(int(index), look->physicalDensity));
        refresh();
    });
    m_densityRow = row(L("显示大小"), m_density, m_controls);
    m_densityRow->setObjectName(QStringLiteral("densityRow"));
    column->addWidget(m_densityRow);

    m_animation = new SegmentedPicker(QString(), {{L("关闭"), 0}, {L("快"), 1}, {L("正常"), 2}}, 0, m_controls);
    m_animation->setObjectName(QStringLiteral("animationPicker"));
    connect(m_animation, &SegmentedPicker::chosen, this, [this](qint64 index) {
        // The clamp keeps the index inside the three scales whatever value the picker hands over.
        m_manager.setAnimation(animationScales[std::clamp(int(index), 0, 2)]);
        refresh();
    });
    column->addWidget(row(L("动画速度"), m_animation, m_controls));

    auto* note = Style::label(L("动画调快或关闭后手机用起来更跟手。所有设置随时可以改回来。"), Style::Text::caption,
                              m_controls, true);
    note->setWordWrap(true);
    column->addWidget(note);
    card->addContent(m_controls);
    return card;
}

void AndroidLookView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; only a show from within the program reads the phone again.
    if (event->spontaneous())
        return;
    // The slider starts from the phone's value as last read, not from 100 %: the
    // reload below changes nothing when the phone's value is what was read before.
    m_seenFontScale = m_manager.look() ? std::optional<double>(m_manager.look()->fontScale) : std::nullopt;
    showFont(m_seenFontScale.value_or(1.0));
    m_manager.loadLook();
}

// Any setting's change ends in a reload of the whole look. The slider is moved only if the font
// scale itself differs from the one last seen, so that changing, say, the night mode does not pull
// it away from under the user's hand.
void AndroidLookView::lookChanged()
{
    const std::optional<double> scale =
        m_manager.look() ? std::optional<double>(m_manager.look()->fontScale) : std::nullopt;
    if (scale != m_seenFontScale) {
        m_seenFontScale = scale;
        showFont(scale.value_or(1.0));
    }
    refresh();
}

// Shows a scale that came from the phone without sending it back. m_font and the label keep the
// exact value while the slider takes the nearest position: 1.5 would be position 30, so the slider
// stops at 26 and the label reads "150%".
void AndroidLookView::showFont(double font)
{
    m_font = font;
    {
        // Without the blocker the valueChanged handler would replace m_font by the rounded step
        // and send it to the phone.
        const QSignalBlocker quiet(m_fontSlider);
        m_fontSlider->setValue(std::clamp(int(std::lround(font * fontSteps)), fontLowest, fontHighest));
    }
    // Written here because the blocked handler, which otherwise updates the label, did not run.
    m_fontValue->setText(QString::number(font * 100, 'f', 0) + u'%');
}

// Can be called at any time once the cards exist. It does not touch the font slider, which
// showFont alone sets from the phone's value.
void AndroidLookView::refresh()
{
    m_wallpaperButtons->setEnabled(!m_manager.busy());

    const std::optional<AndroidLook>& look = m_manager.look();
    m_loading->setVisible(!look);
    m_controls->setVisible(look.has_value());
    if (!look)
        return;
    // A word that is not in the list gives -1, which is no segment's value.
    m_night->setValue(nightWords.indexOf(look->night));

    // API level 31 is Android 12, the first version the note below the swatches names.
    const bool offersAccents = look->sdk >= 31;
    m_accentRow->setVisible(offersAccents);
    m_accentNote->setVisible(offersAccents);
    // With no preset on the phone both sides are empty, so the wallpaper swatch is checked; a
    // preset that is not in the table leaves all of them unchecked. setChecked does not emit
    // clicked, so nothing is sent from here.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setChecked(accents()[i].palette == look->accent);

    // Without a physical density the sizes have nothing to be a fraction of, so the row is hidden.
    m_densityRow->setVisible(look->physicalDensity > 0);
    m_density->setValue(densityIndex(look->density, look->physicalDensity));
    m_animation->setValue(animationIndex(look->animation));
}

void AndroidLookView::pickImage()
{
    const QString pictures = Roots::userFolder(Roots::UserFolder::pictures);
    // Starts in the home folder when the pictures folder does not exist.
    auto* dialog = new QFileDialog(this, L("选择图片…"), QDir(pictures).exists() ? pictures : FS::home());
    dialog->setObjectName(QStringLiteral("imageDialog"));
    // The dialog outlives this call and deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Linux names are case-sensitive: each extension in both spellings.
    QStringList patterns;
    for (const char* extension : {"png", "jpg", "jpeg", "heic", "heif", "webp", "gif", "bmp", "tif", "tiff"}) {
        patterns << QStringLiteral("*.") + QLatin1String(extension);
        patterns << QStringLiteral("*.") + QString::fromLatin1(extension).toUpper();
    }
    // The filter takes the patterns in brackets, separated by spaces: "(*.png *.PNG *.jpg ...)".
    dialog->setNameFilter(L("图片") + QStringLiteral(" (") + patterns.join(u' ') + u')');
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { m_manager.sendWallpaper(path); });
    // open() returns at once, so the choice arrives through fileSelected; when the dialog is
    // cancelled that signal does not come and nothing is sent.
    dialog->open();
}
