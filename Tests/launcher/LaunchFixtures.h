#pragma once

#include "Fixture.h"
#include "Launchpad.h"

#include "FakeEventHotKeys.h"

#include <QSemaphore>
#include <QVariantMap>

#include <atomic>

#include <memory>
#include <optional>

// A bundle at the path: its Info.plist (binary or XML) when given, and an empty
// executable named by it. Returns the bundle's path.
QString makeApp(const QString& path, const std::optional<QVariantMap>& info, bool binary = true);
// The Info.plist of an ordinary application.
QVariantMap appInfo(const QString& identifier, const QString& category = {});

// One launcher model over a fixture home and root, with a fake hot-key system, a
// recorded opener, a last-used table and a running set the test fills in.
struct LaunchWorld {
    LaunchWorld();
    ~LaunchWorld();

    Fixture fx;
    FakeEventHotKeys keys;
    HotKeys hotKeys{keys};
    QStringList opened;
    // Applications that do not start, with the reason the opener gives.
    QHash<QString, QString> failing;
    QHash<QString, QDateTime> lastUsed;
    QSet<QString> runningSet;
    // While `holdBuilds` is on, a build stops where it asks for the running set:
    // it releases `buildEntered` and waits for `buildGo`.
    std::atomic<bool> holdBuilds = false;
    QSemaphore buildEntered, buildGo;
    QList<std::pair<int, std::function<void()>>> later;
    std::unique_ptr<Launchpad> lp;

    // Reloads the list and waits until the model adopted it.
    void reload();
    QString app(const QString& name) const { return fx.inRoot(QStringLiteral("/Applications/") + name + ".app"); }
    QStringList paths() const;
    QStringList names(const QList<LaunchApp>& list) const;
};
