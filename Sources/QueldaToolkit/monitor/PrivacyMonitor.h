#pragma once

#include "RunningAppList.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Tells whether a camera or the microphone is in use and which applications
// capture audio, and notifies when either switches on (when the user asked for
// it). Polled by the live monitor on every cycle; main thread only.
//
// Here a camera is in use when a process of this user holds a video device
// (/dev/video*) open, and the microphone is in use when an ALSA capture stream is
// running; its owner process names the capturing application. Absent sources read
// as "not in use".
class PrivacyMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)
    Q_PROPERTY(bool micOn READ micOn NOTIFY changed)
    Q_PROPERTY(QStringList micApps READ micApps NOTIFY changed)
public:
    static PrivacyMonitor& shared();
    explicit PrivacyMonitor(std::shared_ptr<RunningAppList> runningApps = nullptr, QObject* parent = nullptr);

    bool cameraOn() const { return m_cameraOn; }
    bool micOn() const { return m_micOn; }
    QStringList micApps() const { return m_micApps; }

    void poll();
    static void requestNotificationPermission();

    static bool cameraInUse();
    struct Microphone {
        bool inUse = false;
        QList<qint32> pids;
    };
    static Microphone microphoneInUse();

    // Test hook: where notices go (title, body).
    void setPoster(std::function<void(const QString&, const QString&)> poster) { m_poster = std::move(poster); }

signals:
    void changed();

private:
    void notify(const QString& title, const QString& body);

    std::shared_ptr<RunningAppList> m_runningApps;
    bool m_cameraOn = false;
    bool m_micOn = false;
    QStringList m_micApps;
    std::function<void(const QString&, const QString&)> m_poster;
};
