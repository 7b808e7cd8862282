#include "DeviceManager.h"

#include "DesktopRequests.h"
#include "DeviceSnapshot.h"
#include "EmulatedHidEventSystem.h"
#include "Localization.h"
#include "MouseEventTap.h"
#include "Plist.h"
#include "PointerMirror.h"
#include "PreferenceDomain.h"
#include "UdevHidManager.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString accelerationKey = QStringLiteral("HIDMouseAcceleration");
const QString keyMappingKey = QStringLiteral("UserKeyMapping");
const QString mappingSourceKey = QStringLiteral("HIDKeyboardModifierMappingSrc");
const QString mappingDestinationKey = QStringLiteral("HIDKeyboardModifierMappingDst");

constexpr qint64 keyboardPage = 0x700000000;
constexpr qint64 leftControl = 0xE0, leftOption = 0xE2, leftCommand = 0xE3, rightOption = 0xE6, rightCommand = 0xE7;
constexpr qint64 capsLock = 0x39, escape = 0x29, noKey = 0x00;

using KeyMapping = QList<QPair<qint64, qint64>>;

// The scaling as the 16.16 fixed-point value of the pointer setting, truncated
// toward zero; nothing when that is no finite 64-bit number.
std::optional<qint64> fixedPoint(double scaling)
{
    const double value = scaling * 65536;
    if (!std::isfinite(value) || value <= -9223372036854775809.0 || value >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

KeyMapping wantedMapping(const KeyboardProfile* profile)
{
    KeyMapping out;
    if (!profile || !profile->enabled)
        return out;
    auto entry = [&](qint64 from, qint64 to) { out.append({keyboardPage + from, keyboardPage + to}); };
    if (profile->swapCommandOption) {
        entry(leftOption, leftCommand);
        entry(leftCommand, leftOption);
        entry(rightOption, rightCommand);
        entry(rightCommand, rightOption);
    }
    switch (profile->capsLock) {
    case CapsLockAction::none: break;
    case CapsLockAction::escape: entry(capsLock, escape); break;
    case CapsLockAction::control: entry(capsLock, leftControl); break;
    case CapsLockAction::disabled: entry(capsLock, noKey); break;
    }
    return out;
}

// A service's mapping: a list of dictionaries of exactly the two members, both
// integers; any other shape reads as the empty list.
KeyMapping currentMapping(const std::optional<QVariant>& value)
{
    if (!value || (value->typeId() != QMetaType::QVariantList))
        return {};
    KeyMapping out;
    for (const QVariant& item : value->toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap entry = item.toMap();
        const auto from = HidManager::integer(entry.value(mappingSourceKey));
        const auto to = HidManager::integer(entry.value(mappingDestinationKey));
        if (entry.size() != 2 || !from || !to)
            return {};
        out.append({*from, *to});
    }
    return out;
}

QVariant mappingValue(const KeyMapping& mapping)
{
    QVariantList list;
    for (const auto& [from, to] : mapping)
        list.append(QVariantMap{{mappingSourceKey, from}, {mappingDestinationKey, to}});
    return list;
}

} // namespace

DeviceManager& DeviceManager::shared()
{
    // Made once and kept for the life of the process, like the manager itself.
    static auto* hid = new UdevHidManager;
    static auto* eventSystem = new EmulatedHidEventSystem(*hid);
    static auto* pointers = new XInputLibinputPointers;
    static auto* mirror = new PointerMirror(*pointers);
    static auto* keyboards = new KeyboardMirror;
    static auto* instance = new DeviceManager(
        {hid, eventSystem, mirror, &MouseEventTap::shared(), &DeviceSnapshot::shared(), &Defaults::standard(),
         &PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain)),
         DeferredWriter::Mode::background, keyboards, &DesktopRequests::shared()});
    return *instance;
}

DeviceManager::DeviceManager(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(environment)
    , m_writer(environment.writes)
{
    const QString mouseKey = QString::fromLatin1(mouseProfilesKey);
    const QString keyboardKey = QString::fromLatin1(keyboardProfilesKey);
    // Both are read before either is written back.
    const auto mouseStored = m_env.defaults->object(mouseKey);
    const auto keyboardStored = m_env.defaults->object(keyboardKey);
    std::optional<MouseProfiles> mice;
    std::optional<KeyboardProfiles> keyboards;
    if (mouseStored) {
        if (mouseStored->typeId() == QMetaType::QByteArray)
            mice = ProfileCodec::decodeMouseProfiles(mouseStored->toByteArray());
        if (!mice)
            m_undecodable.insert(QString::fromLatin1(mouseProfilesBackupKey), *mouseStored);
    }
    if (keyboardStored) {
        if (keyboardStored->typeId() == QMetaType::QByteArray)
            keyboards = ProfileCodec::decodeKeyboardProfiles(keyboardStored->toByteArray());
        if (!keyboards)
            m_undecodable.insert(QString::fromLatin1(keyboardProfilesBackupKey), *keyboardStored);
    }
    if (mice)
        setMouseProfiles(*mice);
    if (keyboards)
        setKeyboardProfiles(*keyboards);
}

DeviceManager::~DeviceManager() = default;

void DeviceManager::start()
{
    m_env.hid->setDeviceMatching({{1, 2}, {1, 6}});
    m_env.hid->setCallbacks({[this](HidManager::Device d) { added(d); }, [this](HidManager::Device d) { removed(d); },
                             [this](HidManager::Device d) { input(d); }});
    const bool canTrack = m_env.hid->open();
    if (canTrack != m_canTrackInput) {
        m_canTrackInput = canTrack;
        emit canTrackInputChanged();
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(reapplyMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &DeviceManager::applyAll);
        m_timer->start();
    }
}

double DeviceManager::systemScaling(const PreferenceDomain& own, const PreferenceDomain& global)
{
    const QString key = QString::fromLatin1(scalingKey);
    // The own domain is searched first and answers when it holds the key at all.
    auto value = own.object(key);
    if (!value)
        value = global.object(key);
    if (value && Plist::isNumber(*value) && fixedPoint(value->toDouble()))
        return value->toDouble();
    return defaultScaling;
}

double DeviceManager::systemScaling() const
{
    return systemScaling(*m_env.defaults, *m_env.globalDefaults);
}

double DeviceManager::systemScaling(const InputDevice& device) const
{
    if (!m_env.defaults->object(QString::fromLatin1(scalingKey)) && m_env.mirror) {
        if (const auto desktop = m_env.mirror->systemScaling(device.vendorID, device.productID);
            desktop && fixedPoint(*desktop))
            return *desktop;
    }
    return systemScaling();
}

PointerMirror::Reach DeviceManager::pointerReach() const
{
    return m_env.mirror ? m_env.mirror->reach() : PointerMirror::Reach::none;
}

KeyboardMirror::Reach DeviceManager::keyboardReach() const
{
    return m_env.keyboards ? m_env.keyboards->reach() : KeyboardMirror::Reach::none;
}

bool DeviceManager::actionAvailable(ButtonAction action) const
{
    if (!m_env.missionControl)
        return true;
    switch (action) {
    case ButtonAction::missionControl: return m_env.missionControl->available({});
    case ButtonAction::appWindows: return m_env.missionControl->available({QStringLiteral("2")});
    default: return true;
    }
}

MouseProfiles DeviceManager::carriedOut() const
{
    MouseProfiles out = m_mouseProfiles;
    for (MouseProfile& p : out) {
        for (ButtonAction MouseProfile::*field : {&MouseProfile::middle, &MouseProfile::back, &MouseProfile::forward}) {
            if (!actionAvailable(p.*field))
                p.*field = ButtonAction::none;
        }
    }
    return out;
}

QString DeviceManager::decidingKeyboard() const
{
    return m_env.keyboards ? m_env.keyboards->deciding() : QString();
}

MouseProfile DeviceManager::profile(const InputDevice& device) const
{
    if (const auto it = m_mouseProfiles.constFind(device.id); it != m_mouseProfiles.constEnd())
        return *it;
    MouseProfile p;
    // The profile starts as the mouse is now, so switching it on changes nothing
    // until a setting is changed: the desktop's speed, and its acceleration.
    const double scaling = systemScaling(device);
    p.speed = scaling > 0 ? scaling : 1;
    p.acceleration = scaling >= 0;
    return p;
}

void DeviceManager::setMouseProfiles(const MouseProfiles& profiles)
{
    m_mouseProfiles = profiles;
    emit mouseProfilesChanged();
    save();
    applyAll();
}

void DeviceManager::setMouseProfile(const QString& id, const MouseProfile& profile)
{
    MouseProfiles profiles = m_mouseProfiles;
    profiles.insert(id, profile);
    setMouseProfiles(profiles);
}

void DeviceManager::setKeyboardProfiles(const KeyboardProfiles& profiles)
{
    m_keyboardProfiles = profiles;
    emit keyboardProfilesChanged();
    save();
    applyAll();
}

void DeviceManager::setKeyboardProfile(const QString& id, const KeyboardProfile& profile)
{
    KeyboardProfiles profiles = m_keyboardProfiles;
    profiles.insert(id, profile);
    setKeyboardProfiles(profiles);
}

void DeviceManager::save()
{
    PreferenceDomain* defaults = m_env.defaults;
    // A stored map that did not decode is kept aside once, before anything is
    // written over it; this happens at most once a run, so it is written at once.
    for (auto it = m_undecodable.begin(); it != m_undecodable.end(); ++it)
        defaults->set(it.key(), it.value());
    m_undecodable.clear();

    const auto mice = ProfileCodec::encode(m_mouseProfiles);
    const auto keyboards = ProfileCodec::encode(m_keyboardProfiles);
    // Sliders store on every step: the file is written on the pool, newest wins.
    m_writer.submit([defaults, mice, keyboards] {
        const QString mouseKey = QString::fromLatin1(mouseProfilesKey);
        const QString keyboardKey = QString::fromLatin1(keyboardProfilesKey);
        mice ? defaults->set(mouseKey, *mice) : defaults->remove(mouseKey);
        keyboards ? defaults->set(keyboardKey, *keyboards) : defaults->remove(keyboardKey);
    });
    m_env.snapshot->update(carriedOut(), mouseIds());
    syncTap();
}

void DeviceManager::flush()
{
    m_writer.flush();
    m_env.eventSystem->flush();
}

void DeviceManager::added(HidManager::Device device)
{
    HidManager& hid = *m_env.hid;
    InputDevice d;
    d.vendorID = HidManager::integer(hid.property(device, QStringLiteral("VendorID"))).value_or(0);
    d.productID = HidManager::integer(hid.property(device, QStringLiteral("ProductID"))).value_or(0);
    d.kind = HidManager::integer(hid.property(device, QStringLiteral("PrimaryUsage"))) == 2 ? DeviceKind::mouse
                                                                                            : DeviceKind::keyboard;
    const auto product = hid.property(device, QStringLiteral("Product"));
    d.name = product && product->typeId() == QMetaType::QString && !product->toString().isEmpty()
        ? product->toString()
        : L(QStringLiteral("未命名设备"));
    const auto transport = hid.property(device, QStringLiteral("Transport"));
    d.transport = transport && transport->typeId() == QMetaType::QString ? transport->toString() : QString();
    d.id = InputDevice::makeId(d.vendorID, d.productID, d.name);
    m_hidDevices.insert(device, d);
    refreshList();
    applyAll();
}

void DeviceManager::removed(HidManager::Device device)
{
    if (m_hidDevices.remove(device))
        refreshList();
}

void DeviceManager::input(HidManager::Device device)
{
    const auto it = m_hidDevices.constFind(device);
    if (it != m_hidDevices.constEnd() && it->kind == DeviceKind::mouse)
        m_env.snapshot->markActive(it->id);
}

void DeviceManager::refreshList()
{
    QList<InputDevice> kept;
    QSet<QString> seen;
    for (const InputDevice& d : std::as_const(m_hidDevices)) {
        const QString key = d.id + rawValue(d.kind);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(d);
    }
    // Many mice and receivers also present a keyboard interface with the mouse's own
    // numbers; it is hidden unless it names itself a keyboard.
    QSet<QString> mousePairs;
    for (const InputDevice& d : std::as_const(kept)) {
        if (d.kind == DeviceKind::mouse)
            mousePairs.insert(QString::number(d.vendorID) + u':' + QString::number(d.productID));
    }
    kept.removeIf([&](const InputDevice& d) {
        return d.kind == DeviceKind::keyboard
            && mousePairs.contains(QString::number(d.vendorID) + u':' + QString::number(d.productID))
            && !d.name.contains(QLatin1String("keyboard"), Qt::CaseInsensitive)
            && !d.name.contains(QStringLiteral("键盘"));
    });
    std::stable_sort(kept.begin(), kept.end(), [](const InputDevice& a, const InputDevice& b) {
        const int byKind = QString::compare(rawValue(a.kind), rawValue(b.kind));
        return byKind != 0 ? byKind < 0 : QString::compare(a.name, b.name) < 0;
    });
    if (kept != m_devices) {
        m_devices = kept;
        emit devicesChanged();
    }
    m_env.snapshot->update(carriedOut(), mouseIds());
    syncTap();
}

QStringList DeviceManager::mouseIds() const
{
    QStringList ids;
    for (const InputDevice& d : m_devices) {
        if (d.kind == DeviceKind::mouse)
            ids.append(d.id);
    }
    return ids;
}

void DeviceManager::syncTap()
{
    // A tap that takes mice one by one takes those whose profile needs it, with
    // every node of every record of that mouse (hidden duplicates included).
    QMap<QString, QStringList> nodes;
    const MouseProfiles profiles = carriedOut();
    for (auto it = m_hidDevices.constBegin(); it != m_hidDevices.constEnd(); ++it) {
        if (it->kind != DeviceKind::mouse)
            continue;
        const auto profile = profiles.constFind(it->id);
        if (profile == profiles.constEnd() || !profile->enabled || !profile->needsTap())
            continue;
        nodes[it->id] += m_env.hid->eventNodes(it.key());
    }
    QList<TapSource> sources;
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        it->sort();
        sources.append({it.key(), *it});
    }
    m_env.tap->setSources(sources);
    m_env.tap->sync();
}

void DeviceManager::applyAll()
{
    syncTap();
    MirrorPass mirror;
    KeyboardPass keyboards;
    for (const InputDevice& d : std::as_const(m_devices)) {
        if (d.kind == DeviceKind::keyboard) {
            const auto it = m_keyboardProfiles.constFind(d.id);
            applyKeyboard(d, it == m_keyboardProfiles.constEnd() ? nullptr : &*it, keyboards);
        } else {
            const auto it = m_mouseProfiles.constFind(d.id);
            applyPointer(d, it == m_mouseProfiles.constEnd() ? nullptr : &*it, mirror);
        }
    }
    applyMirrors(mirror, keyboards);
}

void DeviceManager::restoreSystemDefaults()
{
    MirrorPass mirror;
    KeyboardPass keyboards;
    for (const InputDevice& d : std::as_const(m_devices)) {
        if (d.kind == DeviceKind::keyboard)
            applyKeyboard(d, nullptr, keyboards);
        else
            applyPointer(d, nullptr, mirror);
    }
    applyMirrors(mirror, keyboards);
    flush();
}

template <typename Body>
void DeviceManager::forEachServiceClient(const InputDevice& device, qint64 usage, Body body)
{
    HidEventSystem& events = *m_env.eventSystem;
    const auto services = events.services();
    if (!services)
        return;
    for (const HidEventSystem::Service s : *services) {
        auto number = [&](const char* key) {
            return HidManager::integer(events.property(s, QString::fromLatin1(key)));
        };
        if (number("VendorID") == device.vendorID && number("ProductID") == device.productID
            && number("PrimaryUsagePage") == 1 && number("PrimaryUsage") == usage)
            body(s);
    }
}

void DeviceManager::applyPointer(const InputDevice& device, const MouseProfile* profile, MirrorPass& mirror)
{
    const bool governed = profile && profile->enabled;
    double scaling = governed ? (profile->acceleration ? profile->speed : -1) : systemScaling(device);
    auto value = fixedPoint(scaling);
    if (!value) {
        // A stored speed no pointer can have counts as absent.
        scaling = systemScaling(device);
        value = fixedPoint(scaling);
    }
    forEachServiceClient(device, 2, [&](HidEventSystem::Service s) {
        const auto current = HidManager::integer(m_env.eventSystem->property(s, accelerationKey));
        if (current != value)
            m_env.eventSystem->setProperty(s, accelerationKey, QVariant(*value));
    });
    // The last mouse of a pair of numbers decides, as for the service clients.
    mirror.append({device.vendorID, device.productID, governed ? std::optional<double>(scaling) : std::nullopt});
}

void DeviceManager::applyKeyboard(const InputDevice& device, const KeyboardProfile* profile, KeyboardPass& keyboards)
{
    const KeyMapping wanted = wantedMapping(profile);
    forEachServiceClient(device, 6, [&](HidEventSystem::Service s) {
        if (currentMapping(m_env.eventSystem->property(s, keyMappingKey)) != wanted)
            m_env.eventSystem->setProperty(s, keyMappingKey, mappingValue(wanted));
    });
    const bool governed = profile && profile->enabled;
    keyboards.append(
        {device.vendorID, device.productID, device.name, governed ? std::optional<KeyMapping>(wanted) : std::nullopt});
}

void DeviceManager::applyMirrors(const MirrorPass& mirror, const KeyboardPass& keyboards)
{
    if (m_env.mirror)
        m_env.mirror->apply(mirror);
    if (m_env.keyboards)
        m_env.keyboards->apply(keyboards);
}
