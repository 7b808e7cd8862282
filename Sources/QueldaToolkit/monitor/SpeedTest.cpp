#include "SpeedTest.h"

#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Tools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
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
        const Process::Result run = Tools::run(QStringLiteral("/usr/bin/networkQuality"), {QStringLiteral("-c")});
        // A tool that is not installed is no network fault: the user is told what to install.
        const bool missing = !run.started && run.startError == ENOENT;
        const std::optional<Result> result = run.started && !run.timedOut ? parse(run.out) : std::nullopt;
        MainThread::post(self, [result, missing](SpeedTest* t) {
            t->m_running = false;
            if (result)
                t->m_result = result;
            else if (missing)
                t->m_error = missingToolText();
            else
                t->m_error = L("测速失败，请检查网络后重试");
            emit t->changed();
        });
    });
}

QString SpeedTest::missingToolText()
{
    return L("没有找到测速工具 speedtest-cli。可以用“sudo apt install speedtest-cli”安装，"
             "或用“pip install --user speedtest-cli”装到 ~/.local/bin，然后再试。");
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
