#pragma once

#include "Pasteboard.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// Reads the X server's CLIPBOARD selection away from the main thread. Qt hands a
// selection over whole, large transfers in chunks (INCR) included, on the main
// thread and with no bound on its size; here each read runs on a thread that only
// waits, over a connection and a window of its own, asks the owner for only what the
// request needs, and gives up a transfer as soon as it is known to pass its bound,
// before it is held whole. A read that hears nothing from the server for a whole
// time limit ends with an empty snapshot; the time limit runs on `later`, which the
// tests drive. Created and used on the main thread.
class X11ClipboardReader {
public:
    // Runs work on the main thread after a number of milliseconds.
    using Later = std::function<void(int ms, std::function<void()> work)>;
    // How long a read waits without hearing from the owner (at most twice this).
    static constexpr int waitLimitMs = 5000;
    // The most targets an owner's list is taken with.
    static constexpr int maxTargets = 256;

    // `display` as $DISPLAY names it.
    X11ClipboardReader(QByteArray display, Later later);
    // Ends the reads still running; their answers are empty.
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Reads the selection as it is when the read begins; reads run one at a time, in
    // the order asked.
    void read(const Pasteboard::Request& request, Pasteboard::Done done);
    // Ends every read still running or waiting (the application is quitting).
    void cancelAll();

    struct Job;

private:
    QByteArray m_display;
    Later m_later;
    std::vector<std::weak_ptr<Job>> m_jobs;
};
