#include "SystemProfiler.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace SystemProfiler {

namespace {

QMutex mutex;

QHash<QString, DataType>& providers()
{
    static QHash<QString, DataType> table{
        {QStringLiteral("SPHardwareDataType"), &hardware},
        {QStringLiteral("SPDisplaysDataType"), &displays},
        {QStringLiteral("SPStorageDataType"), &storage},
        {QStringLiteral("SPBluetoothDataType"), &bluetooth},
    };
    return table;
}

DataType provider(const QString& name)
{
    QMutexLocker locker(&mutex);
    return providers().value(name);
}

} // namespace

void addDataType(const QString& name, DataType provider)
{
    QMutexLocker locker(&mutex);
    providers().insert(name, std::move(provider));
}

Process::Result run(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    if (!args.contains(QStringLiteral("-json"))) {
        r.exitStatus = 1;
        r.err = QByteArray("system_profiler: only the -json form is available here\n");
        return r;
    }
    QJsonObject report;
    for (const QString& arg : args) {
        if (arg.startsWith(u'-'))
            continue;
        const DataType produce = provider(arg);
        report.insert(arg, produce ? produce() : QJsonArray());
    }
    r.exitStatus = 0;
    r.out = QJsonDocument(report).toJson(QJsonDocument::Indented);
    return r;
}

} // namespace SystemProfiler
