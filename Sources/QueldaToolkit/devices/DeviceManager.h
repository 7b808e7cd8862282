#pragma once

#include "DeferredWriter.h"
#include "HidEventSystem.h"
#include "HidManager.h"
#include "InputDevice.h"
#include "KeyboardMirror.h"
#include "PointerMirror.h"
#include "ProfileCodec.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

class DeviceSnapshot;
class MissionControl;
class MouseEventTap;
class PreferenceDomain;
class QTimer;

// The inventory of connected mice and keyboards and the keeper of their profiles:
// lists the devices the HID manager reports, stores the two profile maps in the
// user defaults, applies each device's profile to the HID event system's service
// clients (pointer scaling, modifier-key mapping), keeps the event tap's snapshot
// current and tells the tap when to run. Every five seconds it applies everything
// again, putting back what drifted; at quit it gives every device the system's own
// settings back. Main thread.
class DeviceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canTrackInput READ canTrackInput NOTIFY canTrackInputChanged)
public:
    static constexpr auto mouseProfilesKey = "mouseProfiles";
    static constexpr auto keyboardProfilesKey = "keyboardProfiles";
    // Where a stored map that did not decode is kept before the first store writes
    // over it.
    static constexpr auto mouseProfilesBackupKey = "mouseProfilesBackup";
    static constexpr auto keyboardProfilesBackupKey = "keyboardProfilesBackup";
    static constexpr auto scalingKey = "com.apple.mouse.scaling";
    static constexpr double defaultScaling = 0.6875;
    static constexpr int reapplyMilliseconds = 5000;

    struct Environment {
        HidManager* hid = nullptr;
        HidEventSystem* eventSystem = nullptr;
        // Optional: where pointer settings also go (GNOME's mouse settings, libinput
        // under X) and where key mappings go (XKB options).
        PointerMirror* mirror = nullptr;
        MouseEventTap* tap = nullptr;
        DeviceSnapshot* snapshot = nullptr;
        PreferenceDomain* defaults = nullptr;
        PreferenceDomain* globalDefaults = nullptr;
        DeferredWriter::Mode writes = DeferredWriter::Mode::background;
        KeyboardMirror* keyboards = nullptr;
        // Optional: whether the desktop can open the overview and the application's
        // windows; without it every action counts as possible.
        MissionControl* missionControl = nullptr;
    };

    static DeviceManager& shared();
    explicit DeviceManager(Environment environment, QObject* parent = nullptr);
    ~DeviceManager() override;

    void start();
    void restoreSystemDefaults();
    void applyAll();

    const QList<InputDevice>& devices() const { return m_devices; }
    const MouseProfiles& mouseProfiles() const { return m_mouseProfiles; }
    const KeyboardProfiles& keyboardProfiles() const { return m_keyboardProfiles; }
    bool canTrackInput() const { return m_canTrackInput; }

    // The stored profile of the mouse, or the default one (not stored).
    MouseProfile profile(const InputDevice& device) const;

    // Every change of a map, whole or one entry, stores both maps and applies them.
    void setMouseProfiles(const MouseProfiles& profiles);
    void setMouseProfile(const QString& id, const MouseProfile& profile);
    void setKeyboardProfiles(const KeyboardProfiles& profiles);
    void setKeyboardProfile(const QString& id, const KeyboardProfile& profile);

    // The pointer scaling of the user defaults ("com.apple.mouse.scaling", the own
    // domain before the global one) when it is a number that scales to a 64-bit
    // fixed-point value; 0.6875 otherwise.
    double systemScaling() const;
    static double systemScaling(const PreferenceDomain& own, const PreferenceDomain& global);
    // The scaling this mouse has by itself: the own domain's key when it holds one,
    // else what the desktop gives the mouse now, else the global domain's.
    double systemScaling(const InputDevice& device) const;

    // How far the desktop takes the pointer settings and the key mappings.
    PointerMirror::Reach pointerReach() const;
    KeyboardMirror::Reach keyboardReach() const;
    // Under GNOME, when the governed keyboards differ: the one whose settings apply.
    QString decidingKeyboard() const;
    // The desktop can carry out the button action (the overview and the application's
    // windows need the desktop's help).
    bool actionAvailable(ButtonAction action) const;

    // Waits until the stored maps are on disk.
    void flush();

signals:
    void devicesChanged();
    void mouseProfilesChanged();
    void keyboardProfilesChanged();
    void canTrackInputChanged();

private:
    using MirrorPass = QList<PointerMirror::Mouse>;
    using KeyboardPass = QList<KeyboardMirror::Keyboard>;

    void save();
    void added(HidManager::Device device);
    void removed(HidManager::Device device);
    void input(HidManager::Device device);
    void refreshList();
    void syncTap();
    template <typename Body>
    void forEachServiceClient(const InputDevice& device, qint64 usage, Body body);
    void applyPointer(const InputDevice& device, const MouseProfile* profile, MirrorPass& mirror);
    void applyKeyboard(const InputDevice& device, const KeyboardProfile* profile, KeyboardPass& keyboards);
    void applyMirrors(const MirrorPass& mirror, const KeyboardPass& keyboards);
    QStringList mouseIds() const;
    // The profiles as the event tap carries them out: an action the desktop cannot
    // take is none, so its button's press reaches the applications.
    MouseProfiles carriedOut() const;

    Environment m_env;
    QList<InputDevice> m_devices;
    MouseProfiles m_mouseProfiles;
    KeyboardProfiles m_keyboardProfiles;
    bool m_canTrackInput = false;
    QHash<HidManager::Device, InputDevice> m_hidDevices;
    QTimer* m_timer = nullptr;
    // Stored values that did not decode, until the first store keeps them aside.
    QVariantMap m_undecodable;
    DeferredWriter m_writer;
};
