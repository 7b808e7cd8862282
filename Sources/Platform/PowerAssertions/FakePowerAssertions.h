#pragma once

#include "PowerAssertions.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

// Assertions the tests hold in their hands: every request and release is logged
// ("create PreventUserIdleDisplaySleep Quelda Toolkit", "release 1"), the held ones
// are listed, and `refuse` makes the system say no. Answers come at once, or with
// `defer` only when the test calls answer().
class FakePowerAssertions final : public PowerAssertions::System {
public:
    struct Held {
        quint32 id = 0;
        PowerAssertions::Type type{};
        QString name;
    };

    void create(PowerAssertions::Type type, const QString& name, const QString&, Created created) override
    {
        log.append(QStringLiteral("create %1 %2").arg(PowerAssertions::typeName(type), name));
        m_waiting.push_back([this, type, name, created] {
            if (refuse) {
                created(std::nullopt);
                return;
            }
            held.push_back({m_nextID, type, name});
            created(m_nextID++);
        });
        if (!defer)
            answer();
    }

    // Answers every request that waits, oldest first.
    void answer()
    {
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& reply : waiting)
            reply();
    }

    void release(quint32 id) override
    {
        log.append(QStringLiteral("release %1").arg(id));
        std::erase_if(held, [id](const Held& h) { return h.id == id; });
    }

    bool available(PowerAssertions::Type type) override
    {
        return std::find(missing.begin(), missing.end(), type) == missing.end();
    }

    bool refuse = false;
    bool defer = false;
    // The types no service answers for.
    std::vector<PowerAssertions::Type> missing;
    std::vector<Held> held;
    QStringList log;

private:
    quint32 m_nextID = 1;
    std::vector<std::function<void()>> m_waiting;
};
