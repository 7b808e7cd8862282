#include "InputAccessRule.h"

#include "Admin.h"
#include "Roots.h"

#include <QCryptographicHash>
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

// Reloading the rules and replaying the devices' events: without it the access
// comes with the next plugging in or login, so a failure does not undo the rule.
QString applySteps()
{
    const QString tool = udevadm();
    return QStringLiteral("{ %1 control --reload-rules || true; } && "
                          "{ %1 trigger --action=change --subsystem-match=input --subsystem-match=misc "
                          "--subsystem-match=hidraw || true; }")
        .arg(tool);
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

QString installScript()
{
    const QByteArray rule = text();
    const QByteArray digest = QCryptographicHash::hash(rule, QCryptographicHash::Sha256).toHex();
    const QString target = Admin::shellQuote(Roots::system(QString::fromLatin1(path)));
    // Inputs: none of the user's. The rule is this program's own text, carried here
    // as base64 and decoded into a folder root made (mktemp -d, 0700); only the copy
    // that matches its digest is installed.
    // The folder goes whatever happens; the script succeeds only when the rule did.
    return QStringLiteral("dir=$(mktemp -d) && { base64 -d > \"$dir/rule\" <<'QUELDA_RULE' && test \"$(sha256sum < "
                          "\"$dir/rule\")\" = ")
        + Admin::shellQuote(QString::fromLatin1(digest) + QStringLiteral("  -"))
        + QStringLiteral(" && install -D -m 0644 \"$dir/rule\" ") + target
        + QStringLiteral("; status=$?; rm -rf \"$dir\"; [ \"$status\" -eq 0 ]; } && ") + applySteps() + u'\n'
        + QString::fromLatin1(rule.toBase64()) + QStringLiteral("\nQUELDA_RULE\n");
}

QString removeScript()
{
    // Inputs: none of the user's; the rule's path is fixed.
    return QStringLiteral("rm -f ") + Admin::shellQuote(Roots::system(QString::fromLatin1(path)))
        + QStringLiteral(" && ") + applySteps() + u'\n';
}

} // namespace InputAccessRule
