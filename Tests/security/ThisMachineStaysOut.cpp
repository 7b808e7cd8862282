#include "PermissionStore.h"
#include "Tools.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace {

// The machine the tests run on keeps its own grants and services: every test of
// this program asks a permission store on no bus and a service manager that is
// not there, unless it sets up its own (a store on a private bus, a systemctl in
// its fixture's root).
class ThisMachineStaysOut : public ::testing::Environment {
public:
    void SetUp() override
    {
        PermissionStore::setBus(QDBusConnection(QStringLiteral("none")));
        Tools::set(QStringLiteral("/usr/bin/systemctl"), {});
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ThisMachineStaysOut);

} // namespace
