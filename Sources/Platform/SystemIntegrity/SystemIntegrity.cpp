#include "SystemIntegrity.h"

#include "Roots.h"

#include <QFile>

namespace SystemIntegrity {

namespace {

// UEFI's global variable GUID, under which the firmware publishes SecureBoot.
constexpr auto secureBootVariable = "/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

} // namespace

std::optional<bool> secureBoot(const QByteArray& variable)
{
    if (variable.size() < 5)
        return std::nullopt;
    return variable.at(4) == 1;
}

QString lockdownMode(const QByteArray& text)
{
    const qsizetype open = text.indexOf('[');
    const qsizetype close = text.indexOf(']', open + 1);
    if (open < 0 || close < 0)
        return {};
    return QString::fromLatin1(text.mid(open + 1, close - open - 1));
}

bool enabled()
{
    if (secureBoot(readSmall(Roots::system(QString::fromLatin1(secureBootVariable)))).value_or(false))
        return true;
    const QString mode = lockdownMode(readSmall(Roots::system(QStringLiteral("/sys/kernel/security/lockdown"))));
    return !mode.isEmpty() && mode != u"none";
}

Process::Result csrutil(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    if (args != QStringList{QStringLiteral("status")}) {
        r.exitStatus = 1;
        r.err = QByteArrayLiteral("usage: csrutil status\n");
        return r;
    }
    r.exitStatus = 0;
    r.out = enabled() ? QByteArrayLiteral("System Integrity Protection status: enabled.\n")
                      : QByteArrayLiteral("System Integrity Protection status: disabled.\n");
    return r;
}

} // namespace SystemIntegrity
