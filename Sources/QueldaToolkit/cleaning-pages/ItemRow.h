#pragma once

#include "CleanItem.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QPalette;
class QStyle;
class QWidget;
class Thumb;

// One cleaning candidate in the review list: checkbox, picture, title and detail,
// impact and administrator notes, the button that shows the related paths, an
// optional date column and the size. Rows are painted, not built from widgets, so a
// list of tens of thousands of items stays light; this type holds the row's texts,
// its geometry and its painting.
namespace ItemRow {

struct Options {
    bool thumbnails = false;            // real thumbnails and larger pictures
    std::optional<QString> dateCaption; // the caption of the date column
};

// Where a related path lies, which decides its tag.
enum class Place { plain, system, userFolder };

struct Geometry {
    QRect checkbox;
    QRect picture;
    QRect title;
    QRect detail;
    QRect impact; // empty without an impact note
    QRect note;   // blocking reason or administrator note; empty without
    QRect expand; // empty without related paths
    QRect date;   // empty without a date column
    QRect size;
    int height = 0;
};

constexpr int sizeWidth = 84;
constexpr int dateWidth = 96;
constexpr int relatedIndent = 70;
constexpr int noteLines = 2;

int pictureEdge(bool thumbnails);

// The detail line: the detail, or the path with the home folder as "~".
QString detailText(const CleanItem& item);
// The orange blocking reason, else the administrator note, else nothing.
std::optional<QString> noteText(const CleanItem& item);
QString expandTitle(qsizetype relatedCount, bool expanded);
bool hasDateColumn(const CleanItem& item, const Options& options);
QString dateText(const std::optional<QDateTime>& date);

Place place(const QString& path);
QString placeTag(Place place);

Geometry layout(const CleanItem& item, const Options& options, const QRect& rect, bool expanded);
void paint(QPainter* painter, const QRect& rect, const CleanItem& item, const Options& options, bool checked,
           bool expanded, Thumb& thumb, const QWidget* widget);

// A related path shown under its expanded item.
int relatedHeight();
void paintRelated(QPainter* painter, const QRect& rect, const QString& path, const QPalette& palette);

} // namespace ItemRow
