#include "InputAccessRule.h"

#include "Admin.h"
#include "Roots.h"

#include <QFileInfo>

namespace InputAccessRule {

namespace {

// udevadm by its name, as root's search path finds it; under a test's system root
// the root's own copy, so a test never reaches the machine's devices.
QString udevadm()
{
    if (Roots::systemRoot().isEmpty())
        return QStringLiteral("udevadm");
    return Admin::shellQuote(Roots::system(QStringLiteral("/usr/bin/udevadm")));
}

} // namespace

QByteArray text()
{
    return "# Written by QueldaToolkit: the user at the seat may read the mice and make input\n"
           "# events (the mouse settings' event tap), and talk to Logitech receivers.\n"
           "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"\n"
           "SUBSYSTEM==\"input\", KERNEL==\"event*\", ENV{ID_INPUT_MOUSE}==\"1\", TAG+=\"uaccess\"\n"
           "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"046d\", TAG+=\"uaccess\"\n";
}

bool installed()
{
    return QFileInfo(Roots::system(QString::fromLatin1(path))).isFile();
}

QString target()
{
    return Admin::shellQuote(Roots::system(QString::fromLatin1(path)));
}

QString applySteps()
{
    const QString tool = udevadm();
    return QStringLiteral("{ %1 control --reload-rules || true; } && "
                          "{ %1 trigger --action=change --subsystem-match=input --subsystem-match=misc "
                          "--subsystem-match=hidraw || true; }")
        .arg(tool);
}

} // namespace InputAccessRule
