#pragma once

#include "UpdateController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The one owner of the self-update framework. The framework is started only when
// the application's information dictionary names an update feed and a framework is
// plugged in; otherwise the application runs without updates and canCheck stays
// false for the whole run. Main thread only.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY changed)
public:
    // The information-dictionary key holding the feed address.
    static constexpr auto feedKey = "QueldaUpdateFeedURL";

    using ControllerFactory = std::function<std::unique_ptr<UpdateController>()>;

    static Updater& shared();

    // True when the feed key holds a text of at least one character.
    static bool feedConfigured();

    // The framework to start when the feed is configured. Must be set before the
    // first use of shared().
    static void setControllerFactory(ControllerFactory factory);

    // Builds an updater over the given factory; shared() uses the installed one.
    explicit Updater(const ControllerFactory& factory, QObject* parent = nullptr);
    ~Updater() override;

    bool canCheck() const { return m_canCheck; }
    // Updates work: a feed is named and an update framework is plugged in. Without
    // either, the controls would do nothing, so the settings page says there are none.
    bool configured() const { return bool(m_controller); }

    // Starts the framework's own user-initiated check; nothing without a framework.
    void checkForUpdates();

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

signals:
    void canCheckChanged(bool canCheck);
    // Any change of the updater that its views show.
    void changed();

private:
    void setCanCheck(bool value);

    bool m_canCheck = false;
    std::unique_ptr<UpdateController> m_controller;
};
