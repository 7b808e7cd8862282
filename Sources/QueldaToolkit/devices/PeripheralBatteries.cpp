#include "PeripheralBatteries.h"

#include "BatteryInfo.h"
#include "FS.h"
#include "Localization.h"
#include "LogitechManager.h"
#include "MainThread.h"
#include "Notifier.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Roots.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <optional>

namespace {

QString hidIcon(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("keyboard")))
        return QStringLiteral("keyboard");
    if (lower.contains(QLatin1String("trackpad")))
        return QStringLiteral("rectangle.and.hand.point.up.left");
    return QStringLiteral("magicmouse");
}

// A level text of the Bluetooth report: every "%" removed, the rest a whole decimal
// integer with an optional sign and nothing else (no spaces).
std::optional<int> level(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    text.remove(u'%');
    const qsizetype digitsFrom = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() <= digitsFrom || text.size() > 12)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

PeripheralBatteries& PeripheralBatteries::shared()
{
    static PeripheralBatteries* instance = new PeripheralBatteries;
    return *instance;
}

PeripheralBatteries::PeripheralBatteries(Environment env, QObject* parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    if (!m_env.hid)
        m_env.hid = &appleHIDBatteries;
    if (!m_env.bluetooth)
        m_env.bluetooth = &bluetoothBatteries;
    if (!m_env.mice)
        m_env.mice = [] { return fromMice(LogitechManager::shared().mice()); };
    if (!m_env.post)
        m_env.post = [](const QString& identifier, const QString& title, const QString& body) {
            Notifier::post(Notifier::Notice{identifier, title, body, false});
        };
    if (!m_env.defaults)
        m_env.defaults = &Defaults::standard();
}

void PeripheralBatteries::start()
{
    if (m_started)
        return;
    m_started = true;
    refresh();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PeripheralBatteries::refresh);
    timer->start(intervalMs);
}

void PeripheralBatteries::refresh()
{
    const bool bluetoothDue = m_tick % bluetoothEvery == 0;
    ++m_tick;
    QPointer<PeripheralBatteries> self(this);
    auto hid = m_env.hid;
    auto bluetooth = bluetoothDue ? m_env.bluetooth : nullptr;
    Pools::tasks().start([self, hid, bluetooth] {
        QList<PeripheralBattery> fromHid = hid();
        std::optional<QList<PeripheralBattery>> fromBluetooth;
        if (bluetooth)
            fromBluetooth = bluetooth();
        MainThread::post(self,
                         [fromHid, fromBluetooth](PeripheralBatteries* p) { p->publishMerge(fromHid, fromBluetooth); });
    });
}

void PeripheralBatteries::publishMerge(const QList<PeripheralBattery>& hid,
                                       const std::optional<QList<PeripheralBattery>>& bluetooth)
{
    // A report that ran replaces the cache even when it found nothing.
    if (bluetooth)
        m_bluetooth = *bluetooth;
    const QList<PeripheralBattery> list = merge(hid, m_bluetooth, m_env.mice());
    if (list != m_items) {
        m_items = list;
        emit itemsChanged();
    }
    checkLow();
    emit merged();
}

QList<PeripheralBattery> PeripheralBatteries::fromMice(const QList<std::shared_ptr<LogitechMouse>>& mice)
{
    QList<PeripheralBattery> out;
    for (const auto& mouse : mice)
        if (const auto battery = mouse->battery())
            out.append({mouse->name(), *battery, mouse->charging(), QStringLiteral("computermouse")});
    return out;
}

QList<PeripheralBattery> PeripheralBatteries::merge(const QList<PeripheralBattery>& hid,
                                                    const QList<PeripheralBattery>& bluetooth,
                                                    const QList<PeripheralBattery>& mice)
{
    QList<PeripheralBattery> out;
    QSet<QString> seen;
    for (const QList<PeripheralBattery>* source : {&hid, &bluetooth, &mice})
        for (const PeripheralBattery& b : *source)
            if (!seen.contains(b.name)) {
                seen.insert(b.name);
                out.append(b);
            }
    return out;
}

void PeripheralBatteries::checkLow()
{
    const QString key = QStringLiteral("warnLowBattery");
    if (m_env.defaults->isBool(key) && !m_env.defaults->boolValue(key))
        return;
    for (const PeripheralBattery& b : std::as_const(m_items)) {
        if (b.percent >= 30 || b.charging) {
            m_warned.remove(b.name);
        } else if (b.percent <= 20 && !m_warned.contains(b.name)) {
            m_warned.insert(b.name);
            m_env.post(QStringLiteral("battery-") + b.name, L("{0} 电量低", b.name),
                       L("剩余 {0}%，请及时充电。", b.percent));
        }
    }
}

// Wireless mice, keyboards and trackpads report their battery to the kernel's
// power-supply class as entries of scope "Device", in the order of their names.
QList<PeripheralBattery> PeripheralBatteries::appleHIDBatteries()
{
    const QString base = Roots::system(QStringLiteral("/sys/class/power_supply"));
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QList<PeripheralBattery> out;
    for (const QString& entry : names) {
        const QString dir = base + u'/' + entry;
        if (BatteryInfo::attribute(dir, "scope") != QLatin1String("Device"))
            continue;
        const auto percent = BatteryInfo::numberAttribute(dir, "capacity");
        if (!percent || *percent < INT_MIN || *percent > INT_MAX)
            continue;
        QString name = BatteryInfo::attribute(dir, "model_name");
        if (name.isEmpty())
            name = L("蓝牙设备");
        const bool charging = BatteryInfo::attribute(dir, "status") == QLatin1String("Charging");
        out.append({name, int(*percent), charging, hidIcon(name)});
    }
    return out;
}

QList<PeripheralBattery> PeripheralBatteries::bluetoothBatteries()
{
    return parseBluetooth(FS::run(QStringLiteral("/usr/sbin/system_profiler"),
                                  {QStringLiteral("SPBluetoothDataType"), QStringLiteral("-json")})
                              .toUtf8());
}

QList<PeripheralBattery> PeripheralBatteries::parseBluetooth(const QByteArray& json)
{
    static const struct {
        const char* key;
        const char* suffix;
    } levels[] = {{"device_batteryLevelMain", nullptr},
                  {"device_batteryLevelLeft", "（左）"},
                  {"device_batteryLevelRight", "（右）"},
                  {"device_batteryLevelCase", "（充电盒）"}};
    if (json.size() > 4 * 1024 * 1024)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonValue types = doc.object().value(QLatin1String("SPBluetoothDataType"));
    if (!doc.isObject() || !types.isArray() || types.toArray().isEmpty() || !types.toArray().first().isObject())
        return {};
    const QJsonValue connected = types.toArray().first().toObject().value(QLatin1String("device_connected"));
    if (!connected.isArray())
        return {};
    QList<PeripheralBattery> out;
    for (const QJsonValue& entry : connected.toArray()) {
        const QJsonObject devices = entry.toObject();
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            const QJsonObject properties = it.value().toObject();
            for (const auto& l : levels) {
                const auto percent = level(properties.value(QLatin1String(l.key)));
                if (!percent)
                    continue;
                const QString name = l.suffix ? it.key() + L(l.suffix) : it.key();
                out.append({name, *percent, false, QStringLiteral("headphones")});
            }
        }
    }
    return out;
}
