#pragma once

#include <functional>

// What the application needs from a self-update framework: whether a check can
// start now (with change reports), a user-initiated check that the framework's own
// windows carry out, and its switch for automatic background checks. No framework
// is built into this program; one plugs in through Updater::setControllerFactory.
class UpdateController {
public:
    virtual ~UpdateController() = default;

    // The framework's updater has started; it reports canCheck from now on.
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Called with every new value of canCheckForUpdates, on the main thread.
    virtual void onCanCheckChanged(std::function<void(bool)> observer) = 0;

    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};
