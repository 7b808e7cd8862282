#pragma once

#include <QList>
#include <QString>

#include <optional>

// How alike two pictures must be to be grouped: each level is a distance
// threshold, a greater one joining less similar pictures.
enum class SimilarityLevel { strict, normal, loose };

namespace SimilarityLevels {

// The levels in the picker's order.
const QList<SimilarityLevel>& all();
double rawValue(SimilarityLevel level);
QString title(SimilarityLevel level);
// The level of exactly this threshold; absent for any other value.
std::optional<SimilarityLevel> fromRawValue(double value);

} // namespace SimilarityLevels
