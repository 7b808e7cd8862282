#include "SystemLook.h"

#include "PreferenceDomain.h"
#include "Style.h"
#include "SystemAppearance.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QWidget>

#include <utility>

namespace SystemLook {

namespace {

// Widgets that fixed a text colour derived from the palette (a faded text colour
// for secondary text, the accent, the link colour) keep that derivation in the new
// palette: the same role at the same opacity. Status tints stay as they are.
void recolour(const QPalette& before, const QPalette& after)
{
    const QPalette::ColorRole derivable[] = {QPalette::WindowText, QPalette::Highlight, QPalette::Link};
    for (QWidget* widget : QApplication::allWidgets()) {
        QPalette p = widget->palette();
        bool changed = false;
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            if (!(p.resolveMask() & (QPalette::ResolveMask(1) << role)))
                continue;
            const QColor colour = p.color(QPalette::Active, role);
            for (const QPalette::ColorRole source : derivable) {
                if (colour.rgb() != before.color(QPalette::Active, source).rgb())
                    continue;
                QColor replaced = after.color(QPalette::Active, source);
                replaced.setAlphaF(colour.alphaF());
                p.setColor(role, replaced);
                changed = true;
                break;
            }
        }
        if (changed)
            widget->setPalette(p);
    }
}

// The application's style, with two changes.
// It draws the box of a check box, the ring of a radio button and the frame of a
// text field in a shade of the window colour. On a dark palette that shade is the
// colour of the cards the controls sit on, and the outline vanishes; there it is
// taken from a colour halfway to the text instead.
// Its scroll bars are outlined in translucent lines as tall as the bar, each of
// which Qt's raster engine shares out over Qt's thread pool while the main thread
// waits; every page switch paints one. Here a scroll bar is a flat track with a
// rounded handle in opaque shades of the palette, in the style's own geometry.
class LookStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette& palette = bar->palette;
        const QColor track = Style::over(Style::primary(palette, 0.04), palette.color(QPalette::Window));
        painter->fillRect(bar->rect, track);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const auto active = [&](SubControl part) {
            return (bar->activeSubControls & part) && (bar->state & (State_MouseOver | State_Sunken));
        };
        const std::pair<SubControl, PrimitiveElement> buttons[] = {
            {SC_ScrollBarSubLine, horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp},
            {SC_ScrollBarAddLine, horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown}};
        for (const auto& [part, arrow] : buttons) {
            QStyleOption button(*bar);
            button.rect = subControlRect(CC_ScrollBar, bar, part, widget);
            if (button.rect.isEmpty())
                continue;
            if (active(part))
                painter->fillRect(button.rect, Style::over(Style::primary(palette, 0.10), track));
            proxy()->drawPrimitive(arrow, &button, painter, widget);
        }
        const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).adjusted(2, 2, -2, -2);
        if (!(bar->state & State_Enabled) || bar->minimum == bar->maximum || handle.isEmpty())
            return;
        const qreal opacity = (bar->state & State_Sunken) && active(SC_ScrollBarSlider) ? 0.5
                              : active(SC_ScrollBarSlider)                               ? 0.4
                                                                                         : 0.28;
        const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(handle), radius, radius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, Style::over(Style::primary(palette, opacity), track));
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (option && option->palette.color(QPalette::Base).lightness() < 128) {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (button && (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)) {
                drawLit(element, *button, painter, widget);
                return;
            }
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            if (frame && (element == PE_FrameLineEdit || element == PE_Frame)) {
                drawLit(element, *frame, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    template <typename Option>
    void drawLit(PrimitiveElement element, Option lit, QPainter* painter, const QWidget* widget) const
    {
        const QColor base = lit.palette.color(QPalette::Base), text = lit.palette.color(QPalette::WindowText);
        const QColor between((base.red() + text.red()) / 2, (base.green() + text.green()) / 2,
                             (base.blue() + text.blue()) / 2);
        lit.palette.setColor(QPalette::Window, between);
        QProxyStyle::drawPrimitive(element, &lit, painter, widget);
    }
};

} // namespace

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d), base(0x1e, 0x1e, 0x20), text(0xec, 0xec, 0xee);
    const QColor disabledText(0x7a, 0x7a, 0x7e), button(0x3a, 0x3a, 0x3d), highlight(0x0a, 0x84, 0xff);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, base.darker(130));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, highlight.lighter(120));
    p.setColor(QPalette::LinkVisited, highlight.lighter(140));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, button);
    return p;
}

void follow()
{
    QApplication::setStyle(new LookStyle(QApplication::style()->name()));
    // The palette the application started with is the light appearance's.
    static const QPalette light = QApplication::palette();
    static bool shownDark = false;
    const auto apply = [] {
        const bool dark = SystemAppearance::dark();
        if (dark == shownDark)
            return;
        shownDark = dark;
        const QPalette before = QApplication::palette();
        const QPalette after = dark ? darkPalette() : light;
        QApplication::setPalette(after);
        recolour(before, after);
    };
    apply();
    QObject::connect(&PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain)),
                     &PreferenceDomain::changed, qApp, apply, Qt::QueuedConnection);
    // Where the desktop keeps the appearance, a switch made here is announced here.
    QObject::connect(&SystemAppearance::Notifier::shared(), &SystemAppearance::Notifier::changed, qApp, apply,
                     Qt::QueuedConnection);
}

} // namespace SystemLook
