#include "Symbols.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

namespace {

// The drawing of a name the table does not know: a plain application shape, never
// a blank.
const char* const kFallback = "app";

// Symbol names as the pages use them, to the drawing that shows each (one drawing
// may serve several names).
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> map = [] {
        const std::pair<const char*, const char*> rows[] = {
            // Pages and groups.
            {"house", "house"},
            // Review lists, banners and the feedback page.
            {"checkmark.shield", "checkmark.shield"},
            {"checkmark.shield.fill", "checkmark.shield.fill"},
            {"exclamationmark.shield.fill", "exclamationmark.shield.fill"},
            {"display.2", "display.2"},
            {"terminal", "terminal"},
            {"checkmark.seal", "checkmark.seal"},
            {"checkmark.circle", "checkmark.circle"},
            {"doc.text.magnifyingglass", "doc.text.magnifyingglass"},
            {"questionmark.app.dashed", "questionmark.app.dashed"},
            {"photo.badge.plus", "photo.badge.plus"},
            {"square.grid.2x2", "square.grid.2x2"},
            {"trash.circle", "trash.circle"},
            {"folder.badge.questionmark", "folder.badge.questionmark"},
            {"camera.viewfinder", "camera.viewfinder"},
            {"doc.on.doc", "doc.on.doc"},
            {"hammer", "hammer"},
            {"photo.on.rectangle.angled", "photo.on.rectangle"},
            {"gauge.with.dots.needle.33percent", "gauge.33"},
            {"gauge.with.dots.needle.50percent", "gauge.50"},
            {"list.bullet.rectangle", "list.bullet.rectangle"},
            {"computermouse", "computermouse"},
            {"battery.75percent", "battery.75percent"},
            {"battery.100.bolt", "battery.100.bolt"},
            {"power", "power"},
            {"lock.shield", "lock.shield"},
            {"network", "network"},
            {"wand.and.stars", "wand.and.stars"},
            {"doc.on.clipboard", "doc.on.clipboard"},
            {"square.grid.3x3.fill", "square.grid.3x3.fill"},
            {"archivebox", "archivebox"},
            {"smartphone", "smartphone"},
            {"iphone", "iphone"},
            {"iphone.gen3", "iphone"},
            {"paintpalette", "paintpalette"},
            {"bubble.left.and.exclamationmark.bubble.right", "bubbles.exclamationmark"},
            {"cpu", "cpu"},
            {"chart.pie", "chart.pie"},
            {"gearshape", "gearshape"},
            {"gearshape.2", "gearshape.2"},
            {"sparkles", "sparkles"},
            {"bolt", "bolt"},
            // Sidebar, dashboard and permissions.
            {"magnifyingglass", "magnifyingglass"},
            {"xmark.circle.fill", "xmark.circle.fill"},
            {"chevron.right", "chevron.right"},
            {"chevron.down", "chevron.down"},
            {"trash", "trash"},
            {"internaldrive", "internaldrive"},
            {"memorychip", "memorychip"},
            {"bell.badge", "bell.badge"},
            {"accessibility", "accessibility"},
            {"lock", "lock"},
            {"checkmark.circle.fill", "checkmark.circle.fill"},
            {"arrow.uturn.backward.circle", "arrow.uturn.backward.circle"},
            {"hand.raised", "hand.raised"},
            {"info.circle", "info.circle"},
            // Common symbols of the other pages.
            {"folder", "folder"},
            {"doc", "doc"},
            {"text.alignleft", "text.alignleft"},
            {"pin.fill", "pin.fill"},
            {"doc.zipper", "doc.zipper"},
            {"photo", "photo"},
            {"film", "film"},
            {"video.fill", "video.fill"},
            {"lock.iphone", "lock.iphone"},
            {"plus", "plus"},
            {"minus", "minus"},
            {"xmark", "xmark"},
            {"checkmark", "checkmark"},
            {"arrow.clockwise", "arrow.clockwise"},
            {"exclamationmark.triangle", "exclamationmark.triangle"},
            {"ellipsis.circle", "ellipsis.circle"},
            {"puzzlepiece.extension", "puzzlepiece.extension"},
            {"exclamationmark.triangle.fill", "exclamationmark.triangle.fill"},
            {"play.fill", "play.fill"},
            {"pause.fill", "pause.fill"},
            {"stop.fill", "stop.fill"},
            {"keyboard", "keyboard"},
            // Peripheral batteries.
            {"headphones", "headphones"},
            {"magicmouse", "computermouse"},
            {"rectangle.and.hand.point.up.left", "trackpad"},
            {"wifi", "wifi"},
            {"camera", "camera"},
            {"mic", "mic"},
            {"speaker.wave.2", "speaker.wave.2"},
            {"sun.max", "sun.max"},
            {"moon", "moon"},
            {"display", "display"},
            {"square.and.arrow.up", "square.and.arrow.up"},
            {"square.and.arrow.down", "square.and.arrow.down"},
            {"paperplane", "paperplane"},
            {"link", "link"},
            {"eye", "eye"},
            {"clock", "clock"},
            {"questionmark.circle", "questionmark.circle"},
            {"arrow.down.circle", "arrow.down.circle"},
            {"thermometer", "thermometer"},
            {"fanblades", "fanblades"},
            {"externaldrive", "externaldrive"},
            // The monitor's panel, floating window and pages.
            {"macwindow", "macwindow"},
            {"bolt.fill", "bolt.fill"},
            {"web.camera", "web.camera"},
            {"cup.and.saucer", "cup.and.saucer"},
            {"cup.and.saucer.fill", "cup.and.saucer.fill"},
            {"speedometer", "speedometer"},
            // The hardware page's system section shows a computer.
            {"apple.logo", "computer"},
            // The Android page.
            {"hand.tap", "hand.tap"},
            {"photo.on.rectangle", "photo.on.rectangle"},
            {"shippingbox", "shippingbox"},
            {"rectangle.on.rectangle", "rectangle.on.rectangle"},
            {"chevron.left", "chevron.left"},
            {"folder.fill", "folder.fill"},
            {"music.note", "music.note"},
            {"doc.text", "doc.text"},
            // The utilities page.
            {"eye.slash", "eye.slash"},
            {"doc.badge.ellipsis", "doc.badge.ellipsis"},
            {"textformat", "textformat"},
            {"dock.rectangle", "dock.rectangle"},
            {"sun.min", "sun.min"},
            {"speaker", "speaker"},
            {"speaker.wave.3", "speaker.wave.3"},
        };
        QHash<QString, QString> m;
        for (const auto& [symbol, drawing] : rows)
            m.insert(QString::fromLatin1(symbol), QString::fromLatin1(drawing));
        return m;
    }();
    return map;
}

QString drawingOf(const QString& symbol)
{
    return table().value(symbol, QString::fromLatin1(kFallback));
}

// Each drawing parsed once, when it is first painted.
QSvgRenderer& renderer(const QString& drawing)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer>& r = renderers[drawing];
    if (!r)
        r = std::make_shared<QSvgRenderer>(QStringLiteral(":/symbols/%1.svg").arg(drawing));
    return *r;
}

// The drawing centred in a transparent pixmap of `device` pixels, every pixel it
// covers in `colour`. Kept in Qt's pixmap cache: buttons paint their symbols often.
QPixmap tintedPixmap(const QString& drawing, const QSize& device, qreal ratio, const QColor& colour)
{
    const QString key = QStringLiteral("quelda-symbol-%1-%2x%3-%4-%5")
                            .arg(drawing)
                            .arg(device.width())
                            .arg(device.height())
                            .arg(ratio)
                            .arg(colour.rgba());
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    out = QPixmap(device);
    out.fill(Qt::transparent);
    QSvgRenderer& source = renderer(drawing);
    if (source.isValid()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        const QSize size = source.defaultSize().scaled(device, Qt::KeepAspectRatio);
        source.render(&p,
                      QRectF(QPointF((device.width() - size.width()) / 2.0, (device.height() - size.height()) / 2.0),
                             QSizeF(size)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), colour);
    }
    out.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, out);
    return out;
}

// A symbol drawn in the text colour of the application's palette at the moment it
// is painted, so a button's symbol stays visible on the dark palette and follows a
// switch of appearance.
class PaletteSymbolEngine : public QIconEngine {
public:
    explicit PaletteSymbolEngine(QString drawing)
        : m_drawing(std::move(drawing))
    {
    }

    QIconEngine* clone() const override { return new PaletteSymbolEngine(m_drawing); }
    bool isNull() override { return false; }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::ButtonText)
            : mode == QIcon::Selected                 ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                                      : palette.color(QPalette::Active, QPalette::ButtonText);
        return tintedPixmap(m_drawing, size * scale, scale, colour);
    }

private:
    QString m_drawing;
};

// Desktops without a theme of their own (or the offscreen platform) still find
// other applications' icons in the system's icon folders.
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

} // namespace

namespace Symbols {

bool isKnown(const QString& symbol)
{
    return table().contains(symbol);
}

QStringList names()
{
    return table().keys();
}

QIcon icon(const QString& symbol)
{
    return QIcon(new PaletteSymbolEngine(drawingOf(symbol)));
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
    // A theme without a generic application icon (hicolor alone has none) still
    // shows the application as something.
    return result.isNull() ? QIcon(new PaletteSymbolEngine(QString::fromLatin1(kFallback))) : result;
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(size * devicePixelRatio));
    return tintedPixmap(drawingOf(symbol), QSize(device, device), devicePixelRatio, color);
}

QIcon tinted(const QString& symbol, const QColor& color)
{
    QIcon result;
    for (int size : {16, 24, 32, 48})
        result.addPixmap(pixmap(symbol, size, color));
    return result;
}

} // namespace Symbols
