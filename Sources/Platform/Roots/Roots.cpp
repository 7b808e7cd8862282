#include "Roots.h"

#include <QDir>

namespace Roots {

QString home()
{
    QString h = qEnvironmentVariable("HOME");
    if (h.isEmpty())
        h = QDir::homePath();
    while (h.size() > 1 && h.endsWith(u'/'))
        h.chop(1);
    return h;
}

QString systemRoot()
{
    QString r = qEnvironmentVariable("QUELDA_SYSTEM_ROOT");
    while (r.endsWith(u'/'))
        r.chop(1);
    return r;
}

QString system(const QString& path)
{
    if (!path.startsWith(u'/'))
        return path;
    const QString root = systemRoot();
    if (root.isEmpty())
        return path;
    if (path == QLatin1String("/"))
        return root;
    return root + path;
}

QString logical(const QString& path)
{
    const QString root = systemRoot();
    if (root.isEmpty())
        return path;
    if (path == root)
        return QStringLiteral("/");
    if (path.startsWith(root) && path.at(root.size()) == u'/')
        return path.mid(root.size());
    return path;
}

QString inHome(const QString& relative)
{
    return home() + u'/' + relative;
}

} // namespace Roots
