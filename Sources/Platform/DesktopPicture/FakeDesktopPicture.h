/*
 * Code under test reaches this state through DesktopPicture::backend(), while the test steers and
 * inspects it through the methods here; both sides meet in one State guarded by its mutex.
 */
#pragma once

#include "DesktopPicture.h"

#include <QMutex>
#include <QStringList>

#include <memory>

// A desktop for tests: the picture is kept in memory, every write is recorded, and a
// refusal text makes writes fail. Installed for its lifetime.
class FakeDesktopPicture {
public:
    FakeDesktopPicture()
    {
        // The functions share ownership of the state, so a copy of the backend taken earlier still
        // works after this object is gone.
        auto s = m_state;
        DesktopPicture::setBackend(
            {[s] {
                 QMutexLocker lock(&s->mutex);
                 return s->picture;
             },
             [s](const QString& path) -> std::optional<DesktopPicture::Failure> {
                 QMutexLocker lock(&s->mutex);
                 // Recorded before the refusal is looked at, so writes() also lists attempts that
                 // failed.
                 s->writes.append(path);
                 if (s->refusal)
                     return DesktopPicture::Failure{DesktopPicture::Failure::Kind::refused, *s->refusal};
                 s->picture = path;
                 return std::nullopt;
             }});
    }
    // An empty backend has neither function, which makes backend() go back to the desktop's own.
    ~FakeDesktopPicture() { DesktopPicture::setBackend({}); }
    FakeDesktopPicture(const FakeDesktopPicture&) = delete;
    FakeDesktopPicture& operator=(const FakeDesktopPicture&) = delete;

    void setPicture(std::optional<QString> path)
    {
        QMutexLocker l(&m_state->mutex);
        m_state->picture = std::move(path);
    }
    std::optional<QString> picture() const
    {
        QMutexLocker l(&m_state->mutex);
        return m_state->picture;
    }
    // Passing nothing lets writes succeed again.
    void refuse(std::optional<QString> text)
    {
        QMutexLocker l(&m_state->mutex);
        m_state->refusal = std::move(text);
    }
    QStringList writes() const
    {
        QMutexLocker l(&m_state->mutex);
        return m_state->writes;
    }

private:
    struct State {
        QMutex mutex;
        std::optional<QString> picture;
        std::optional<QString> refusal;
        QStringList writes;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
