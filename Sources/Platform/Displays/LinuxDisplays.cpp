#include "LinuxDisplays.h"

#include "BoundedRead.h"
#include "Edid.h"
#include "Roots.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A sysfs attribute is a few bytes; an EDID is at most a few blocks of 128.
constexpr qint64 attributeLimit = 64;
constexpr qint64 edidLimit = 32 * 1024;

QByteArray readFile(const QString& path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return BoundedRead::upTo(f, limit);
}

std::optional<quint64> readNumber(const QString& path)
{
    bool ok = false;
    const quint64 n = readFile(path, attributeLimit).trimmed().toULongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// A device name taken from the file system must be one plain name.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/');
}

struct Connector {
    QString name;   // without the card prefix: "eDP-1", "HDMI-A-1"
    QString device; // the connector's device folder, links resolved
    QByteArray edid;
    QString ddc; // "/dev/i2c-N" (through Roots), or empty
};

QList<Connector> connectors()
{
    static const QRegularExpression connectorName(QStringLiteral("^card[0-9]+-(.+)$"));
    static const QRegularExpression adapterName(QStringLiteral("^i2c-[0-9]{1,5}$"));
    const QDir drm(Roots::system(QStringLiteral("/sys/class/drm")));
    QList<Connector> list;
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const auto match = connectorName.match(entry);
        if (!match.hasMatch())
            continue;
        const QString dir = drm.filePath(entry);
        Connector c{match.captured(1),
                    QFileInfo(dir).canonicalFilePath(),
                    readFile(dir + QStringLiteral("/edid"), edidLimit),
                    {}};
        const QString adapter = QFileInfo(QFileInfo(dir + QStringLiteral("/ddc")).canonicalFilePath()).fileName();
        if (adapterName.match(adapter).hasMatch())
            c.ddc = Roots::system(QStringLiteral("/dev/") + adapter);
        list.append(c);
    }
    return list;
}

struct Backlight {
    QString name;
    QString device; // the device it belongs to, links resolved
    int rank = 3;   // the kernel's order of preference: firmware, platform, raw
};

QList<Backlight> backlights()
{
    const QDir dir(Roots::system(QStringLiteral("/sys/class/backlight")));
    QList<Backlight> list;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString path = dir.filePath(name);
        const QByteArray type = readFile(path + QStringLiteral("/type"), attributeLimit).trimmed();
        const int rank = type == "firmware" ? 0 : type == "platform" ? 1 : type == "raw" ? 2 : 3;
        list.append({name, QFileInfo(path + QStringLiteral("/device")).canonicalFilePath(), rank});
    }
    return list;
}

bool builtInConnector(const QString& name)
{
    for (const char* prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> reply(T* raw)
{
    return XcbReply<T>(raw, &std::free);
}

} // namespace

namespace Displays {

System& desktop()
{
    static LinuxDisplays displays(&LinuxDisplays::randrOutputs, QDBusConnection::systemBus());
    return displays;
}

} // namespace Displays

LinuxDisplays::LinuxDisplays(Outputs outputs, QDBusConnection systemBus)
    : m_outputs(std::move(outputs))
    , m_systemBus(std::move(systemBus))
{
}

QList<Displays::Online> LinuxDisplays::onlineDisplays()
{
    const QList<Output> outputs = m_outputs();
    if (outputs.isEmpty())
        return {};
    const QList<Connector> drm = connectors();
    const QList<Backlight> lights = backlights();
    QList<Displays::Online> list;
    for (const Output& output : outputs) {
        // The driver may name a connector differently from the kernel ("HDMI-1" and
        // "HDMI-A-1"); the monitor's EDID is the same on both sides.
        const Connector* connector = nullptr;
        for (const Connector& c : drm) {
            if (Edid::sameMonitor(c.edid, output.edid)) {
                connector = &c;
                break;
            }
        }
        for (qsizetype i = 0; !connector && i < drm.size(); ++i) {
            if (drm[i].name == output.name)
                connector = &drm[i];
        }
        Displays::Online d;
        d.id = output.id;
        d.connector = output.name;
        d.builtIn = builtInConnector(connector ? connector->name : output.name);
        d.vendor = Edid::vendor(output.edid.isEmpty() && connector ? connector->edid : output.edid).value_or(0);
        if (connector)
            d.ddc = connector->ddc;
        // The kernel's order of preference holds among the panel's own backlight and,
        // for a built-in panel, those that belong to no connector (firmware and
        // platform ones drive the built-in panel).
        const Backlight* chosen = nullptr;
        for (const Backlight& b : lights) {
            const bool own = connector && !connector->device.isEmpty() && b.device == connector->device;
            const bool free =
                std::none_of(drm.begin(), drm.end(), [&b](const Connector& c) { return c.device == b.device; });
            if ((own || (d.builtIn && free && b.rank < 3)) && (!chosen || b.rank < chosen->rank))
                chosen = &b;
        }
        if (chosen)
            d.backlight = chosen->name;
        list.append(d);
    }
    return list;
}

std::optional<float> LinuxDisplays::brightness(const QString& backlight)
{
    if (!plainName(backlight))
        return std::nullopt;
    const QString dir = Roots::system(QStringLiteral("/sys/class/backlight/") + backlight);
    const auto max = readNumber(dir + QStringLiteral("/max_brightness"));
    auto current = readNumber(dir + QStringLiteral("/actual_brightness"));
    if (!current)
        current = readNumber(dir + QStringLiteral("/brightness"));
    if (!max || !current || *max == 0)
        return std::nullopt;
    return float(std::min(1.0, double(*current) / double(*max)));
}

void LinuxDisplays::setBrightness(const QString& backlight, float value)
{
    if (!plainName(backlight) || !std::isfinite(value))
        return;
    const auto max = readNumber(
        Roots::system(QStringLiteral("/sys/class/backlight/") + backlight + QStringLiteral("/max_brightness")));
    if (!max || *max == 0 || *max > 0xFFFFFFFFu)
        return;
    const quint32 level = quint32(std::lround(double(std::clamp(value, 0.0f, 1.0f)) * double(*max)));
    // logind lets the user of the active session set the backlight without root.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << backlight << level;
    m_systemBus.send(call);
}

namespace {

// Only the kernel's I2C adapters are ever opened.
bool adapter(const QString& device)
{
    static const QRegularExpression adapterPath(QStringLiteral("^/dev/i2c-[0-9]{1,5}$"));
    return adapterPath.match(Roots::logical(device)).hasMatch();
}

} // namespace

bool LinuxDisplays::canWriteI2C(const QString& device)
{
    return adapter(device) && ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
}

void LinuxDisplays::writeI2C(const QString& device, quint8 chip, quint8 dataAddress, QByteArrayView bytes)
{
    if (!adapter(device) || bytes.size() > 64)
        return;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    QByteArray message;
    message.append(char(dataAddress));
    message.append(bytes.data(), bytes.size());
    if (::ioctl(fd, I2C_SLAVE, long(chip)) == 0) {
        const ssize_t written = ::write(fd, message.constData(), size_t(message.size()));
        Q_UNUSED(written);
    }
    ::close(fd);
}

QList<LinuxDisplays::Output> LinuxDisplays::randrOutputs()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const auto close = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return {};
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    if (!screen.rem)
        return {};
    // The current resources are what the server knows, without probing the
    // connectors again, which can take a visible moment.
    const auto version =
        reply(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 3), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 3))
        return {};
    const auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, screen.data->root), nullptr));
    if (!resources)
        return {};
    const auto edidAtom = reply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 4, "EDID"), nullptr));
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    QList<Output> outputs;
    for (int i = 0; i < count; ++i) {
        const auto info = reply(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, ids[i], resources->config_timestamp), nullptr));
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED)
            continue;
        Output output;
        output.id = ids[i];
        output.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                        xcb_randr_get_output_info_name_length(info.get()));
        if (edidAtom && edidAtom->atom != XCB_ATOM_NONE) {
            // Offsets and lengths count 32-bit units: 1 KB covers an EDID's usual blocks.
            const auto property = reply(xcb_randr_get_output_property_reply(
                connection,
                xcb_randr_get_output_property(connection, ids[i], edidAtom->atom, XCB_ATOM_ANY, 0, 256, 0, 0),
                nullptr));
            if (property && property->format == 8)
                output.edid =
                    QByteArray(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(property.get())),
                               xcb_randr_get_output_property_data_length(property.get()));
        }
        outputs.append(output);
    }
    return outputs;
}
