#include "UsbRegistry.h"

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
    QByteArray bytes = file.read(attributeLimit);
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
    const int value = text->toInt(&ok, 16);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> product(const QString& device)
{
    const auto bytes = attribute(device, "product");
    if (!bytes)
        return std::nullopt;
    // The name comes from the device itself: invalid bytes and control characters
    // never reach a label.
    QString name = QString::fromUtf8(*bytes);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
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
        found.append({name, vendor(path), product(path)});
    }
    return found;
}

} // namespace UsbRegistry
