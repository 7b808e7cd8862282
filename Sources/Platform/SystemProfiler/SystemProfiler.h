#pragma once

#include "Process.h"

#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The system profiler tool (/usr/sbin/system_profiler) answered in this process:
// each data type the caller names is one array under its name in a JSON object,
// as the tool prints with "-json". The data comes from what Linux tells about the
// machine, read through the system root:
//   - SPHardwareDataType: the machine's name and model (/sys/class/dmi/id, else the
//     device tree), the processor (/proc/cpuinfo), its cores (the CPU topology;
//     "proc N:P:E" on processors with performance and efficiency cores) and the
//     installed memory (/proc/meminfo);
//   - SPDisplaysDataType: one object per graphics card of /sys/class/drm with its
//     connected displays (name from the EDID, preferred mode as pixels);
//   - SPStorageDataType: one object per mounted block-device file system, with its
//     capacity (statvfs) and its drive (/sys/block);
//   - SPBluetoothDataType: the devices BlueZ has connected, on the system bus.
// Only the JSON form is printed; a data type nobody provides gives an empty array.
namespace SystemProfiler {

using DataType = std::function<QJsonArray()>;

// Adds or replaces the provider of one data type ("SPBluetoothDataType"). Any thread.
void addDataType(const QString& name, DataType provider);

// The tool: the named data types as JSON when "-json" is among the arguments.
Process::Result run(const QStringList& args);

// The providers of this machine.
QJsonArray hardware();
QJsonArray displays();
QJsonArray storage();
QJsonArray bluetooth();

// BlueZ's managed objects (object path → interface → properties) as the Bluetooth
// report: one element whose "device_connected" lists each connected device as an
// object of its name, with its battery level as "<n>%" under
// "device_batteryLevelMain" when it has one. Empty when nothing is connected.
using BluezObjects = QMap<QString, QMap<QString, QVariantMap>>;
QJsonArray bluetoothFrom(const BluezObjects& objects);

} // namespace SystemProfiler
