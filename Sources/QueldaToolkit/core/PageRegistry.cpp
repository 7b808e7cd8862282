/*
 * Maps each page's enum value to its factory in one function-local table, which make() consults on
 * every call.
 */
#include "PageRegistry.h"

#include <QHash>

namespace {

// Main thread only, like every view.
QHash<int, PageRegistry::Factory>& factories()
{
    static QHash<int, PageRegistry::Factory> map;
    return map;
}

} // namespace

namespace PageRegistry {

void add(Page page, Factory factory)
{
    factories().insert(int(page), std::move(factory));
}

void remove(Page page)
{
    factories().remove(int(page));
}

void clear()
{
    factories().clear();
}

bool has(Page page)
{
    return factories().contains(int(page));
}

QWidget* make(Page page)
{
    const auto it = factories().constFind(int(page));
    // An empty factory counts as none, since calling an empty std::function would throw.
    if (it == factories().constEnd() || !*it)
        return nullptr;
    return (*it)();
}

} // namespace PageRegistry
