#include "LogitechManager.h"

#include "HidReportDescriptor.h"
#include "PreferenceDomain.h"
#include "TimerSource.h"
#include "UdevHidDiscovery.h"

#include <QPointer>

#include <algorithm>

LogitechManager& LogitechManager::shared()
{
    static LogitechManager* instance =
        new LogitechManager(std::make_unique<UdevHidDiscovery>(), TimerSource::system(), Defaults::standard());
    return *instance;
}

LogitechManager::LogitechManager(std::unique_ptr<HidDiscovery> discovery, TimerSource& timers,
                                 PreferenceDomain& defaults, QObject* parent)
    : QObject(parent)
    , m_discovery(std::move(discovery))
    , m_timers(timers)
    , m_defaults(defaults)
{
}

LogitechManager::~LogitechManager()
{
    // Closing ends every waiting request, so the probes and loads still under way run
    // to their end now, while the manager they report to still exists; they find
    // their channel gone and list nothing.
    auto channels = std::move(m_channels);
    m_channels.clear();
    m_mice.clear();
    for (auto& [identity, channel] : channels)
        channel->close();
}

bool LogitechManager::matches(const HidDeviceInfo& info)
{
    if (info.vendor != logitechVendor || info.parentSubsystem.isEmpty() || info.parentSubsystem == QLatin1String("hid"))
        return false;
    const auto collections = HidReportDescriptor::applicationCollections(info.reportDescriptor);
    return collections.contains(HidReportDescriptor::Usage{hidppUsagePage, hidppLongUsage});
}

void LogitechManager::start()
{
    if (m_started)
        return;
    m_started = true;
    m_discovery->start(
        {[this](const HidDeviceInfo& info) { added(info); }, [this](quint64 identity) { removed(identity); }});
    scheduleRefresh();
}

void LogitechManager::scheduleRefresh()
{
    m_timers.after(refreshIntervalMs, [self = QPointer(this)] {
        if (!self)
            return;
        // A cycle that outlasts the interval is not cut short; the next runs beside it.
        spawn(self->refreshAll());
        self->scheduleRefresh();
    });
}

void LogitechManager::added(const HidDeviceInfo& info)
{
    if (!matches(info) || m_channels.count(info.identity))
        return;
    auto channel = std::make_shared<HIDPPChannel>(m_discovery->open(info), m_timers);
    m_channels[info.identity] = channel;
    spawn(probe(std::move(channel)));
}

void LogitechManager::removed(quint64 identity)
{
    const auto it = m_channels.find(identity);
    if (it == m_channels.end())
        return;
    const auto channel = it->second;
    m_channels.erase(it);
    const qsizetype before = m_mice.size();
    m_mice.removeIf([&](const std::shared_ptr<LogitechMouse>& m) { return m->channel() == channel; });
    if (m_mice.size() != before)
        emit miceChanged();
    channel->close();
}

Task<> LogitechManager::probe(std::shared_ptr<HIDPPChannel> channel)
{
    for (quint8 index : probeOrder) {
        const auto answer = co_await channel->request(index, 0, 1, QByteArray::fromHex("0000aa"));
        if (!answer)
            continue;
        auto mouse = std::make_shared<LogitechMouse>(channel, index, m_defaults);
        co_await mouse->load();
        // A device removed while its mouse was loading has had its mice taken out
        // already; listing this one would show a mouse nobody can reach.
        const bool attached = std::any_of(m_channels.begin(), m_channels.end(),
                                          [&](const auto& entry) { return entry.second == channel; });
        if (!attached)
            co_return;
        m_mice.append(std::move(mouse));
        emit miceChanged();
        if (index == 0xFF)
            co_return;
    }
}

Task<> LogitechManager::refreshAll()
{
    const auto listed = m_mice;
    for (const auto& mouse : listed)
        co_await mouse->refresh();
}
