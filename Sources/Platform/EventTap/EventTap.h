#pragma once

#include "TapEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// What a tap calls for every event it takes. Plain function pointers and a context,
// so delivering an event costs no allocation.
struct TapCallbacks {
    // Returns true to pass the event on (rewritten in place when it was changed),
    // false to swallow it.
    bool (*handle)(void* context, std::uint32_t type, TapEvent& event) = nullptr;
    // A source device produced input (backends that read devices one by one).
    void (*sourceActive)(void* context, const QString& deviceId) = nullptr;
    void* context = nullptr;
};

// A mouse whose events a per-device backend must take: its id and event nodes.
struct TapSource {
    QString deviceId;
    QStringList nodes;
    bool operator==(const TapSource&) const = default;
};

// One session event tap. It is created stopped and disabled; its thread calls run(),
// which delivers events while the tap is enabled and returns once stop() was called
// (also when stop() came before run()).
class EventTapPort {
public:
    virtual ~EventTapPort() = default;
    // Any thread.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void run() = 0;
    virtual void stop() = 0;
    // The mice whose events the tap takes, for a backend that must choose them (one
    // that sees the whole session ignores this). Any thread.
    virtual void setSources(const QList<TapSource>& sources) { (void)sources; }
};

// Makes taps. create() returns nothing when no tap can be made here.
class EventTapBackend {
public:
    virtual ~EventTapBackend() = default;
    virtual std::shared_ptr<EventTapPort> create(std::uint64_t mask, TapCallbacks callbacks) = 0;
};
