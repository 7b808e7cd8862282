#pragma once

#include "RunningAppList.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Tells whether a camera or the microphone is in use and which applications
// capture audio, and notifies when either switches on (when the user asked for
// it). Polled by the live monitor on every cycle; main thread only, apart from
// the device reading, which walks /proc and asks the desktop for its windows and
// therefore runs on the pool.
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

    // Starts one check of both devices on the pool and publishes it on the main
    // thread; while a check is still running, a further poll is skipped.
    void poll();
    static void requestNotificationPermission();

    // One check of both devices with the names of the capturing applications; any thread.
    struct Reading {
        bool camera = false;
        bool mic = false;
        QStringList micApps;
    };
    static Reading read(RunningAppList& runningApps);
    // Publishes a reading and notifies on a switch from off to on (main thread).
    void publish(const Reading& reading);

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
    bool m_reading = false;
    std::function<void(const QString&, const QString&)> m_poster;
};
