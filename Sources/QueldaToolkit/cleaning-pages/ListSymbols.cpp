/*
 * Turns a symbol name into an icon or a one-colour pixmap. Names the shared table knows go
 * straight to Symbols; for the few others extraName() gives a theme icon, and when the theme lacks
 * it the request still ends at Symbols. pixmap() colours such a theme icon itself, starting from
 * what icon() returns.
 */
#include "ListSymbols.h"

#include "Symbols.h"

#include <QHash>
#include <QPainter>

namespace ListSymbols {

namespace {

QString extraName(const QString& symbol)
{
    static const QHash<QString, QString> extras{
        {QStringLiteral("checkmark.shield"), QStringLiteral("security-high-symbolic")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("questionmark.app.dashed"), QStringLiteral("dialog-question-symbolic")},
    };
    return extras.value(symbol);
}

} // namespace

QIcon icon(const QString& symbol)
{
    if (!Symbols::isKnown(symbol)) {
        const QString name = extraName(symbol);
        if (!name.isEmpty()) {
            Symbols::icon(symbol);  // makes sure the fallback theme is in place
            const QIcon themed = QIcon::fromTheme(name);
            if (!themed.isNull())
                return themed;
        }
    }
    return Symbols::icon(symbol);
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    if (Symbols::isKnown(symbol) || extraName(symbol).isEmpty())
        return Symbols::pixmap(symbol, size, color, devicePixelRatio);
    // Painted in device pixels: size 16 at a ratio of 1.5 gives 24. The minimum of 1 keeps the
    // pixmap from being null.
    const int device = qMax(1, qRound(size * devicePixelRatio));
    const QPixmap source = icon(symbol).pixmap(QSize(device, device));
    QPixmap out(QSize(device, device));
    out.fill(Qt::transparent);
    if (!source.isNull()) {
        QPainter p(&out);
        p.drawPixmap(QRect(0, 0, device, device), source);
        // SourceIn keeps the alpha already drawn and replaces its colour, so the fill tints only
        // the icon's shape.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), color);
    }
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

} // namespace ListSymbols
