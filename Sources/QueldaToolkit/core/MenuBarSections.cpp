/*
 * Holds the registered section factories in one function-local list, created on first use, so
 * registration never depends on static initialisation order.
 */
#include "MenuBarSections.h"

namespace MenuBarSections {

namespace {

std::vector<Factory>& factories()
{
    static std::vector<Factory> list;
    return list;
}

} // namespace

void add(Factory section)
{
    factories().push_back(std::move(section));
}

const std::vector<Factory>& all()
{
    return factories();
}

void clear()
{
    factories().clear();
}

} // namespace MenuBarSections
