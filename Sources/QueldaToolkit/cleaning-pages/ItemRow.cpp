/*
 * Turns a cleaning candidate into texts, rectangles and painted pixels without creating a widget
 * per row. layout() is the single source of geometry: it measures the strings and fonts that
 * paint() later draws, and paint() calls it again with its own arguments, so a caller's layout
 * matches the painting when both get the same item, options, rectangle and expanded flag. An
 * absent optional part is a null rectangle, which takes no space and is not drawn. Related paths
 * are painted separately, at a height that depends on their font alone.
 */
#include "ItemRow.h"

#include "ByteCount.h"
#include "DateText.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "ImpactLabel.h"
#include "Localization.h"
#include "Style.h"
#include "Symbols.h"
#include "Thumb.h"
#include "WrappedText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace ItemRow {

namespace {

constexpr int hMargin = 12;
constexpr int vPadding = 6;
constexpr int spacing = 10;
constexpr int textSpacing = 2;
constexpr int checkboxEdge = 18;

QFont titleFont()
{
    return Style::font(Style::Text::body);
}
QFont captionFont()
{
    return Style::font(Style::Text::caption);
}
QFont caption2Font()
{
    return Style::font(Style::Text::caption2);
}

QFont monoCaption()
{
    return Style::monospaced(Style::Text::caption);
}

QString adminNote(const QString& reason)
{
    return L("需要管理员密码（{0}）：卸载时访达会弹出密码框", reason);
}

} // namespace

int pictureEdge(bool thumbnails)
{
    return thumbnails ? 44 : 28;
}

QString detailText(const CleanItem& item)
{
    return item.detail.isEmpty() ? FS::tilde(item.url) : item.detail;
}

std::optional<QString> noteText(const CleanItem& item)
{
    // A blocking reason hides the administrator note, and layout() and paint() test blocked in the
    // same way to decide whether a lock icon needs room.
    if (item.blocked)
        return *item.blocked;
    if (item.adminReason)
        return adminNote(*item.adminReason);
    return std::nullopt;
}

QString expandTitle(qsizetype relatedCount, bool expanded)
{
    return expanded ? L("收起残留") : L("查看残留（{0}）", relatedCount);
}

bool hasDateColumn(const CleanItem& item, const Options& options)
{
    // A caption keeps the column on rows without a date, which then show a dash; without a caption
    // the column appears per item.
    return options.dateCaption.has_value() || item.date.has_value();
}

QString dateText(const std::optional<QDateTime>& date)
{
    if (!date)
        return QStringLiteral("—");
    // Converted first, so the day is the user's own: 23:30 UTC already falls on the next day at
    // UTC+8.
    return DateText::day(date->toLocalTime().date());
}

Place place(const QString& path)
{
    const QString home = FS::home();
    // The slash keeps a sibling such as /home/me2 from matching /home/me. The home folder itself
    // fails the test too and counts as system.
    if (!path.startsWith(home + u'/'))
        return Place::system;
    if (ExternalAppData::isInUserFolder(path))
        return Place::userFolder;
    return Place::plain;
}

QString placeTag(Place p)
{
    switch (p) {
    case Place::system: return L("系统级");
    case Place::userFolder: return L("用户文件夹 · 可能含草稿或作品");
    case Place::plain: break;
    }
    return QString();
}

Geometry layout(const CleanItem& item, const Options& options, const QRect& rect, bool expanded)
{
    Geometry g;
    const int edge = pictureEdge(options.thumbnails);
    const QFontMetrics titleFm(titleFont());
    const QFontMetrics captionFm(captionFont());

    // Right side, from the edge inwards: size, date column, expand button.
    int right = rect.right() - hMargin;
    // QRect::right() is the last pixel inside, hence the + 1 here and below. For a rect 600 wide
    // from 0, right starts at 599 - 12 = 587, so size spans 504 to 587 and the next column ends at
    // 494.
    g.size = QRect(right - sizeWidth + 1, 0, sizeWidth, titleFm.height());
    right = g.size.left() - spacing;
    if (hasDateColumn(item, options)) {
        const int h = captionFm.height() * (options.dateCaption ? 2 : 1);
        g.date = QRect(right - dateWidth + 1, 0, dateWidth, h);
        right = g.date.left() - spacing;
    }
    if (!item.related.isEmpty()) {
        // The label changes with the expanded flag, so the button width and the text width beside
        // it change as well.
        const int w = captionFm.horizontalAdvance(expandTitle(item.related.size(), expanded)) + 4;
        g.expand = QRect(right - w + 1, 0, w, captionFm.height());
        right = g.expand.left() - spacing;
    }
    right -= 12 - spacing; // the flexible space is at least 12 wide

    int x = rect.left() + hMargin;
    g.checkbox = QRect(x, 0, checkboxEdge, checkboxEdge);
    x += checkboxEdge + spacing;
    g.picture = QRect(x, 0, edge, edge);
    x += edge + spacing;
    // Continuing the 600 wide example with a date, no related paths and a picture of 28: right is
    // 387, x is 78, and the text gets 309. The floor of 40 keeps a usable width in a narrow row,
    // where the text may then run into the right-hand columns.
    const int textWidth = qMax(40, right - x);

    // The text column.
    int y = 0;
    g.title = QRect(x, y, textWidth, titleFm.height());
    y += g.title.height() + textSpacing;
    g.detail = QRect(x, y, textWidth, captionFm.height());
    y += g.detail.height();
    if (item.impact) {
        y += textSpacing;
        // Needs the final text width, since wrapping decides the height; this is why the right
        // side is laid out first.
        g.impact = QRect(x, y, textWidth, ImpactLabel::height(*item.impact, textWidth));
        y += g.impact.height();
    }
    if (const auto note = noteText(item)) {
        y += textSpacing;
        // Room for the lock icon, which paint() must leave free by the same height + 4; otherwise
        // the note could wrap onto more lines than were reserved.
        const int indent = item.blocked ? 0 : captionFm.height() + 4;
        g.note = QRect(x, y, textWidth, WrappedText::height(*note, captionFont(), textWidth - indent, noteLines));
        y += g.note.height();
    }
    const int textHeight = y;

    // The line is centre-aligned: every element is centred on the tallest one.
    const int line = std::max({textHeight, edge, g.date.height(), checkboxEdge});
    const int top = rect.top() + vPadding;
    auto centre = [&](QRect& r) {
        if (!r.isNull())
            r.moveTop(top + (line - r.height()) / 2);
    };
    // The text column moves as one block, keeping its inner spacing, while the other elements are
    // centred one by one. With a text height and line of 36, the text starts at top and the 18
    // high checkbox sits 9 below it.
    const int textTop = top + (line - textHeight) / 2;
    for (QRect* r : {&g.title, &g.detail, &g.impact, &g.note}) {
        if (!r->isNull())
            r->translate(0, textTop);
    }
    centre(g.checkbox);
    centre(g.picture);
    centre(g.expand);
    centre(g.date);
    centre(g.size);
    g.height = line + 2 * vPadding;
    return g;
}

void paint(QPainter* painter, const QRect& rect, const CleanItem& item, const Options& options, bool checked,
           bool expanded, Thumb& thumb, const QWidget* widget)
{
    const Geometry g = layout(item, options, rect, expanded);
    const QPalette& palette = widget->palette();
    QStyle* style = widget->style();
    painter->save();

    QStyleOptionButton box;
    box.rect = g.checkbox;
    box.state = (checked ? QStyle::State_On : QStyle::State_Off);
    // A blocked item keeps its on or off state but is drawn disabled.
    if (!item.blocked)
        box.state |= QStyle::State_Enabled;
    box.palette = palette;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);

    const QPixmap picture =
        thumb.picture(item.url, g.picture.width(), painter->device()->devicePixelRatioF(), options.thumbnails);
    if (!picture.isNull()) {
        // Only the proportions of the source matter here: 400 x 200 in a 44 square becomes 44 x
        // 22, centred.
        QSize fitted = picture.size().scaled(g.picture.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(g.picture.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(target, picture);
    }

    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(titleFont());
    WrappedText::drawLine(painter, g.title, Qt::AlignLeft | Qt::AlignVCenter, item.title, Qt::ElideMiddle);
    painter->setPen(Style::secondary(palette));
    painter->setFont(captionFont());
    WrappedText::drawLine(painter, g.detail, Qt::AlignLeft | Qt::AlignVCenter, detailText(item), Qt::ElideMiddle);

    if (item.impact)
        ImpactLabel::paint(painter, g.impact, *item.impact, item.risk, palette);

    if (const auto note = noteText(item)) {
        if (item.blocked) {
            painter->setPen(Style::tint(Style::Tint::orange));
            WrappedText::draw(painter, g.note, *note, captionFont(), noteLines);
        } else {
            const int edge = QFontMetrics(captionFont()).height();
            const QColor secondary = Style::secondary(palette);
            painter->drawPixmap(
                QRect(g.note.left(), g.note.top() + 1, edge, edge),
                Symbols::pixmap(QStringLiteral("lock"), edge, secondary, painter->device()->devicePixelRatioF()));
            painter->setPen(secondary);
            WrappedText::draw(painter, g.note.adjusted(edge + 4, 0, 0, 0), *note, captionFont(), noteLines);
        }
    }

    if (!g.expand.isNull()) {
        painter->setPen(palette.color(QPalette::Link));
        painter->setFont(captionFont());
        painter->drawText(g.expand, Qt::AlignCenter | Qt::TextSingleLine, expandTitle(item.related.size(), expanded));
    }

    if (!g.date.isNull()) {
        painter->setFont(captionFont());
        const QFontMetrics fm(captionFont());
        // One caption line high; with a date caption it holds that text first, then moves down by
        // one line for the date, filling the two lines layout() reserved.
        QRect line(g.date.left(), g.date.top(), g.date.width(), fm.height());
        if (options.dateCaption) {
            painter->setFont(caption2Font());
            painter->setPen(Style::tertiary(palette));
            WrappedText::drawLine(painter, line, Qt::AlignRight | Qt::AlignVCenter, *options.dateCaption);
            line.translate(0, fm.height());
            painter->setFont(captionFont());
        }
        painter->setPen(Style::secondary(palette));
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, dateText(item.date));
    }

    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(titleFont());
    painter->drawText(g.size, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ByteCount::file(item.size));
    painter->restore();
}

int relatedHeight()
{
    return QFontMetrics(monoCaption()).height() + 6;
}

void paintRelated(QPainter* painter, const QRect& rect, const QString& path, const QPalette& palette)
{
    painter->save();
    const QFont mono = monoCaption();
    const QFontMetrics fm(mono);
    int x = rect.left() + hMargin + relatedIndent;
    const QString tag = placeTag(place(path));
    const QFontMetrics tagFm(caption2Font());
    const int tagWidth = tag.isEmpty() ? 0 : tagFm.horizontalAdvance(tag) + 10;
    // Width left for the path once the right margin, the tag and a gap of 6 are taken off. In a
    // rect 600 wide from 0 with a tag of 60, x is 82 and 599 - 12 - 82 - 66 leaves 439.
    const int available = rect.right() - hMargin - x - (tagWidth ? tagWidth + 6 : 0);
    const QString shown = fm.elidedText(FS::tilde(path), Qt::ElideMiddle, qMax(20, available));
    // As wide as the elided path, so the tag follows the text directly instead of standing in a
    // column.
    const QRect textRect(x, rect.top(), fm.horizontalAdvance(shown), rect.height());
    painter->setFont(mono);
    painter->setPen(Style::secondary(palette));
    WrappedText::drawLine(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, shown, Qt::ElideNone);
    if (!tag.isEmpty()) {
        const bool system = place(path) == Place::system;
        const QColor color = Style::tint(system ? Style::Tint::orange : Style::Tint::purple);
        QColor fill = color;
        fill.setAlphaF(system ? 0.2f : 0.18f);
        const int h = tagFm.height() + 2;
        // right() + 7 leaves 6 free pixels, the gap already taken off available.
        const QRect capsule(textRect.right() + 7, rect.top() + (rect.height() - h) / 2, tagWidth, h);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, h / 2.0, h / 2.0);
        painter->setPen(color);
        painter->setFont(caption2Font());
        painter->drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, tag);
    }
    painter->restore();
}

} // namespace ItemRow
