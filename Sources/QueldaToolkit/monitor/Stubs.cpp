/*
 * Supplies the shared instances and the do-nothing bodies of the monitoring services: polling,
 * checking and running return at once, and the text functions give null strings.
 */
#include "PrivacyMonitor.h"
#include "SmartAlerts.h"
#include "SpeedTest.h"
// Allocated on first use and never deleted, so no QObject destructor runs during static
// destruction, after the application object may be gone.
PrivacyMonitor& PrivacyMonitor::shared() { static auto* p = new PrivacyMonitor(); return *p; }
PrivacyMonitor::PrivacyMonitor(std::shared_ptr<RunningAppList> r, QObject* parent) : QObject(parent), m_runningApps(std::move(r)) {}
void PrivacyMonitor::poll() {}
void PrivacyMonitor::requestNotificationPermission() {}
SmartAlerts& SmartAlerts::shared() { static SmartAlerts s; return s; }
SmartAlerts::SmartAlerts() = default;
void SmartAlerts::check(const SystemMonitor&) {}
SpeedTest& SpeedTest::shared() { static auto* s = new SpeedTest(); return *s; }
SpeedTest::SpeedTest(QObject* parent) : QObject(parent) {}
void SpeedTest::run() {}
QString fmtRate(double) { return {}; }
QString fmtBits(double) { return {}; }
QString SmartAlerts::title(Kind) { return {}; }
// The static list lives until exit, so callers may keep the reference.
const QList<SmartAlerts::Kind>& SmartAlerts::allKinds() { static QList<Kind> k{Kind::disk, Kind::memory, Kind::heat, Kind::runaway}; return k; }
bool SmartAlerts::enabled(Kind) { return true; }
QString SmartAlerts::rawValue(Kind) { return {}; }
