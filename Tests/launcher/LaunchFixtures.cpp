/*
 * Writes application bundles to disk and connects a launcher model to hooks that a test controls.
 * The hooks capture the world itself, so delayed steps and opened paths collect in its fields, and
 * last-use times, failures and the running set are read from them. The standard preferences
 * outlive a single world, so they are emptied both before the model is built and after it is
 * destroyed.
 */
#include "LaunchFixtures.h"

#include "PreferenceDomain.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

QString makeApp(const QString& path, const std::optional<QVariantMap>& info, bool binary)
{
    Fixture::mkdir(path + QStringLiteral("/Contents/MacOS"));
    if (info) {
        Fixture::writePlist(path + QStringLiteral("/Contents/Info.plist"), *info, binary);
        const QString exe = info->value(QStringLiteral("CFBundleExecutable")).toString();
        // An executable name with a slash gets no file, since it would not lie directly in MacOS.
        if (!exe.isEmpty() && !exe.contains(u'/'))
            Fixture::write(path + QStringLiteral("/Contents/MacOS/") + exe);
    }
    return path;
}

QVariantMap appInfo(const QString& identifier, const QString& category)
{
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier},
                     {QStringLiteral("CFBundleExecutable"), QStringLiteral("main")}};
    if (!category.isEmpty())
        info.insert(QStringLiteral("LSApplicationCategoryType"), QStringLiteral("public.app-category.") + category);
    return info;
}

LaunchWorld::LaunchWorld()
{
    Launchpad::Hooks hooks;
    hooks.later = [this](int ms, std::function<void()> fn) { later.append({ms, std::move(fn)}); };
    hooks.open = [this](const QString& path) -> std::optional<QString> {
        opened.append(path);
        const auto it = failing.constFind(path);
        return it == failing.cend() ? std::nullopt : std::optional(*it);
    };
    hooks.lastUsed = [this](const QString& path) -> std::optional<QDateTime> {
        const auto it = lastUsed.constFind(path);
        return it == lastUsed.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
    };
    hooks.running = [this] {
        if (holdBuilds) {
            buildEntered.release();
            // Each held build needs one release of buildGo, or it blocks here.
            buildGo.acquire();
        }
        return runningSet;
    };
    Defaults::standard().setPersistentDomain({});
    lp = std::make_unique<Launchpad>(Defaults::standard(), hotKeys, hooks);
}

LaunchWorld::~LaunchWorld()
{
    lp.reset();
    Defaults::standard().setPersistentDomain({});
}

void LaunchWorld::reload()
{
    QSignalSpy reloaded(lp.get(), &Launchpad::reloaded);
    lp->reload();
    // The wait counts only signals that arrive while it runs, so the model must finish its reload
    // through the event loop. A timeout ends this function, not the calling test.
    ASSERT_TRUE(reloaded.wait(patienceMs));
}

QStringList LaunchWorld::paths() const
{
    QStringList list;
    for (const LaunchApp& app : lp->apps())
        list.append(app.path);
    return list;
}

QStringList LaunchWorld::names(const QList<LaunchApp>& list) const
{
    QStringList out;
    for (const LaunchApp& app : list)
        out.append(app.name);
    return out;
}
