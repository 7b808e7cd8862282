#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QMessageBox;
class QPainter;
class QPalette;
class QRectF;
class QWidget;

// The one place where the text styles and colours of the pages are decided. Text
// styles follow the usual desktop scale (title2 17, headline 13 semibold, callout 12,
// caption 10, …) in device-independent pixels; colours come from the widget's
// palette, plus a fixed set of named tints for status colours.
namespace Style {

enum class Text {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

// Named status colours (the system's red, orange, green, teal, cyan, blue and purple).
enum class Tint { red, orange, green, teal, cyan, blue, purple };

// The font of a text style. `weight` overrides the style's own weight when given.
QFont font(Text style, std::optional<QFont::Weight> weight = std::nullopt);
// A font of an explicit size, for the few figures that use one.
QFont font(int pixelSize, QFont::Weight weight);
// The desktop's fixed-width font at the size of a text style (addresses, commands).
QFont monospaced(Text style);

QColor tint(Tint tint);
// The accent colour (the palette's highlight).
QColor accent(const QPalette& palette);
// The primary text colour at the given opacity, for the faint fills behind cards and rows.
QColor primary(const QPalette& palette, qreal opacity = 1.0);
// The opaque colour of `top` laid over an opaque `bottom`. Qt's raster engine hands
// a translucent fill of many rows to Qt's thread pool and waits for it; an opaque
// fill of the same colour is drawn at once.
QColor over(const QColor& top, const QColor& bottom);
// Fills a rounded rectangle of a widget, antialiased. A translucent fill many rows
// tall is drawn from a picture kept in Qt's pixmap cache, made once for its size and
// colour, for the reason `over` gives.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour);
// Secondary and tertiary text colours: the primary colour faded.
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
// Background colours: behind the sidebar column, behind pages, inside cards.
QColor underPageBackground(const QPalette& palette);
QColor windowBackground(const QPalette& palette);
QColor controlBackground(const QPalette& palette);

// Sets a widget's text colour through its palette.
void setTextColor(QWidget* widget, const QColor& color);
// Figures that change in place keep their width: digits of one advance.
void setMonospacedDigits(QWidget* widget);
// A label in a text style, optionally in the secondary colour.
QLabel* label(const QString& text, Text style, QWidget* parent = nullptr, bool secondaryColor = false,
              std::optional<QFont::Weight> weight = std::nullopt);
// Chinese text has no spaces to break at, so a message box sized by its words
// comes out as a narrow column: this gives its lines room. Call it after the
// box's texts are set, which lay the box out anew.
void widen(QMessageBox* box);
// Sets a message box's message and explanation as plain text, so a name or path
// from outside never turns into markup (the box's own text format reaches only
// the message), and widens the box.
void setAlertTexts(QMessageBox* box, const QString& text, const QString& informativeText);

} // namespace Style
