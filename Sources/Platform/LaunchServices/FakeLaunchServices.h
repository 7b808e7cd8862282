/*
 * Puts an in-memory table in place of the application lookup while an object of the class lives.
 * The constructor installs a function that searches the table, and the destructor brings back the
 * real lookup. The process holds one replacement at a time, so two of these objects must not
 * overlap.
 */
#pragma once

#include "LaunchServices.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

// For one test: the application database knows exactly the identifiers put into
// `apps` (identifier → bundle path), compared as the real one compares them.
class FakeLaunchServices {
public:
    FakeLaunchServices()
    {
        // The function holds its own reference to the state, because urlForApplication() calls a
        // copy of it after releasing its mutex, and that copy can outlive this object.
        LaunchServices::setLookup([state = m_state](const QString& id) -> std::optional<QString> {
            QMutexLocker lock(&state->mutex);
            const auto it = state->apps.constFind(id.toLower());
            return it == state->apps.constEnd() ? std::nullopt : std::optional(*it);
        });
    }
    ~FakeLaunchServices() { LaunchServices::setLookup(nullptr); }
    FakeLaunchServices(const FakeLaunchServices&) = delete;
    FakeLaunchServices& operator=(const FakeLaunchServices&) = delete;

    void add(const QString& bundleIdentifier, const QString& path)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->apps.insert(bundleIdentifier.toLower(), path);
    }
    void remove(const QString& bundleIdentifier)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->apps.remove(bundleIdentifier.toLower());
    }

private:
    struct State {
        QMutex mutex;
        QHash<QString, QString> apps;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
