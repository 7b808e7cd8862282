/*
 * Takes a snapshot of the attached USB devices from the small text files the kernel keeps for
 * them, holding no state between calls. devices() lists the folder twice: the first pass appends a
 * record per device, and the second adds interface classes to those records, so it must come
 * after. Values are read through attribute(), and one that is missing or malformed leaves its own
 * field empty without dropping the device.
 */
#include "UsbRegistry.h"

#include "BoundedRead.h"
#include "Roots.h"

#include <QDir>
#include <QFile>

namespace UsbRegistry {

namespace {

// Attribute files are a line of a few bytes; anything past this is not an attribute.
constexpr qint64 attributeLimit = 512;

std::optional<QByteArray> attribute(const QString& device, const char* name)
{
    QFile file(device + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = BoundedRead::upTo(file, attributeLimit);
    // Must go before the callers check lengths: "1d6b\n" is five bytes, and vendor() refuses more
    // than four.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

std::optional<int> vendor(const QString& device)
{
    const auto text = attribute(device, "idVendor");
    if (!text || text->isEmpty() || text->size() > 4)
        return std::nullopt;
    bool ok = false;
    // Four hexadecimal digits stay within 16 bits: "1d6b" gives 7531. A sign also parses, so "-1"
    // is turned away by the range check below.
    const int value = text->toInt(&ok, 16);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> number(const QString& path, const char* name, int base)
{
    const auto text = attribute(path, name);
    if (!text || text->isEmpty() || text->size() > 8)
        return std::nullopt;
    bool ok = false;
    // Eight hexadecimal digits can exceed an int: "ffffffff" clears ok and gives no value.
    const int value = text->trimmed().toInt(&ok, base);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> text(const QString& device, const char* attributeName)
{
    const auto bytes = attribute(device, attributeName);
    if (!bytes)
        return std::nullopt;
    // The name comes from the device itself: invalid bytes and control characters
    // never reach a label.
    QString name = QString::fromUtf8(*bytes);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    // A name that was only blanks comes back as an empty string, distinct from the nullopt of an
    // unreadable file.
    return name.trimmed();
}

} // namespace

QList<Device> devices()
{
    const QDir dir(Roots::system(QStringLiteral("/sys/bus/usb/devices")));
    QList<Device> found;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (name.contains(u':'))
            continue; // an interface of a device, not a device
        const QString path = dir.filePath(name);
        found.append({name,
                      vendor(path),
                      text(path, "product"),
                      text(path, "serial"),
                      number(path, "busnum", 10),
                      number(path, "devnum", 10),
                      {}});
    }
    // Interfaces are named after their device: "1-1:1.0" belongs to "1-1".
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const qsizetype colon = name.indexOf(u':');
        if (colon <= 0)
            continue;
        const auto cls = number(dir.filePath(name), "bInterfaceClass", 16);
        for (Device& d : found) {
            // Comparing the whole prefix keeps "1-1.2:1.0" away from "1-1". Two interfaces of one
            // class add it twice.
            if (cls && d.name == QStringView(name).left(colon))
                d.interfaceClasses.append(*cls);
        }
    }
    return found;
}

} // namespace UsbRegistry
