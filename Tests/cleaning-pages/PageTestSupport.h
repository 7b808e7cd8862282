#pragma once

#include "CleanItem.h"
#include "Fixture.h"

#include <QWidget>

#include <optional>

namespace PageTestSupport {

inline CleanItem item(const QString& path, qint64 size, std::optional<QString> group = std::nullopt,
                      bool preselected = true)
{
    CleanItem i;
    i.url = path;
    i.title = path.section(u'/', -1);
    i.size = size;
    i.group = std::move(group);
    i.preselected = preselected;
    return i;
}

// The widget of that name and type, visible or not; fails the test when absent.
template <typename W>
W* child(const QWidget* parent, const char* name)
{
    return parent->findChild<W*>(QString::fromLatin1(name));
}

} // namespace PageTestSupport
