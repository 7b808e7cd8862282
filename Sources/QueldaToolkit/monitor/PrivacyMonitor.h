#pragma once

#include "RunningAppList.h"

class CameraWatch;
class MicrophoneWatch;

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Tells whether a camera or the microphone is in use and which applications
// capture audio, and notifies when either switches on (when the user asked for
// it). Polled by the live monitor on every cycle; main thread only, apart from
// the device reading, which walks /proc and asks the desktop for its windows and
// therefore runs on the pool.
//
// Here a camera is in use when a process of this user holds a video device
// (/dev/video*) open; the poll looks for one only after a device was opened or
// closed (CameraWatch). The microphone is in use while a PulseAudio-compatible sound
// server (PulseAudio, PipeWire) has a running recording stream from an input that
// is not a playback monitor; each stream names its client. Where no server
// answers, an ALSA capture stream that runs counts, its owner process naming the
// client. While a server answers it is asked again only after it reported a change
// of its inputs or recording streams, and one that refused only now and then
// (MicrophoneWatch). Absent sources read as "not in use".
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
    // Ends what listens to the sound server in the background (the application
    // quits); any thread.
    void stop();
    static void requestNotificationPermission();

    struct Microphone {
        bool inUse = false;
        QList<qint32> pids;
        // What the sound server's clients call themselves, for processes that are
        // not applications the desktop lists.
        QHash<qint32, QString> clientNames;
    };

    // One check of both devices with the names of the capturing applications; any
    // thread. The camera is asked of `camera`, by default cameraInUse(), and the
    // microphone of `microphone`, by default microphoneInUse().
    struct Reading {
        bool camera = false;
        bool mic = false;
        QStringList micApps;
    };
    static Reading read(RunningAppList& runningApps, const std::function<bool()>& camera = {},
                        const std::function<Microphone()>& microphone = {});
    // Publishes a reading and notifies on a switch from off to on (main thread).
    void publish(const Reading& reading);

    static bool cameraInUse();
    // The sound server's answer, else ALSA's.
    static Microphone microphoneInUse();
    // The recording streams of the sound server; absent when none answers. The
    // sources are listed only when some stream records, to tell monitors apart.
    static std::optional<Microphone> soundServerMicrophone();
    // ALSA capture streams that run, each owner process capturing.
    static Microphone alsaCapture();
    // The recording streams in a sound server's listings of its sources and source
    // outputs (pactl's JSON); absent when either is not such a listing.
    static std::optional<Microphone> fromSoundServer(const QByteArray& sources, const QByteArray& outputs);

    // Test hook: where notices go (title, body).
    void setPoster(std::function<void(const QString&, const QString&)> poster) { m_poster = std::move(poster); }

signals:
    void changed();

private:
    void notify(const QString& title, const QString& body);

    std::shared_ptr<RunningAppList> m_runningApps;
    std::shared_ptr<CameraWatch> m_camera;
    std::shared_ptr<MicrophoneWatch> m_microphone;
    bool m_cameraOn = false;
    bool m_micOn = false;
    QStringList m_micApps;
    bool m_reading = false;
    std::function<void(const QString&, const QString&)> m_poster;
};
