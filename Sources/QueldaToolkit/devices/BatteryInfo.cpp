/*
 * Turns the kernel's power-supply attribute files into a battery snapshot in two stages.
 * registry() picks one battery and one online supply and converts their raw text into a dictionary
 * in the controller's form; fromRegistry() checks the types in such a dictionary and scales its
 * figures to volts, amperes and degrees. read() chains the two, so the empty dictionary that
 * stands for no battery becomes nullopt. Nothing is cached: a new call reads the files again.
 */
#include "BatteryInfo.h"

#include "Plist.h"
#include "Roots.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <utility>

namespace {

// Floating-point values are bounded before the cast, because casting one outside the qint64 range
// is undefined. NaN and infinity give 0, and 1e30 is held to 9e18, just under the largest qint64.
qint64 integer(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        return std::isfinite(d) ? qint64(std::clamp(d, -9e18, 9e18)) : 0;
    }
    return v.toLongLong();
}

// A missing key and a non-number both read as 0, so a caller that must tell absent from zero tests
// Plist::isNumber first, as fromRegistry() does for Temperature and Watts. Values too large for
// int saturate: 3000000000 becomes 2147483647.
int intOf(const QVariantMap& m, const char* key)
{
    const QVariant v = m.value(QLatin1String(key));
    return Plist::isNumber(v) ? int(std::clamp<qint64>(integer(v), INT_MIN, INT_MAX)) : 0;
}

// Accepts only a stored Boolean. A number 1 or the string "true" gives false, although
// QVariant::toBool() alone would take either as true.
bool flagOf(const QVariantMap& m, const char* key)
{
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

// An empty result can mean a missing, unreadable or empty file. The trim matters because sysfs
// values end in a newline, which would make comparisons such as type == "Battery" fail.
QString BatteryInfo::attribute(const QString& dir, const char* name)
{
    QFile f(dir + u'/' + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// Parsing an empty string fails, so a missing attribute and a non-numeric one both give nullopt,
// while "0" stays a real zero.
std::optional<qint64> BatteryInfo::numberAttribute(const QString& dir, const char* name)
{
    bool ok = false;
    const qint64 v = attribute(dir, name).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<BatteryInfo> BatteryInfo::read()
{
    return fromRegistry(registry());
}

std::optional<BatteryInfo> BatteryInfo::fromRegistry(const QVariantMap& m)
{
    // For an empty dictionary this is an invalid QVariant, whose type is not Bool, so the
    // no-battery case ends here.
    const QVariant installed = m.value(QStringLiteral("BatteryInstalled"));
    if (installed.typeId() != QMetaType::Bool || !installed.toBool())
        return std::nullopt;
    BatteryInfo b;
    b.percent = intOf(m, "CurrentCapacity");
    b.charging = flagOf(m, "IsCharging");
    b.pluggedIn = flagOf(m, "ExternalConnected");
    b.fullyCharged = flagOf(m, "FullyCharged");
    b.cycleCount = intOf(m, "CycleCount");
    b.designCapacity = intOf(m, "DesignCapacity");
    // The first key that holds a number wins, even if that number is 0. registry() supplies only
    // AppleRawMaxCapacity; the other two matter for dictionaries that come from elsewhere.
    for (const char* key : {"AppleRawMaxCapacity", "NominalChargeCapacity", "MaxCapacity"}) {
        if (Plist::isNumber(m.value(QLatin1String(key)))) {
            b.maxCapacity = intOf(m, key);
            break;
        }
    }
    // Tested before reading, so that a battery without a sensor stays unset instead of showing 0
    // degrees. 3050 becomes 30.5.
    if (Plist::isNumber(m.value(QStringLiteral("Temperature"))))
        b.temperature = double(intOf(m, "Temperature")) / 100;
    b.voltage = double(intOf(m, "Voltage")) / 1000;

    QVariant current = m.value(QStringLiteral("InstantAmperage"));
    if (!Plist::isNumber(current))
        current = m.value(QStringLiteral("Amperage"));
    if (Plist::isNumber(current)) {
        qint64 mA = integer(current);
        // A negative current may arrive as an unsigned 16-bit number: 65036 - 65536 = -500 mA, or
        // -0.5 A. Values that are already signed, as registry() makes them, are below the
        // threshold and pass unchanged.
        if (mA >= 32768)
            mA -= 65536;
        b.amperage = double(mA) / 1000;
    }

    const QVariant adapter = m.value(QStringLiteral("AdapterDetails"));
    if (adapter.typeId() == QMetaType::QVariantMap) {
        const QVariantMap details = adapter.toMap();
        if (Plist::isNumber(details.value(QStringLiteral("Watts"))))
            b.adapterWatts = intOf(details, "Watts");
        if (details.value(QStringLiteral("Name")).typeId() == QMetaType::QString)
            b.adapterName = details.value(QStringLiteral("Name")).toString();
    }

    // 65535 is the controller's "not known".
    const auto minutesOf = [](const QVariant& value) -> std::optional<int> {
        if (!Plist::isNumber(value))
            return std::nullopt;
        const qint64 minutes = integer(value);
        // Zero and negative values also count as unknown, and the upper bound makes the cast to
        // int lossless.
        return minutes >= 1 && minutes <= 65534 ? std::optional<int>(int(minutes)) : std::nullopt;
    };
    // The fallback depends on the type, not the value: an AvgTimeToEmpty of 65535 is still a
    // number, so it yields no estimate and TimeRemaining is not consulted.
    QVariant left = m.value(QStringLiteral("AvgTimeToEmpty"));
    if (!Plist::isNumber(left))
        left = m.value(QStringLiteral("TimeRemaining"));
    b.minutesLeft = minutesOf(left);
    b.minutesToFull = minutesOf(m.value(QStringLiteral("AvgTimeToFull")));
    return b;
}

// The current is negative while discharging, so the absolute value gives the size of the flow in
// either direction: 12 V at -1.5 A is 18 W.
double BatteryInfo::watts() const
{
    return std::fabs(voltage * amperage);
}

// The battery controller's dictionary made from the kernel's power-supply class:
// charge in percent, capacities in mAh, temperature in hundredths of a degree,
// voltage in mV, current in mA (negative while discharging), time in minutes.
// Energy-based batteries (µWh) are converted with their design voltage.
QVariantMap BatteryInfo::registry()
{
    const QString base = Roots::system(QStringLiteral("/sys/class/power_supply"));
    // Sorting by name keeps the choice of the first battery and the first online supply the same
    // from one scan to the next.
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QString battery;
    QVariantMap adapterDetails;
    bool external = false;
    for (const QString& name : names) {
        const QString dir = base + u'/' + name;
        const QString type = attribute(dir, "type");
        // Peripherals can also report the type Battery; the name prefix and the Device scope keep
        // them out. A missing "present" counts as 1, so only an explicit other number excludes a
        // battery. Once one is chosen, later ones are passed over.
        if (type == QLatin1String("Battery") && battery.isEmpty() && name.startsWith(QLatin1String("BAT"))
            && attribute(dir, "scope") != QLatin1String("Device") && numberAttribute(dir, "present").value_or(1) == 1) {
            battery = dir;
        } else if ((type == QLatin1String("Mains") || type.startsWith(QLatin1String("USB")))
                   && numberAttribute(dir, "online").value_or(0) == 1 && !external) {
            // Only the first online supply is described. One without an "online" attribute counts
            // as offline.
            external = true;
            const QString model = attribute(dir, "model_name");
            adapterDetails.insert(QStringLiteral("Name"), model.isEmpty() ? name : model);
            const auto uV = numberAttribute(dir, "voltage_max");
            const auto uA = numberAttribute(dir, "current_max");
            // Microvolts times microamperes are 1e-12 W: 20000000 × 3250000 / 1e12 = 65 W. The
            // product is formed in double so that it cannot overflow an integer.
            if (uV && uA && *uV > 0 && *uA > 0)
                adapterDetails.insert(QStringLiteral("Watts"), qint64(std::llround(double(*uV) * double(*uA) / 1e12)));
        }
    }
    // Adapter details found so far are dropped as well: without a battery there is no snapshot to
    // attach them to.
    if (battery.isEmpty())
        return {};

    QVariantMap m;
    m.insert(QStringLiteral("BatteryInstalled"), true);
    const QString status = attribute(battery, "status");
    const bool discharging = status == QLatin1String("Discharging");
    m.insert(QStringLiteral("IsCharging"), status == QLatin1String("Charging"));
    m.insert(QStringLiteral("FullyCharged"), status == QLatin1String("Full"));
    // The battery's status also proves external power, which covers machines where no supply
    // folder reports itself online.
    m.insert(QStringLiteral("ExternalConnected"),
             external || status == QLatin1String("Charging") || status == QLatin1String("Full")
                 || status == QLatin1String("Not charging"));
    if (external)
        m.insert(QStringLiteral("AdapterDetails"), adapterDetails);
    if (const auto v = numberAttribute(battery, "capacity"))
        m.insert(QStringLiteral("CurrentCapacity"), *v);
    if (const auto v = numberAttribute(battery, "cycle_count"))
        m.insert(QStringLiteral("CycleCount"), *v);
    // The kernel gives tenths of a degree and the dictionary holds hundredths: 305 becomes 3050.
    if (const auto v = numberAttribute(battery, "temp"))
        m.insert(QStringLiteral("Temperature"), *v * 10);

    const auto voltageNow = numberAttribute(battery, "voltage_now");
    if (voltageNow)
        m.insert(QStringLiteral("Voltage"), *voltageNow / 1000);
    const auto designVoltage = numberAttribute(battery, "voltage_min_design");
    // The design voltage comes first because it is constant; with the present voltage, the
    // converted capacities would drift as the battery charges and drains.
    const qint64 conversionVoltage = designVoltage.value_or(voltageNow.value_or(0));
    // µWh → mAh needs a voltage; without one the energy figures are left out.
    auto mAh = [&](const char* charge, const char* energy) -> std::optional<qint64> {
        // Charge figures need no voltage and are preferred. For energy, 57000000 µWh at 11400000
        // µV gives 5 Ah, that is 5000 mAh.
        if (const auto uAh = numberAttribute(battery, charge))
            return *uAh / 1000;
        if (const auto uWh = numberAttribute(battery, energy); uWh && conversionVoltage > 0)
            return qint64(double(*uWh) / double(conversionVoltage) * 1000);
        return std::nullopt;
    };
    if (const auto v = mAh("charge_full_design", "energy_full_design"))
        m.insert(QStringLiteral("DesignCapacity"), *v);
    if (const auto v = mAh("charge_full", "energy_full"))
        m.insert(QStringLiteral("AppleRawMaxCapacity"), *v);

    // Drivers differ on the sign, so only the magnitude is taken here and the status decides the
    // sign on insertion. From power, 15000000 µW at 12000000 µV gives 1250 mA, stored as -1250
    // while discharging.
    std::optional<qint64> currentMilli;
    if (const auto uA = numberAttribute(battery, "current_now"))
        currentMilli = std::llabs(*uA) / 1000;
    else if (const auto uW = numberAttribute(battery, "power_now"); uW && voltageNow && *voltageNow > 0)
        currentMilli = qint64(double(std::llabs(*uW)) / double(*voltageNow) * 1000);
    if (currentMilli)
        m.insert(QStringLiteral("InstantAmperage"), discharging ? -*currentMilli : *currentMilli);

    // The kernel's own estimate where the driver gives one, else what is left to go
    // over the present rate: in energy (µWh over µW) or in charge (µAh over µA), as
    // the battery reports. Some drivers give the rate with a sign.
    const auto minutes = [&](const char* estimate, bool toFull) -> std::optional<qint64> {
        // The kernel's estimate is in seconds: 5400 gives 90 minutes. Under 60 seconds the result
        // is 0, which fromRegistry() treats as unknown.
        if (const auto s = numberAttribute(battery, estimate))
            return *s / 60;
        const std::pair<const char*, const char*> kinds[] = {{"energy_now", "power_now"},
                                                             {"charge_now", "current_now"}};
        // Amount and rate must come from the same pair or the units would not cancel. A pair with
        // a missing part or a zero rate is skipped, which also prevents a division by zero.
        // 30000000 µWh at 15000000 µW gives 120 minutes.
        for (const auto& [amountName, rateName] : kinds) {
            const auto amount = numberAttribute(battery, amountName);
            const auto rate = numberAttribute(battery, rateName);
            if (!amount || !rate || *rate == 0)
                continue;
            // The first letter of the amount's name selects the full figure in the same unit. If
            // that is missing while charging, -1 makes the check below reject this pair.
            const auto full = numberAttribute(battery, amountName[0] == 'e' ? "energy_full" : "charge_full");
            const qint64 left = toFull ? (full ? *full - *amount : -1) : *amount;
            if (left > 0)
                return qint64(double(left) / double(std::llabs(*rate)) * 60);
        }
        return std::nullopt;
    };
    // At most one estimate is stored. In any other status, such as Full, neither is.
    if (discharging) {
        if (const auto left = minutes("time_to_empty_now", false))
            m.insert(QStringLiteral("AvgTimeToEmpty"), *left);
    } else if (status == QLatin1String("Charging")) {
        if (const auto left = minutes("time_to_full_now", true))
            m.insert(QStringLiteral("AvgTimeToFull"), *left);
    }
    return m;
}
