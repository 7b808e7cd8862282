#include "Style.h"

#include "TextLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

namespace {

struct TextLook {
    int pixels;
    QFont::Weight weight;
};

TextLook lookOf(Style::Text style)
{
    using T = Style::Text;
    switch (style) {
    case T::largeTitle: return {26, QFont::Normal};
    case T::title: return {22, QFont::Normal};
    case T::title2: return {17, QFont::Normal};
    case T::title3: return {15, QFont::Normal};
    case T::headline: return {13, QFont::DemiBold};
    case T::body: return {13, QFont::Normal};
    case T::callout: return {12, QFont::Normal};
    case T::subheadline: return {11, QFont::Normal};
    case T::footnote: return {10, QFont::Normal};
    case T::caption: return {10, QFont::Normal};
    case T::caption2: return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// The sizes above are the reference scale at a 13-pixel body font; a larger
// desktop font scales every style with it so the hierarchy stays the same.
double scale()
{
    const QFont base = QApplication::font();
    const int px = base.pixelSize() > 0 ? base.pixelSize() : qRound(base.pointSizeF() * 96.0 / 72.0);
    return px > 13 ? px / 13.0 : 1.0;
}

} // namespace

namespace Style {

QFont font(Text style, std::optional<QFont::Weight> weight)
{
    const TextLook s = lookOf(style);
    return font(s.pixels, weight.value_or(s.weight));
}

QFont monospaced(Text style)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(font(style).pixelSize());
    return f;
}

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(qMax(1, qRound(pixelSize * scale())));
    f.setWeight(weight);
    return f;
}

QColor tint(Tint t)
{
    switch (t) {
    case Tint::red: return QColor(0xFF, 0x3B, 0x30);
    case Tint::orange: return QColor(0xFF, 0x95, 0x00);
    case Tint::green: return QColor(0x28, 0xCD, 0x41);
    case Tint::teal: return QColor(0x30, 0xB0, 0xC7);
    case Tint::cyan: return QColor(0x32, 0xAD, 0xE6);
    case Tint::blue: return QColor(0x00, 0x7A, 0xFF);
    case Tint::purple: return QColor(0xAF, 0x52, 0xDE);
    }
    return QColor(Qt::gray);
}

QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor primary(const QPalette& palette, qreal opacity)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor over(const QColor& top, const QColor& bottom)
{
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    const auto fill = [&](QPainter& p, const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, colour);
    };
    // Below about 32 rows the raster engine fills on the calling thread.
    if (colour.alpha() == 255 || rect.height() < 32) {
        painter.save();
        fill(painter, rect);
        painter.restore();
        return;
    }
    const QRect bounds = rect.toAlignedRect();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF inside = rect.translated(-bounds.topLeft());
    const QString key = QStringLiteral("rounded:%1,%2,%3,%4:%5:%6:%7")
                            .arg(inside.x())
                            .arg(inside.y())
                            .arg(inside.width())
                            .arg(inside.height())
                            .arg(radius)
                            .arg(colour.rgba(), 0, 16)
                            .arg(dpr);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap((QSizeF(bounds.size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        fill(p, inside);
        p.end();
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(bounds.topLeft(), picture);
}

QColor secondary(const QPalette& palette)
{
    return primary(palette, 0.55);
}
QColor tertiary(const QPalette& palette)
{
    return primary(palette, 0.3);
}

QColor underPageBackground(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    return window.lightness() > 128 ? window.darker(106) : window.lighter(118);
}

QColor windowBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}
QColor controlBackground(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

void setMonospacedDigits(QWidget* widget)
{
    QFont f = widget->font();
    f.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    f.setFixedPitch(true);
    widget->setFont(f);
}

QLabel* label(const QString& text, Text style, QWidget* parent, bool secondaryColor,
              std::optional<QFont::Weight> weight)
{
    auto* l = new TextLabel(text, parent);
    l->setFont(font(style, weight));
    l->setTextFormat(Qt::PlainText);
    if (secondaryColor)
        setTextColor(l, secondary(l->palette()));
    return l;
}

void widen(QMessageBox* box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void setAlertTexts(QMessageBox* box, const QString& text, const QString& informativeText)
{
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informativeText);
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    widen(box);
}

} // namespace Style
