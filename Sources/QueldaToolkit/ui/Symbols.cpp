#include "Symbols.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

namespace {

const char* const kFallback = "applications-system-symbolic";

const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> map = [] {
        const std::pair<const char*, const char*> rows[] = {
            // Pages and groups.
            {"house", "user-home-symbolic"},
            // Review lists, banners and the feedback page.
            {"checkmark.shield", "security-high-symbolic"},
            {"checkmark.shield.fill", "security-high-symbolic"},
            {"exclamationmark.shield.fill", "security-low-symbolic"},
            {"display.2", "video-display-symbolic"},
            {"terminal", "utilities-terminal-symbolic"},
            {"checkmark.seal", "emblem-ok-symbolic"},
            {"checkmark.circle", "emblem-ok-symbolic"},
            {"doc.text.magnifyingglass", "edit-find-symbolic"},
            {"questionmark.app.dashed", "dialog-question-symbolic"},
            {"photo.badge.plus", "insert-image-symbolic"},
            {"square.grid.2x2", "view-app-grid-symbolic"},
            {"trash.circle", "user-trash-full-symbolic"},
            {"folder.badge.questionmark", "folder-visiting-symbolic"},
            {"camera.viewfinder", "applets-screenshooter-symbolic"},
            {"doc.on.doc", "edit-copy-symbolic"},
            {"hammer", "applications-engineering-symbolic"},
            {"photo.on.rectangle.angled", "folder-pictures-symbolic"},
            {"gauge.with.dots.needle.33percent", "utilities-system-monitor-symbolic"},
            {"gauge.with.dots.needle.50percent", "utilities-system-monitor-symbolic"},
            {"list.bullet.rectangle", "view-list-bullet-symbolic"},
            {"computermouse", "input-mouse-symbolic"},
            {"battery.75percent", "battery-level-70-symbolic"},
            {"battery.100.bolt", "battery-level-100-charged-symbolic"},
            {"power", "system-shutdown-symbolic"},
            {"lock.shield", "security-high-symbolic"},
            {"network", "network-workgroup-symbolic"},
            {"wand.and.stars", "preferences-other-symbolic"},
            {"doc.on.clipboard", "edit-paste-symbolic"},
            {"square.grid.3x3.fill", "view-grid-symbolic"},
            {"archivebox", "package-x-generic-symbolic"},
            {"smartphone", "phone-symbolic"},
            {"iphone", "phone-apple-iphone-symbolic"},
            {"iphone.gen3", "phone-apple-iphone-symbolic"},
            {"paintpalette", "color-select-symbolic"},
            {"bubble.left.and.exclamationmark.bubble.right", "chat-message-new-symbolic"},
            {"cpu", "computer-symbolic"},
            {"chart.pie", "drive-multidisk-symbolic"},
            {"gearshape", "emblem-system-symbolic"},
            {"gearshape.2", "preferences-system-symbolic"},
            {"sparkles", "starred-symbolic"},
            {"bolt", "thunderbolt-symbolic"},
            // Sidebar, dashboard and permissions.
            {"magnifyingglass", "system-search-symbolic"},
            {"xmark.circle.fill", "edit-clear-symbolic"},
            {"chevron.right", "go-next-symbolic"},
            {"chevron.down", "go-down-symbolic"},
            {"trash", "user-trash-symbolic"},
            {"internaldrive", "drive-harddisk-symbolic"},
            {"memorychip", "media-flash-symbolic"},
            {"bell.badge", "preferences-system-notifications-symbolic"},
            {"accessibility", "preferences-desktop-accessibility-symbolic"},
            {"lock", "system-lock-screen-symbolic"},
            {"checkmark.circle.fill", "emblem-ok-symbolic"},
            {"arrow.uturn.backward.circle", "edit-undo-symbolic"},
            {"hand.raised", "preferences-system-privacy-symbolic"},
            {"info.circle", "dialog-information-symbolic"},
            // Common symbols of the other pages.
            {"folder", "folder-symbolic"},
            {"doc", "text-x-generic-symbolic"},
            {"text.alignleft", "format-justify-left-symbolic"},
            {"pin.fill", "view-pin-symbolic"},
            {"doc.zipper", "x-office-document-symbolic"},
            {"photo", "image-x-generic-symbolic"},
            {"film", "video-x-generic-symbolic"},
            {"video.fill", "camera-video-symbolic"},
            {"lock.iphone", "system-lock-screen-symbolic"},
            {"plus", "list-add-symbolic"},
            {"minus", "list-remove-symbolic"},
            {"xmark", "window-close-symbolic"},
            {"checkmark", "object-select-symbolic"},
            {"arrow.clockwise", "view-refresh-symbolic"},
            {"exclamationmark.triangle", "dialog-warning-symbolic"},
            {"ellipsis.circle", "view-more-horizontal-symbolic"},
            {"puzzlepiece.extension", "application-x-addon-symbolic"},
            {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
            {"play.fill", "media-playback-start-symbolic"},
            {"pause.fill", "media-playback-pause-symbolic"},
            {"stop.fill", "media-playback-stop-symbolic"},
            {"keyboard", "input-keyboard-symbolic"},
            // Peripheral batteries.
            {"headphones", "audio-headphones-symbolic"},
            {"magicmouse", "input-mouse-symbolic"},
            {"rectangle.and.hand.point.up.left", "input-touchpad-symbolic"},
            {"wifi", "network-wireless-symbolic"},
            {"camera", "camera-photo-symbolic"},
            {"mic", "audio-input-microphone-symbolic"},
            {"speaker.wave.2", "audio-speakers-symbolic"},
            {"sun.max", "display-brightness-symbolic"},
            {"moon", "weather-clear-night-symbolic"},
            {"display", "video-display-symbolic"},
            {"square.and.arrow.up", "send-to-symbolic"},
            {"square.and.arrow.down", "document-save-symbolic"},
            {"paperplane", "mail-send-symbolic"},
            {"link", "insert-link-symbolic"},
            {"eye", "view-reveal-symbolic"},
            {"clock", "document-open-recent-symbolic"},
            {"questionmark.circle", "help-about-symbolic"},
            {"arrow.down.circle", "software-update-available-symbolic"},
            {"thermometer", "weather-clear-symbolic"},
            {"fanblades", "weather-windy-symbolic"},
            {"externaldrive", "drive-removable-media-symbolic"},
            // The monitor's panel, floating window and pages.
            {"macwindow", "focus-windows-symbolic"},
            {"bolt.fill", "thunderbolt-symbolic"},
            {"web.camera", "camera-web-symbolic"},
            {"cup.and.saucer", "preferences-desktop-screensaver-symbolic"},
            {"cup.and.saucer.fill", "preferences-desktop-screensaver-symbolic"},
            {"speedometer", "power-profile-performance-symbolic"},
            {"apple.logo", "computer-symbolic"},
            // The Android page.
            {"hand.tap", "input-touchpad-symbolic"},
            {"photo.on.rectangle", "folder-pictures-symbolic"},
            {"shippingbox", "package-x-generic-symbolic"},
            {"rectangle.on.rectangle", "view-dual-symbolic"},
            {"chevron.left", "go-previous-symbolic"},
            {"folder.fill", "folder-symbolic"},
            {"film", "video-x-generic-symbolic"},
            {"music.note", "audio-x-generic-symbolic"},
            {"doc.text", "x-office-document-symbolic"},
            {"doc.zipper", "package-x-generic-symbolic"},
            // The utilities page.
            {"cup.and.saucer.fill", "preferences-desktop-screensaver-symbolic"},
            {"eye.slash", "view-conceal-symbolic"},
            {"doc.badge.ellipsis", "document-properties-symbolic"},
            {"textformat", "font-x-generic-symbolic"},
            {"dock.rectangle", "preferences-desktop-multitasking-symbolic"},
            {"sun.min", "weather-clear-symbolic"},
            {"speaker", "audio-volume-low-symbolic"},
            {"speaker.wave.3", "audio-volume-high-symbolic"},
        };
        QHash<QString, QString> m;
        for (const auto& [symbol, name] : rows)
            m.insert(QString::fromLatin1(symbol), QString::fromLatin1(name));
        return m;
    }();
    return map;
}

// Desktops without a theme of their own (or the offscreen platform) still find the
// Adwaita icons through the fallback theme.
void ensureFallbackTheme()
{
    static const bool done = [] {
        // Without a desktop's platform theme Qt looks only in its resources.
        QStringList paths = QIcon::themeSearchPaths();
        QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
        if (dataDirs.isEmpty())
            dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
        for (const QString& dir : dataDirs) {
            const QString icons = dir + QStringLiteral("/icons");
            if (!paths.contains(icons))
                paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

// The theme's symbol in the one fixed colour it comes in; null when the theme has
// neither it nor the fallback.
QIcon themeSymbol(const QString& name)
{
    ensureFallbackTheme();
    QIcon result = QIcon::fromTheme(name);
    if (result.isNull())
        result = QIcon::fromTheme(QString::fromLatin1(kFallback));
    return result;
}

// The theme symbol `name` (drawn from `source`) centred in a transparent pixmap of
// `device` pixels, every pixel it covers in `colour`. Kept in Qt's pixmap cache:
// buttons paint their symbols often.
QPixmap tintedPixmap(const QString& name, const QIcon& source, const QSize& device, qreal ratio, QIcon::State state,
                     const QColor& colour)
{
    const QString key = QStringLiteral("quelda-symbol-%1/%2-%3x%4-%5-%6-%7")
                            .arg(QIcon::themeName(), name)
                            .arg(device.width())
                            .arg(device.height())
                            .arg(ratio)
                            .arg(int(state))
                            .arg(colour.rgba());
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    out = QPixmap(device);
    out.fill(Qt::transparent);
    const QPixmap drawn = source.pixmap(device, QIcon::Normal, state);
    if (!drawn.isNull()) {
        QPainter p(&out);
        const QSize size = drawn.size().scaled(device, Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint((device.width() - size.width()) / 2, (device.height() - size.height()) / 2), size),
                     drawn);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), colour);
    }
    out.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, out);
    return out;
}

// A symbol drawn in the text colour of the application's palette at the moment it
// is painted, so a button's symbol stays visible on the dark palette and follows a
// switch of appearance. Theme symbols come in one fixed dark colour.
class PaletteSymbolEngine : public QIconEngine {
public:
    PaletteSymbolEngine(QString name, QIcon source)
        : m_name(std::move(name))
        , m_source(std::move(source))
    {
    }

    QIconEngine* clone() const override { return new PaletteSymbolEngine(m_name, m_source); }
    bool isNull() override { return m_source.isNull(); }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.availableSizes(mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::ButtonText)
            : mode == QIcon::Selected                 ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                                      : palette.color(QPalette::Active, QPalette::ButtonText);
        return tintedPixmap(m_name, m_source, size * scale, scale, state, colour);
    }

private:
    QString m_name;
    QIcon m_source;
};

} // namespace

namespace Symbols {

QString iconName(const QString& symbol)
{
    return table().value(symbol, QString::fromLatin1(kFallback));
}

bool isKnown(const QString& symbol)
{
    return table().contains(symbol);
}

QIcon icon(const QString& symbol)
{
    const QString name = iconName(symbol);
    QIcon result = themeSymbol(name);
    return result.isNull() ? result : QIcon(new PaletteSymbolEngine(name, result));
}

QIcon appIcon(const QString& nameOrPath)
{
    ensureFallbackTheme();
    QIcon result;
    if (nameOrPath.startsWith(u'/')) {
        if (QFileInfo(nameOrPath).isFile())
            result = QIcon(nameOrPath);
    } else if (!nameOrPath.isEmpty()) {
        result = QIcon::fromTheme(nameOrPath);
    }
    if (result.isNull())
        result = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return result;
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(size * devicePixelRatio));
    const QString name = iconName(symbol);
    return tintedPixmap(name, themeSymbol(name), QSize(device, device), devicePixelRatio, QIcon::Off, color);
}

QIcon tinted(const QString& symbol, const QColor& color)
{
    QIcon result;
    for (int size : {16, 24, 32, 48})
        result.addPixmap(pixmap(symbol, size, color));
    return result;
}

} // namespace Symbols
