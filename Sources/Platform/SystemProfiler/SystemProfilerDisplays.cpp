#include "SystemProfiler.h"

#include "ProcFiles.h"
#include "Roots.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace SystemProfiler {

namespace {

QString firstLine(const QString& logicalPath)
{
    const QByteArray bytes = ProcFiles::read(logicalPath, 4096).value_or(QByteArray());
    return QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).simplified();
}

// The vendor and device names of a PCI id from the PCI id database, when the
// system has one. Vendor lines start with four hex digits, their devices follow
// indented by one tab.
std::pair<QString, QString> pciNames(const QString& vendor, const QString& device)
{
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
        const auto db = ProcFiles::read(QString::fromLatin1(path), 8 << 20);
        if (!db)
            continue;
        QString vendorName;
        for (const QByteArray& raw : db->split('\n')) {
            if (raw.isEmpty() || raw.startsWith('#'))
                continue;
            if (raw[0] != '\t') {
                if (!vendorName.isEmpty())
                    break;
                if (raw.size() > 6 && QString::fromLatin1(raw.left(4)).compare(vendor, Qt::CaseInsensitive) == 0)
                    vendorName = QString::fromUtf8(raw.mid(4)).trimmed();
            } else if (!vendorName.isEmpty() && raw.size() > 7 && raw[1] != '\t'
                       && QString::fromLatin1(raw.mid(1, 4)).compare(device, Qt::CaseInsensitive) == 0) {
                return {vendorName, QString::fromUtf8(raw.mid(5)).trimmed()};
            }
        }
        if (!vendorName.isEmpty())
            return {vendorName, {}};
    }
    return {};
}

// The monitor's own name from its EDID (the display descriptor 0xFC), else empty.
QString edidName(const QString& connector)
{
    const QByteArray e = ProcFiles::read(connector + QStringLiteral("/edid"), 32 * 1024).value_or(QByteArray());
    static const QByteArray header("\x00\xff\xff\xff\xff\xff\xff\x00", 8);
    if (e.size() < 128 || !e.startsWith(header))
        return {};
    for (int at : {54, 72, 90, 108}) {
        if (e[at] == 0 && e[at + 1] == 0 && uchar(e[at + 3]) == 0xFC) {
            QByteArray text = e.mid(at + 5, 13);
            const qsizetype lf = text.indexOf('\n');
            if (lf >= 0)
                text.truncate(lf);
            return QString::fromLatin1(text).simplified();
        }
    }
    return {};
}

QJsonObject display(const QString& connector, const QString& connectorName)
{
    QJsonObject o;
    const QString edid = edidName(connector);
    o.insert(QStringLiteral("_name"), edid.isEmpty() ? connectorName : edid);
    // The first mode the kernel lists is the display's preferred one ("2560x1440").
    const QStringList size = firstLine(connector + QStringLiteral("/modes")).split(u'x');
    bool okW = false, okH = false;
    if (size.size() == 2 && size[0].toInt(&okW) > 0 && size[1].toInt(&okH) > 0 && okW && okH)
        o.insert(QStringLiteral("_spdisplays_pixels"), size[0] + QStringLiteral(" x ") + size[1]);
    return o;
}

} // namespace

QJsonArray displays()
{
    const QString drm = QStringLiteral("/sys/class/drm");
    const QStringList entries =
        QDir(Roots::system(drm))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name | QDir::IgnoreCase);
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    QList<std::pair<int, QString>> cards;
    for (const QString& entry : entries) {
        const auto m = cardName.match(entry);
        if (m.hasMatch())
            cards.append({m.captured(1).toInt(), entry});
    }
    std::sort(cards.begin(), cards.end());

    QJsonArray list;
    for (const auto& [index, card] : cards) {
        const QString device = drm + u'/' + card + QStringLiteral("/device");
        QString vendorId = firstLine(device + QStringLiteral("/vendor"));
        QString deviceId = firstLine(device + QStringLiteral("/device"));
        vendorId.remove(QStringLiteral("0x"));
        deviceId.remove(QStringLiteral("0x"));
        const auto [vendorName, deviceName] = pciNames(vendorId, deviceId);
        QString driver;
        const QByteArray uevent = ProcFiles::read(device + QStringLiteral("/uevent"), 4096).value_or(QByteArray());
        for (const QByteArray& raw : uevent.split('\n')) {
            if (raw.startsWith("DRIVER="))
                driver = QString::fromUtf8(raw.mid(7)).trimmed();
        }

        QJsonObject gpu;
        gpu.insert(QStringLiteral("_name"), driver.isEmpty() ? card : driver);
        if (!deviceName.isEmpty())
            gpu.insert(QStringLiteral("sppci_model"), deviceName);
        if (!vendorName.isEmpty())
            gpu.insert(QStringLiteral("spdisplays_vendor"), vendorName);
        QJsonArray screens;
        const QString prefix = card + u'-';
        for (const QString& entry : entries) {
            if (!entry.startsWith(prefix))
                continue;
            const QString connector = drm + u'/' + entry;
            if (firstLine(connector + QStringLiteral("/status")) == u"connected")
                screens.append(display(connector, entry.mid(prefix.size())));
        }
        if (!screens.isEmpty())
            gpu.insert(QStringLiteral("spdisplays_ndrvs"), screens);
        list.append(gpu);
    }
    return list;
}

} // namespace SystemProfiler
