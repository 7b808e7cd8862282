// Takes the administrator steps whose traces the package's maintainer scripts must
// take away again: the charge helper's installation and the input-access udev
// rule, built by the application's own functions and run as root with the
// programs of an installed copy. It plays the user who confirmed the password
// prompt: the runner the tests use in pkexec's place runs each script as the
// caller, who must be root. The battery check before the charge helper's
// installation is left out, so that a machine without a battery can take the step;
// the limit is written switched off, so that a laptop keeps charging. For
// scripts/package --check; not installed.
//
// Usage: quelda_admin_steps <folder of the programs that run as root>

#include "Admin.h"
#include "ChargeLimit.h"
#include "FS.h"
#include "InputAccessPanel.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 || geteuid() != 0) {
        std::fprintf(stderr, "usage (as root): quelda_admin_steps <folder of the programs that run as root>\n");
        return 2;
    }
    Admin::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    Admin::setRunner(std::make_shared<Admin::RecordingRunner>());
    ChargeLimit charge(ChargeLimit::Environment{Admin::programFolder(), {}});
    const std::pair<const char*, QString> steps[] = {
        {"the charge helper", charge.installScript()},
        {"the input-access rule", InputAccessPanel::installScript()},
    };
    for (const auto& [what, script] : steps) {
        if (const auto failure = FS::runAsAdmin(script)) {
            std::fprintf(stderr, "installing %s failed: %s\n", what, qPrintable(*failure));
            return 1;
        }
        std::printf("installed %s\n", what);
    }
    charge.setLimit(0);
    return 0;
}
