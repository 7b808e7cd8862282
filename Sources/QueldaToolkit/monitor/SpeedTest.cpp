#include "SpeedTest.h"

#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

SpeedTest& SpeedTest::shared()
{
    static SpeedTest* instance = new SpeedTest();
    return *instance;
}

SpeedTest::SpeedTest(QObject* parent)
    : QObject(parent)
{
}

void SpeedTest::run()
{
    if (m_running)
        return;
    m_running = true;
    m_error.reset();
    emit changed();
    QPointer<SpeedTest> self(this);
    Pools::tasks().start([self] {
        const QString output = FS::run(QStringLiteral("/usr/bin/networkQuality"), {QStringLiteral("-c")});
        const std::optional<Result> result = parse(output.toUtf8());
        MainThread::post(self, [result](SpeedTest* t) {
            t->m_running = false;
            if (result)
                t->m_result = result;
            else
                t->m_error = L("测速失败，请检查网络后重试");
            emit t->changed();
        });
    });
}

std::optional<SpeedTest::Result> SpeedTest::parse(const QByteArray& output)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("dl_throughput")).isDouble())
        return std::nullopt;
    Result r;
    r.download = o.value(QLatin1String("dl_throughput")).toDouble();
    const QJsonValue up = o.value(QLatin1String("ul_throughput"));
    r.upload = up.isDouble() ? up.toDouble() : 0;
    if (o.value(QLatin1String("responsiveness")).isDouble())
        r.responsiveness = o.value(QLatin1String("responsiveness")).toDouble();
    else if (o.value(QLatin1String("dl_responsiveness")).isDouble())
        r.responsiveness = o.value(QLatin1String("dl_responsiveness")).toDouble();
    r.date = QDateTime::currentDateTimeUtc();
    return r;
}

QString fmtRate(double x)
{
    if (!(x >= 0))
        x = 0;
    if (x < 1024)
        return QString::asprintf("%.0f B/s", x);
    if (x < 1048576)
        return QString::asprintf("%.1f KB/s", x / 1024);
    return QString::asprintf("%.1f MB/s", x / 1024 / 1024);
}

QString fmtBits(double x)
{
    const double v = x / 1000000;
    return v >= 100 ? QString::asprintf("%.0f Mbps", v) : QString::asprintf("%.1f Mbps", v);
}
