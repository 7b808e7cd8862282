#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// The memory every picture decode in flight may take, counted in bytes of pixels
// (and of a progressive JPEG's coefficients): a decode waits until its bytes fit
// beside those of the decodes already running. Bounding the bytes rather than the
// threads lets eight small photos decode at once while a 200-megapixel picture
// decodes alone. A decode larger than the whole budget waits until it is alone.
class DecodeBudget {
public:
    explicit DecodeBudget(qint64 bytes);

    // The budget all image decodes of the process share.
    static DecodeBudget& shared();
    static constexpr qint64 sharedBytes = qint64(256) << 20;
    // A decode that would need more than this is refused rather than run: alone it
    // would still hold more than a scan may (a progressive JPEG's coefficients
    // above about 120 megapixels, a HEIC without a stored thumbnail above about 65).
    static constexpr qint64 largestDecode = qint64(384) << 20;

    // Holds its bytes from construction until destruction.
    class Lease {
    public:
        Lease(DecodeBudget& budget, qint64 bytes);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        DecodeBudget& m_budget;
        qint64 m_bytes;
    };

    qint64 inFlight() const;
    // Leases asked for and not yet granted.
    int waiting() const;
    // The most bytes held at once since the budget was made.
    qint64 peak() const;

private:
    const qint64 m_bytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_inFlight = 0;
    qint64 m_peak = 0;
    // Leases are granted in the order asked, so a large one is not passed over
    // for ever by small ones that keep fitting beside the others.
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};
