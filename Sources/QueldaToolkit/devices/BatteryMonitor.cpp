#include "BatteryMonitor.h"
BatteryMonitor& BatteryMonitor::shared() { static auto* m = new BatteryMonitor(); return *m; }
BatteryMonitor::BatteryMonitor(Environment env, QObject* parent) : QObject(parent), m_env(std::move(env)) {}
QString BatteryMonitor::historyURL() const { return {}; }
void BatteryMonitor::start() {}
void BatteryMonitor::refresh() {}
void BatteryMonitor::loadEnergyApps() {}
std::optional<BatteryInfo> BatteryInfo::read() { return std::nullopt; }
double BatteryInfo::watts() const { return 0; }
