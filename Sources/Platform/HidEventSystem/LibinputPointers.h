#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <mutex>

// The pointer settings libinput keeps for each pointer device of the X server:
// "libinput Accel Speed" (-1 to 1) and "libinput Accel Profile Enabled" (one byte
// per profile: adaptive, flat and, on newer servers, custom), with the device's
// numbers from "Device Product ID". Main thread.
class LibinputPointers {
public:
    struct Pointer {
        int id = 0;
        qint64 vendor = 0;
        qint64 product = 0;
        float speed = 0;
        QByteArray profile;
    };
    virtual ~LibinputPointers() = default;
    // The settings can be reached at all (an X server whose pointers libinput drives).
    virtual bool available() = 0;
    virtual QList<Pointer> pointers() = 0;
    virtual void set(int id, float speed, const QByteArray& profile) = 0;
};

// Over the X server of $DISPLAY through XInput 2; no pointers where none runs or
// its devices are not driven by libinput.
class XInputLibinputPointers final : public LibinputPointers {
public:
    bool available() override;
    QList<Pointer> pointers() override;
    void set(int id, float speed, const QByteArray& profile) override;
};

// Pointers the tests set up, counting writes.
class FakeLibinputPointers final : public LibinputPointers {
public:
    void add(const Pointer& pointer) { m_pointers.append(pointer); }
    void removeAll() { m_pointers.clear(); }
    const Pointer* find(int id) const
    {
        for (const Pointer& p : m_pointers) {
            if (p.id == id)
                return &p;
        }
        return nullptr;
    }
    int writes() const { return m_writes; }
    bool reachable = true;

    bool available() override { return reachable; }
    QList<Pointer> pointers() override { return m_pointers; }
    void set(int id, float speed, const QByteArray& profile) override
    {
        ++m_writes;
        for (Pointer& p : m_pointers) {
            if (p.id == id) {
                p.speed = speed;
                p.profile = profile;
            }
        }
    }

private:
    QList<Pointer> m_pointers;
    int m_writes = 0;
};
