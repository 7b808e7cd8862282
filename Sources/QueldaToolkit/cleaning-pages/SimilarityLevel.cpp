/*
 * Ties each similarity level to its distance threshold and its translated picker label, and turns
 * a threshold back into a level by searching the same table.
 */
#include "SimilarityLevel.h"

#include "Localization.h"

namespace SimilarityLevels {

const QList<SimilarityLevel>& all()
{
    static const QList<SimilarityLevel> levels = {SimilarityLevel::strict, SimilarityLevel::normal,
                                                  SimilarityLevel::loose};
    return levels;
}

double rawValue(SimilarityLevel level)
{
    switch (level) {
    case SimilarityLevel::strict: return 0.3;
    case SimilarityLevel::normal: return 0.45;
    case SimilarityLevel::loose: return 0.6;
    }
    return 0.45;
}

QString title(SimilarityLevel level)
{
    switch (level) {
    case SimilarityLevel::strict: return L("几乎一样");
    case SimilarityLevel::normal: return L("非常相似");
    case SimilarityLevel::loose: return L("比较相似");
    }
    return {};
}

std::optional<SimilarityLevel> fromRawValue(double value)
{
    for (SimilarityLevel level : all()) {
        // Exact comparison of doubles works because a stored level came from these same literals:
        // 0.45 gives normal, while 0.5 matches nothing.
        if (rawValue(level) == value)
            return level;
    }
    return std::nullopt;
}

} // namespace SimilarityLevels
