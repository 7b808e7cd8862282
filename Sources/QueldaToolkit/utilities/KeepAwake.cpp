#include "KeepAwake.h"

#include "Localization.h"

#include <QPointer>

#include <algorithm>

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
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_until && m_clock() < *m_until)
            armEndTimer();
        else
            stop();
    });
}

void KeepAwake::armEndTimer()
{
    // The end is a time on the clock. A timer counts only time the computer was
    // running, and the user may still suspend it, so the wait goes in steps of at
    // most a minute, each measured against the clock.
    const qint64 left = m_clock().msecsTo(*m_until);
    m_timer.start(std::chrono::milliseconds(std::clamp<qint64>(left, 0, 60'000)));
}

std::optional<QString> KeepAwake::unavailable() const
{
    if (m_keepDisplay) {
        if (!m_system.available(PowerAssertions::Type::preventUserIdleDisplaySleep))
            return L("这个桌面没有屏幕保护程序服务（org.freedesktop.ScreenSaver），无法让屏幕保持常亮。");
    } else if (!m_system.available(PowerAssertions::Type::preventUserIdleSystemSleep)) {
        return L("连不上 logind（org.freedesktop.login1），无法阻止系统睡眠。");
    }
    return std::nullopt;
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
                            self->m_until = self->m_clock().addSecs(qint64(*minutes) * 60);
                            self->armEndTimer();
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
