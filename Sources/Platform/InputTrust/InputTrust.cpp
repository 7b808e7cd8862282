#include "InputTrust.h"

#include "Roots.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace InputTrust {

bool accessibility()
{
    return ::access(QFile::encodeName(Roots::system(QStringLiteral("/dev/uinput"))).constData(), W_OK) == 0;
}

bool inputMonitoring()
{
    const QDir dir(Roots::system(QStringLiteral("/dev/input")));
    const QStringList nodes =
        dir.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& node : nodes) {
        if (::access(QFile::encodeName(dir.filePath(node)).constData(), R_OK) != 0)
            return false;
    }
    return true;
}

} // namespace InputTrust
