#pragma once

#include "RunningAppList.h"

#include <QString>

// One application's summed memory: its own footprint and that of every process it
// is responsible for. Identified by the application's process id.
struct AppUsage {
    RunningApp app;
    quint64 bytes = 0;

    qint32 id() const { return app.pid; }
    // The application's name; else its executable's file name without extension;
    // else "未知应用".
    QString name() const;
};
