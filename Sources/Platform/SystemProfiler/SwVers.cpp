#include "SwVers.h"

#include "HostInfo.h"

#include <sys/utsname.h>

namespace SwVers {

namespace {

QString kernelRelease()
{
    struct utsname u {};
    return uname(&u) == 0 ? QString::fromUtf8(u.release) : QString();
}

QString orKernel(const QString& value)
{
    return value.isEmpty() ? kernelRelease() : value;
}

} // namespace

Process::Result run(const QStringList& args)
{
    const QString name = HostInfo::osRelease(QStringLiteral("NAME"));
    const QString version = orKernel(HostInfo::osRelease(QStringLiteral("VERSION_ID")));
    const QString build = orKernel(HostInfo::osRelease(QStringLiteral("BUILD_ID")));
    Process::Result r;
    r.started = true;
    r.exitStatus = 0;
    QString text;
    if (args.isEmpty()) {
        text = QStringLiteral("ProductName:\t%1\nProductVersion:\t%2\nBuildVersion:\t%3\n").arg(name, version, build);
    } else if (args.size() == 1 && args[0] == u"-productName") {
        text = name + u'\n';
    } else if (args.size() == 1 && args[0] == u"-productVersion") {
        text = version + u'\n';
    } else if (args.size() == 1 && args[0] == u"-buildVersion") {
        text = build + u'\n';
    } else {
        r.exitStatus = 1;
        r.err = QByteArray("usage: sw_vers [-productName|-productVersion|-buildVersion]\n");
    }
    r.out = text.toUtf8();
    return r;
}

} // namespace SwVers
