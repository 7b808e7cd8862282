#include "KeepAwake.h"

#include "Localization.h"

#include <QPointer>

KeepAwake& KeepAwake::shared()
{
    static auto* keepAwake = new KeepAwake(PowerAssertions::desktop());
    return *keepAwake;
}

KeepAwake::KeepAwake(PowerAssertions::System& system, Clock clock, QObject* parent)
    : QObject(parent)
    , m_system(system)
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setObjectName(QStringLiteral("keepAwakeEnd"));
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KeepAwake::stop);
}

void KeepAwake::start(std::optional<int> minutes)
{
    stop();
    const quint64 generation = ++m_generation;
    const auto type = m_keepDisplay ? PowerAssertions::Type::preventUserIdleDisplaySleep
                                    : PowerAssertions::Type::preventUserIdleSystemSleep;
    QPointer<KeepAwake> self(this);
    PowerAssertions::System* system = &m_system;
    m_system.create(type, QString::fromLatin1(assertionName), L("防休眠"),
                    [self, system, generation, minutes](std::optional<quint32> id) {
        if (!id)
            return;
        if (!self || self->m_generation != generation) {
            system->release(*id);
            return;
        }
        self->m_assertion = *id;
        self->m_active = true;
        if (minutes) {
            const qint64 seconds = qint64(*minutes) * 60;
            self->m_until = self->m_clock().addSecs(seconds);
            self->m_timer.start(std::chrono::seconds(seconds));
        }
        emit self->changed();
    });
}

void KeepAwake::stop()
{
    ++m_generation;
    const bool wasOn = m_active || m_until;
    if (m_active)
        m_system.release(m_assertion);
    m_timer.stop();
    m_active = false;
    m_until.reset();
    if (wasOn)
        emit changed();
}

void KeepAwake::setKeepDisplay(bool keepDisplay)
{
    if (m_keepDisplay == keepDisplay)
        return;
    m_keepDisplay = keepDisplay;
    emit changed();
}
