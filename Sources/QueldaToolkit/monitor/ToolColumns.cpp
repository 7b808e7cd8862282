/*
 * Cuts at spaces by hand so the last piece keeps its inner spaces: with count 3, "  12 ab /x y"
 * gives "12", "ab" and "/x y".
 */
#include "ToolColumns.h"

namespace ToolColumns {

QStringList split(const QString& line, int count)
{
    QStringList pieces;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < n && line[i] == u' ')
            ++i;
    };
    while (pieces.size() < count - 1) {
        skipSpaces();
        const qsizetype start = i;
        while (i < n && line[i] != u' ')
            ++i;
        // Nothing was consumed, so the line has ended.
        if (i == start)
            return pieces;
        pieces.append(line.mid(start, i - start));
    }
    skipSpaces();
    if (i < n)
        pieces.append(line.mid(i));
    return pieces;
}

} // namespace ToolColumns
