/*
 * Converts the JSON of speedtest-cli into the network-quality answer, copying the bit rates
 * unchanged and deriving the responsiveness from the ping. Only the download figure is required; a
 * missing upload or ping just leaves its keys out.
 */
#include "NetworkQuality.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace NetworkQuality {

namespace {

// The answer is a few hundred bytes; anything far larger is no answer.
constexpr qsizetype maxAnswerBytes = 1024 * 1024;

} // namespace

QStringList measureArguments()
{
    return {QStringLiteral("--json"), QStringLiteral("--secure")};
}

QByteArray fromSpeedtest(const QByteArray& json)
{
    if (json.size() > maxAnswerBytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that is not a JSON object gives an empty object here, so it fails the download check
    // below.
    const QJsonObject in = doc.object();
    const QJsonValue download = in.value(QLatin1String("download"));
    if (!download.isDouble() || !(download.toDouble() >= 0))
        return {};
    QJsonObject out{{QStringLiteral("dl_throughput"), download.toDouble()}};
    const QJsonValue upload = in.value(QLatin1String("upload"));
    if (upload.isDouble() && upload.toDouble() >= 0)
        out.insert(QStringLiteral("ul_throughput"), upload.toDouble());
    const QJsonValue ping = in.value(QLatin1String("ping"));
    if (ping.isDouble() && ping.toDouble() > 0) {
        out.insert(QStringLiteral("base_rtt"), ping.toDouble());
        // The ping is in milliseconds, so 20 ms gives 60000 / 20 = 3000 round trips a minute; the
        // test for a ping above zero keeps this division defined.
        out.insert(QStringLiteral("responsiveness"), 60000.0 / ping.toDouble());
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace NetworkQuality
