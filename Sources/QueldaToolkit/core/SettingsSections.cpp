/*
 * Keeps factories instead of finished sections in one process-wide list; all() calls each of them
 * anew, in the order they were added.
 */
#include "SettingsSections.h"

namespace SettingsSections {

namespace {

std::vector<std::function<Section()>>& factories()
{
    static std::vector<std::function<Section()>> list;
    return list;
}

} // namespace

void add(std::function<Section()> section)
{
    factories().push_back(std::move(section));
}

std::vector<Section> all()
{
    std::vector<Section> sections;
    for (const auto& make : factories())
        sections.push_back(make());
    return sections;
}

void clear()
{
    factories().clear();
}

} // namespace SettingsSections
