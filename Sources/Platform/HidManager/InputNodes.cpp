/*
 * Turns the raw texts udev gives for one event node into the typed property map of a device.
 * describe first decides whether the node counts at all, then adds only those fields that parse,
 * so a missing key means unknown. It keeps no state.
 */
#include "InputNodes.h"

#include "OwnInputDevices.h"

#include <linux/input.h>

namespace InputNodes {

namespace {

// A hexadecimal number of at most eight digits, as sysfs prints device numbers.
std::optional<qint64> hexNumber(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    // Eight hex digits fit in 32 bits, so the later cast to unsigned loses nothing; "046d" gives
    // 1133.
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 16);
    return ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
}

// Text of a device: a bounded length, invalid bytes replaced, ends trimmed.
QString deviceText(const QByteArray& bytes)
{
    // The cut is in bytes, before decoding, so a character split there ends as a replacement mark.
    return QString::fromUtf8(bytes.left(256)).trimmed();
}

} // namespace

QString transport(unsigned bustype)
{
    switch (bustype) {
    case BUS_USB: return QStringLiteral("USB");
    case BUS_BLUETOOTH: return QStringLiteral("Bluetooth");
    case BUS_I2C: return QStringLiteral("I2C");
    case BUS_SPI: return QStringLiteral("SPI");
    case BUS_I8042: return QStringLiteral("PS/2");
    default: return {};
    }
}

std::optional<QVariantMap> describe(const Facts& facts, const QList<HidManager::Usage>& matching)
{
    if (facts.phys.startsWith(OwnInputDevices::phys))
        return std::nullopt;
    // 0 means neither kind, which ends the matter below.
    const int usage = facts.mouse ? 2 : facts.keyboard ? 6 : 0;
    if (!usage || !matching.contains(HidManager::Usage{1, usage}))
        return std::nullopt;
    QVariantMap p;
    p.insert(QStringLiteral("PrimaryUsagePage"), qint64(1));
    p.insert(QStringLiteral("PrimaryUsage"), qint64(usage));
    if (const auto vendor = hexNumber(facts.vendor))
        p.insert(QStringLiteral("VendorID"), *vendor);
    if (const auto product = hexNumber(facts.product))
        p.insert(QStringLiteral("ProductID"), *product);
    if (const auto bus = hexNumber(facts.bustype); bus && !transport(unsigned(*bus)).isEmpty())
        p.insert(QStringLiteral("Transport"), transport(unsigned(*bus)));
    // A hidName that is present but empty still wins over the input name, and Product is then left
    // out.
    const QString name = deviceText(facts.hidName ? *facts.hidName : facts.name);
    if (!name.isEmpty())
        p.insert(QStringLiteral("Product"), name);
    return p;
}

} // namespace InputNodes
