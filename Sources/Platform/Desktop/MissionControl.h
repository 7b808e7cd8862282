#pragma once

#include <QStringList>

#include <mutex>

// Opens the window overview with launch arguments: none for the overview itself,
// "1" to show the desktop, "2" to show the front application's windows. Main thread.
class MissionControl {
public:
    virtual ~MissionControl() = default;
    virtual void open(const QStringList& arguments) = 0;
    // Whether this desktop can carry out the opening; one it cannot must not take a
    // button's press away from the applications.
    virtual bool available(const QStringList& arguments) const
    {
        Q_UNUSED(arguments);
        return true;
    }
};

// Keeps every opening's arguments, for the tests.
class RecordingMissionControl final : public MissionControl {
public:
    void open(const QStringList& arguments) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.append(arguments.join(u' '));
    }
    // One entry per opening: its arguments joined by blanks ("" for none).
    QStringList opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_opened;
};
