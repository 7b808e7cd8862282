/*
 * Turns each report written to it into a logged Request and, where one is due, a reply built from
 * the state of the addressed mouse. send() takes one queued script and parses the header, answer()
 * chooses between silence, an error report and a framed reply, and payload() supplies the data and
 * applies setters to the mouse. Replies leave through deliver() and the timer source, so a setter
 * has already changed the mouse by the time its delayed reply arrives. A script has to be queued
 * before the request it is meant for.
 */
#include "EmulatedHidppDevice.h"

namespace {

// Report identifiers and lengths of HID++.
constexpr quint8 shortId = 0x10;
constexpr quint8 longId = 0x11;
constexpr int shortLength = 7;
constexpr int longLength = 20;

// HID++ 2.0 error codes the emulator answers with.
enum : quint8 { errInvalidArgument = 0x02, errInvalidFeatureIndex = 0x06, errInvalidFunction = 0x07 };
// HID++ 1.0 error codes of a receiver: a HID++ 2.0 request to the receiver itself, and
// one to an index where nothing is paired.
enum : quint8 { err10InvalidSubId = 0x01, err10UnknownDevice = 0x08 };

// Each value is cut to its low 8 bits, so a caller must split a 16-bit number itself: 0x1234
// passed whole would become 0x34.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}

} // namespace

EmulatedHidppDevice::Mouse EmulatedHidppDevice::Mouse::full()
{
    Mouse m;
    // The order fixes the feature indices: 0x2201 is at position 4, so requests reach it at index
    // 5.
    m.features = {0x0001, 0x0005, 0x1004, 0x1001, 0x2201, 0x8060, 0x8061, 0x8100};
    m.name = "MX Emulated";
    // Big-endian pairs, closed by a zero pair: 0x01, 0x90 is 256 + 144 = 400.
    m.dpiList = bytes({0x01, 0x90, 0x03, 0x20, 0x06, 0x40, 0x0C, 0x80, 0x00, 0x00}); // 400 800 1600 3200
    return m;
}

EmulatedHidppDevice::EmulatedHidppDevice(TimerSource& timers)
    : m_timers(timers)
{
}

EmulatedHidppDevice::~EmulatedHidppDevice() = default;

void EmulatedHidppDevice::attach(quint8 index, Mouse mouse)
{
    m_mice[index] = std::move(mouse);
}

void EmulatedHidppDevice::detach(quint8 index)
{
    m_mice.erase(index);
}

// The pointer leads into the map, so changes through it affect later replies. Attaching other mice
// leaves it valid; detaching this index does not.
EmulatedHidppDevice::Mouse* EmulatedHidppDevice::mouse(quint8 index)
{
    const auto it = m_mice.find(index);
    return it == m_mice.end() ? nullptr : &it->second;
}

void EmulatedHidppDevice::deliver(const QByteArray& report, int delayMs)
{
    // The weak pointer is tested first because `this` may dangle when the timer fires; m_closed
    // and m_handler are read only after that. The handler is looked up at delivery, so one set
    // after the request still gets the reply.
    m_timers.after(delayMs, [life = std::weak_ptr<char>(m_life), this, report] {
        if (!life.expired() && !m_closed && m_handler)
            m_handler(report);
    });
}

QList<EmulatedHidppDevice::Request> EmulatedHidppDevice::requests(quint8 index, quint16 featureId, int function) const
{
    QList<Request> out;
    for (const Request& r : m_log) {
        // An unknown feature index is also logged with featureId 0. Asking for the root feature
        // therefore also demands index 0, or a request to index 9 of an eight-feature mouse would
        // be counted as a root call.
        if (r.index == index && r.featureId == featureId && r.function == function
            && (featureId != 0 || r.featureIndex == 0))
            out.append(r);
    }
    return out;
}

bool EmulatedHidppDevice::send(const QByteArray& report)
{
    if (m_closed)
        return false;
    // Taken before the report is checked, so a malformed report uses up a script too. A closed
    // device uses none.
    const Script how = m_scripts.isEmpty() ? Script{} : m_scripts.takeFirst();
    if (how.answer == Answer::refused)
        return false;
    if (report.size() < 4 || (quint8(report[0]) != longId && quint8(report[0]) != shortId))
        return true; // taken, and ignored like any report a HID++ device does not know

    Request request;
    request.index = quint8(report[1]);
    request.featureIndex = quint8(report[2]);
    // The byte holds two numbers: 0x1A is function 1 with software id 10.
    request.function = quint8(report[3]) >> 4;
    request.softwareId = quint8(report[3]) & 0x0F;
    request.params = report.mid(4);
    // Index 0 is the root feature and has no entry in the list, hence the shift by one. Without
    // the upper bound an unknown index would read past the list.
    if (const Mouse* m = mouse(request.index);
        m && request.featureIndex > 0 && request.featureIndex <= m->features.size())
        request.featureId = m->features[request.featureIndex - 1];
    // Logged before the answer is worked out, so requests to a sleeping mouse or an empty index
    // appear as well.
    m_log.append(request);

    const auto reply = answer(request, report.left(4), how.answer);
    if (reply) {
        const int delay = how.delayMs >= 0 ? how.delayMs : m_latency;
        deliver(*reply, delay);
        if (how.answer == Answer::twice)
            deliver(*reply, delay);
    }
    return true;
}

void EmulatedHidppDevice::close()
{
    // Replies already scheduled are dropped too, since deliver() tests this flag when its timer
    // fires.
    m_closed = true;
}

std::optional<QByteArray> EmulatedHidppDevice::answer(const Request& request, const QByteArray& header, Answer how)
{
    // Echoed unchanged in replies and errors, so the sender can match both function and software
    // id.
    const quint8 functionByte = quint8(header[3]);
    const auto error10 = [&](quint8 code) {
        return bytes({shortId, request.index, 0x8F, request.featureIndex, functionByte, code, 0});
    };
    const auto error20 = [&](quint8 code) {
        QByteArray r = bytes({longId, request.index, 0xFF, request.featureIndex, functionByte, code});
        r.resize(longLength, '\0');
        return r;
    };

    Mouse* m = mouse(request.index);
    // Comes before the scripted answers: at an empty index a scripted error or silence does not
    // alter the outcome, though the script is used up.
    if (!m) {
        if (!m_receiver)
            return std::nullopt;
        return error10(request.index == 0xFF ? err10InvalidSubId : err10UnknownDevice);
    }
    // Sleep wins over a scripted error. This and the scripted errors below return before
    // payload(), so a setter answered that way leaves the mouse unchanged.
    if (m->asleep || how == Answer::silent)
        return std::nullopt;
    if (how == Answer::error20)
        return error20(0x05);
    if (how == Answer::error10)
        return error10(err10InvalidSubId);

    quint8 error = 0;
    const auto data = payload(*m, request, error);
    if (!data)
        return error20(error);
    QByteArray reply =
        bytes({how == Answer::shortReport ? shortId : longId, request.index, request.featureIndex, functionByte});
    reply.append(*data);
    // Cuts as well as pads. After the 4 header bytes a short report keeps 3 payload bytes, a
    // truncated one 1 and a long one 16; an empty setter payload becomes zeros.
    reply.resize(how == Answer::shortReport ? shortLength : how == Answer::truncated ? 5 : longLength, '\0');
    return reply;
}

// The payload of a normal reply, or nothing with `error` set.
std::optional<QByteArray> EmulatedHidppDevice::payload(Mouse& m, const Request& request, quint8& error)
{
    // Parameters missing from a short request read as 0.
    const auto param = [&](int i) { return i < request.params.size() ? quint8(request.params[i]) : quint8(0); };
    const quint8 fn = request.function;

    if (request.featureIndex == 0) { // root
        if (fn == 0) {
            const quint16 id = quint16(param(0) << 8 | param(1));
            // Feature index 0 in the reply means "not found". In full(), 0x0005 sits at position 1
            // and gives 2.
            const qsizetype at = id == 0 ? -1 : m.features.indexOf(id);
            return bytes({at < 0 ? 0 : int(at + 1), 0, 0});
        }
        if (fn == 1)
            return bytes({4, 5, param(2)}); // protocol 4.5, the ping's data echoed
        error = errInvalidFunction;
        return std::nullopt;
    }
    // Tells an index beyond the list from a listed feature without a case below, such as 0x0001,
    // which ends as an invalid function.
    if (request.featureIndex > m.features.size()) {
        error = errInvalidFeatureIndex;
        return std::nullopt;
    }

    switch (request.featureId) {
    case 0x0005: // device name and type
        if (fn == 0)
            return bytes({int(qMin<qsizetype>(m.name.size(), 255))});
        // 16 bytes fill a long report's payload, so a longer name is read in steps with offsets 0,
        // 16 and so on. An offset past the end gives an empty part, sent as zeros.
        if (fn == 1)
            return m.name.mid(param(0), 16);
        if (fn == 2)
            return bytes({3}); // a mouse
        break;
    case 0x1004: // unified battery
        if (fn == 1)
            return bytes({m.level, 0, m.chargingStatus, 0});
        break;
    case 0x1001: // battery voltage
        // High byte first: 3900 is 0x0F3C, sent as 0x0F, 0x3C.
        if (fn == 0)
            return bytes({m.millivolts >> 8, m.millivolts & 0xFF, m.voltageFlags});
        break;
    case 0x2201: // adjustable DPI, one sensor
        if (fn == 0)
            return bytes({1});
        // With the sensor byte in front, 15 list bytes fill the 16-byte payload.
        if (fn == 1)
            return bytes({param(0)}) + m.dpiList.left(15);
        if (fn == 2)
            return bytes({param(0), m.dpi >> 8, m.dpi & 0xFF, m.dpi >> 8, m.dpi & 0xFF});
        if (fn == 3) {
            // 0x06, 0x40 gives 1600. Zero is refused; other values are stored without consulting
            // dpiList.
            const quint16 value = quint16(param(1) << 8 | param(2));
            if (value == 0) {
                error = errInvalidArgument;
                return std::nullopt;
            }
            m.dpi = value;
            return bytes({param(0), param(1), param(2)});
        }
        break;
    case 0x8060: // report rate, as an interval in milliseconds
        if (fn == 0)
            return bytes({m.rateMask});
        if (fn == 1)
            return bytes({m.interval});
        if (fn == 2) {
            const quint8 interval = param(0);
            // The range test must come first, as it keeps the shift within 0 to 7. A mask of 0x0B
            // has bits 0, 1 and 3 set, so intervals 1, 2 and 4 pass and 3 is refused.
            if (interval < 1 || interval > 8 || !(m.rateMask & (1 << (interval - 1)))) {
                error = errInvalidArgument;
                return std::nullopt;
            }
            m.interval = interval;
            // An empty array still means success; only nullopt makes answer() send an error.
            return QByteArray();
        }
        break;
    case 0x8061: // extended report rate, as a rate index
        if (fn == 0)
            return bytes({m.extendedMask >> 8, m.extendedMask & 0xFF});
        if (fn == 1)
            return bytes({m.rateIndex});
        if (fn == 2) {
            const quint8 index = param(0);
            // Here the value is the bit number itself: mask 0x000F accepts 0 to 3. Testing the
            // range first keeps the shift below 16.
            if (index > 15 || !(m.extendedMask & (1 << index))) {
                error = errInvalidArgument;
                return std::nullopt;
            }
            m.rateIndex = index;
            return QByteArray();
        }
        break;
    case 0x8100: // onboard profiles
        if (fn == 1) {
            if (param(0) != 1 && param(0) != 2) {
                error = errInvalidArgument;
                return std::nullopt;
            }
            m.mode = param(0);
            return QByteArray();
        }
        if (fn == 2)
            return bytes({m.mode});
        break;
    default: break;
    }
    // Reached by a listed feature whose function has no branch above.
    error = errInvalidFunction;
    return std::nullopt;
}
