/*
 * Talks to one mouse through its HID++ channel and keeps its name, battery, DPI and report rate in
 * fields. load has to run first: it looks up the index this device gives each feature, which call
 * needs, then reads the name, refreshes the readings and restores saved settings. The setters
 * change the mode if needed, write the value, save it under the mouse's name and read it back.
 * Requests are awaited one after another, and a missing reply leaves the reading concerned as it
 * was.
 */
#include "LogitechMouse.h"

#include "Plist.h"
#include "PreferenceDomain.h"

#include <algorithm>
#include <limits>

namespace {

// Root feature (index 0) functions.
constexpr quint8 rootIndex = 0;
constexpr quint8 getFeature = 0;
constexpr quint8 ping = 1;

// Voltage → percent curve of a lithium cell, full to empty.
struct CurvePoint {
    int millivolts;
    int percent;
};
// Voltages must fall strictly from entry to entry: percentFromMillivolts takes the first point at
// or below its input and divides by the gap to the point before it.
constexpr std::array<CurvePoint, 13> curve{{{4186, 100},
                                            {4067, 90},
                                            {3989, 80},
                                            {3922, 70},
                                            {3859, 60},
                                            {3811, 50},
                                            {3778, 40},
                                            {3751, 30},
                                            {3717, 20},
                                            {3671, 10},
                                            {3646, 5},
                                            {3579, 2},
                                            {3500, 0}}};

// Parameter bytes. A variadic function rather than an initializer list, whose array
// g++ 12 cannot keep across a co_await.
template <typename... Bytes>
QByteArray bytes(Bytes... values)
{
    // Each value is cut to its low 8 bits, so a caller can pass a shifted 16-bit number directly.
    const char raw[] = {char(quint8(values))...};
    return QByteArray(raw, sizeof raw);
}

quint8 at(const QByteArray& b, qsizetype i)
{
    // The cast matters: where char is signed, a byte such as 0xFF would turn into -1 and spoil the
    // shifts and comparisons. The index is not checked, so callers test the size first.
    return quint8(b[i]);
}

// True for the characters trimmed from both ends of a device name.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

LogitechMouse::LogitechMouse(std::shared_ptr<HIDPPChannel> channel, quint8 index, PreferenceDomain& defaults)
    : m_channel(std::move(channel))
    , m_index(index)
    , m_defaults(defaults)
{
}

QString LogitechMouse::dpiKey(const QString& name)
{
    // Keyed by name alone, so the setting follows the mouse to another receiver or device index,
    // and two mice of the same name share it.
    return QStringLiteral("logitech:") + name + QStringLiteral(":dpi");
}

QString LogitechMouse::rateKey(const QString& name)
{
    return QStringLiteral("logitech:") + name + QStringLiteral(":rate");
}

Task<HIDPPChannel::Reply> LogitechMouse::call(quint16 feature, quint8 function, QByteArray params)
{
    const auto found = m_features.find(feature);
    // A feature that load did not find ends here without traffic, and callers see the same empty
    // result as for a request that got no reply.
    if (found == m_features.end())
        co_return std::nullopt;
    auto reply = co_await m_channel->request(m_index, found->second, function, params);
    co_return reply;
}

// The order matters: calls need the feature indices, the saved settings are keyed by the name, and
// restoreSaved compares them with the values refresh has just read.
Task<> LogitechMouse::load()
{
    // Holds the mouse alive while this coroutine is suspended, even if its other owners drop it
    // meanwhile.
    const auto self = shared_from_this();
    for (quint16 feature : lookupOrder) {
        const auto reply =
            co_await m_channel->request(m_index, rootIndex, getFeature, bytes(feature >> 8, feature & 0xFF));
        // Index 0 is the root feature itself, so a 0 in the reply means the device lacks the
        // feature.
        if (reply && !reply->isEmpty() && at(*reply, 0) != 0)
            m_features[feature] = at(*reply, 0);
    }
    if (has(deviceName)) {
        const auto name = co_await readName();
        if (name)
            publish(m_name, *name);
    }
    co_await refresh();
    co_await restoreSaved();
}

Task<std::optional<QString>> LogitechMouse::readName()
{
    const auto count = co_await call(deviceName, 0);
    if (!count || count->isEmpty() || at(*count, 0) == 0)
        co_return std::nullopt;
    const int length = at(*count, 0);
    QByteArray collected;
    // Each request asks for the text from the offset reached so far. With 16-byte replies, a
    // 20-byte name takes offsets 0 and 16, and the second chunk is cut to 4 bytes. An empty or
    // missing chunk ends the loop, keeping the part already read.
    while (collected.size() < length) {
        const auto chunk = co_await call(deviceName, 1, bytes(int(collected.size())));
        if (!chunk || chunk->isEmpty())
            break;
        collected.append(chunk->left(length - collected.size()));
    }
    // Decoded only after joining, since a multi-byte UTF-8 character may be split between two
    // chunks.
    QString name = QString::fromUtf8(collected);
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isControl(name[begin]))
        ++begin;
    while (end > begin && isControl(name[end - 1]))
        --end;
    co_return name.mid(begin, end - begin);
}

Task<> LogitechMouse::refresh()
{
    const auto self = shared_from_this();
    const auto answer = co_await m_channel->request(m_index, rootIndex, ping, bytes(0x00, 0x00, 0xAA));
    // No answer to the ping counts as asleep. The readings are then skipped, which spares waiting
    // for a timeout on each, and keep their last values.
    publish(m_asleep, !answer.has_value());
    if (!answer)
        co_return;
    co_await readBattery();
    co_await readDPI();
    co_await readRate();
}

Task<> LogitechMouse::readBattery()
{
    if (has(unifiedBattery)) {
        const auto status = co_await call(unifiedBattery, 1);
        if (status && status->size() >= 3) {
            publish(m_battery, std::optional<int>(at(*status, 0)));
            publish(m_charging, at(*status, 2) == 1 || at(*status, 2) == 2);
            co_return;
        }
    }
    // Also reached when the unified battery feature exists but gave no usable reply.
    if (has(batteryVoltage)) {
        const auto voltage = co_await call(batteryVoltage, 0);
        if (voltage && voltage->size() >= 3) {
            publish(m_battery, std::optional<int>(percentFromMillivolts(at(*voltage, 0) << 8 | at(*voltage, 1))));
            publish(m_charging, (at(*voltage, 2) & 0x80) != 0);
        }
    }
}

// Interpolates linearly between the two curve points around v, rounding down. For 4000 mV the
// points are 3989 (80%) and 4067 (90%): 80 + 11 * 10 / 78 gives 81. The two checks up front ensure
// that the point found has one before it.
int LogitechMouse::percentFromMillivolts(int v)
{
    if (v >= curve.front().millivolts)
        return 100;
    if (v < curve.back().millivolts)
        return 0;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint lower = curve[i];
        if (lower.millivolts <= v) {
            const CurvePoint upper = curve[i - 1];
            return lower.percent
                + (v - lower.millivolts) * (upper.percent - lower.percent) / (upper.millivolts - lower.millivolts);
        }
    }
    return 0;
}

Task<> LogitechMouse::readDPI()
{
    if (!has(adjustableDpi))
        co_return;
    if (m_dpiChoices.isEmpty()) {
        // An absent reply leaves the list empty, so the next refresh asks again.
        const auto list = co_await call(adjustableDpi, 1, bytes(0));
        if (list)
            publish(m_dpiChoices, decodeDpiList(*list));
    }
    const auto current = co_await call(adjustableDpi, 2, bytes(0));
    // Byte 0 is skipped and the value is big-endian: 0x03 0x20 is 800.
    if (current && current->size() >= 3)
        publish(m_dpi, std::optional<int>(at(*current, 1) << 8 | at(*current, 2)));
}

// Expands the big-endian words of the reply into single resolutions. After the sensor byte, the
// words 0x00C8, 0xE032, 0x0320 mean 200, then steps of 0x32 = 50 up to 800, giving 200, 250 and so
// on to 800. A zero word ends the list.
QList<int> LogitechMouse::decodeDpiList(const QByteArray& reply)
{
    QList<int> values;
    qsizetype pos = 1; // byte 0 is the sensor index
    while (pos + 1 < reply.size()) {
        const int word = at(reply, pos) << 8 | at(reply, pos + 1);
        if (word == 0)
            break;
        if (word >= 0xE000 && !values.isEmpty()) {
            // A range: the step, then the range's end in the next word.
            if (pos + 3 < reply.size()) {
                const int step = word & 0x1FFF;
                const int end = at(reply, pos + 2) << 8 | at(reply, pos + 3);
                // A step of 0 would loop forever, so it adds nothing. An end that the steps do not
                // land on is left out.
                if (step != 0)
                    for (int v = values.last() + step; v <= end; v += step)
                        values.append(v);
            }
            pos += 4;
            continue;
        }
        values.append(word);
        pos += 2;
    }
    return values;
}

Task<> LogitechMouse::readRate()
{
    if (has(extendedReportRate)) {
        if (m_rateChoices.isEmpty()) {
            const auto mask = co_await call(extendedReportRate, 0);
            if (mask && mask->size() >= 2) {
                // Bit i stands for extendedRates[i]; the current rate below comes as an index into
                // the same table and is checked against its size.
                const int bits = at(*mask, 0) << 8 | at(*mask, 1);
                QList<int> rates;
                for (std::size_t i = 0; i < extendedRates.size(); ++i)
                    if (bits & (1 << i))
                        rates.append(extendedRates[i]);
                publish(m_rateChoices, rates);
            }
        }
        const auto current = co_await call(extendedReportRate, 1);
        if (current && !current->isEmpty() && at(*current, 0) < extendedRates.size())
            publish(m_reportRate, std::optional<int>(extendedRates[at(*current, 0)]));
    } else if (has(reportRateFeature)) {
        if (m_rateChoices.isEmpty()) {
            const auto mask = co_await call(reportRateFeature, 0);
            if (mask && !mask->isEmpty()) {
                QList<int> rates;
                // Bit i stands for an interval of i + 1 ms. A mask of 0x8B has bits 0, 1, 3 and 7
                // set, giving 1000, 500, 250 and 125 Hz, which the sort then puts in rising order.
                for (int i = 0; i < 8; ++i)
                    if (at(*mask, 0) & (1 << i))
                        rates.append(1000 / (i + 1));
                std::sort(rates.begin(), rates.end());
                publish(m_rateChoices, rates);
            }
        }
        const auto current = co_await call(reportRateFeature, 1);
        // The reply is an interval in milliseconds; 0 would divide by zero.
        if (current && !current->isEmpty() && at(*current, 0) != 0)
            publish(m_reportRate, std::optional<int>(1000 / at(*current, 0)));
    }
}

// Reads the mode and writes 2 only if the mouse reports 1; any other answer, or none, leaves it
// alone. Both setters run this before their own write.
Task<> LogitechMouse::useHostMode()
{
    if (!has(onboardProfiles))
        co_return;
    const auto mode = co_await call(onboardProfiles, 2);
    if (mode && !mode->isEmpty() && at(*mode, 0) == 1)
        co_await call(onboardProfiles, 1, bytes(0x02));
}

Task<> LogitechMouse::setDPI(int value)
{
    if (!has(adjustableDpi))
        co_return;
    const auto self = shared_from_this();
    co_await useHostMode();
    if (value >= 0 && value <= 0xFFFF)
        co_await call(adjustableDpi, 3, bytes(0x00, value >> 8, value & 0xFF));
    // Saved without looking at the reply, so a choice the mouse missed is tried again by
    // restoreSaved at the next load.
    m_defaults.set(dpiKey(m_name), qint64(value));
    // Reading back makes the field show what the mouse really adopted, which may differ from the
    // value asked for.
    co_await readDPI();
}

Task<> LogitechMouse::setRate(int value)
{
    const auto self = shared_from_this();
    co_await useHostMode();
    const auto extended = std::find(extendedRates.begin(), extendedRates.end(), value);
    if (has(extendedReportRate) && extended != extendedRates.end()) {
        // This feature takes the rate's position in the table; the older one below takes an
        // interval, so 125 Hz goes out as 8 ms.
        co_await call(extendedReportRate, 2, bytes(int(extended - extendedRates.begin())));
    } else if (has(reportRateFeature) && value > 0) {
        // 2000 Hz and more come out as 0 ms and go as the shortest interval; below
        // 4 Hz the interval does not fit a byte and nothing is sent.
        const int interval = qMax(1, 1000 / value);
        if (interval <= 0xFF)
            co_await call(reportRateFeature, 2, bytes(interval));
    }
    m_defaults.set(rateKey(m_name), qint64(value));
    co_await readRate();
}

std::optional<int> LogitechMouse::remembered(const QString& key) const
{
    // The defaults file may have been edited by hand: only an integer that fits counts.
    const auto stored = m_defaults.object(key);
    if (!stored)
        return std::nullopt;
    if (!Plist::isInteger(*stored))
        return std::nullopt;
    bool ok = false;
    const qlonglong v = stored->toLongLong(&ok);
    if (ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return int(v);
    return std::nullopt;
}

// Writes only what differs from the readings, so a mouse that already matches is neither written
// to nor switched to another mode. A reading that is absent also counts as different.
Task<> LogitechMouse::restoreSaved()
{
    const auto dpi = remembered(dpiKey(m_name));
    if (dpi && m_dpi != dpi)
        co_await setDPI(*dpi);
    const auto rate = remembered(rateKey(m_name));
    if (rate && m_reportRate != rate)
        co_await setRate(*rate);
}
