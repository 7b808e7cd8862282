#include "HomeFigures.h"

namespace HomeFigureSources {

namespace {

std::vector<Source>& sources()
{
    static std::vector<Source> list;
    return list;
}

} // namespace

void add(Source source)
{
    sources().push_back(std::move(source));
}

const std::vector<Source>& all()
{
    return sources();
}

void clear()
{
    sources().clear();
}

} // namespace HomeFigureSources
