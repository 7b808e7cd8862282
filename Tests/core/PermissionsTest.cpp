/*
 * Checks how Permissions turns the answers of injected probes into statuses, and where asking for
 * a missing right leads. A refresh sets four statuses before it returns, while the notification
 * answer comes from a worker and is delivered through the event loop, so the tests wait or settle
 * before they look at it. The list of opened panes, the presenters and the input remedy are set
 * through static calls and outlive a single Permissions object. Tests that use them therefore
 * clear them.
 */
#include "Permissions.h"
#include "Fixture.h"
#include "SettingsPanes.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// The notification probe runs on a worker while the test changes the answers.
struct Answers {
    std::atomic<bool> fullDisk = false;
    std::atomic<bool> accessibility = false;
    std::atomic<bool> input = false;
    std::atomic<bool> notifications = false;
    // On by default, unlike the others: without it the notification status stays absent, whatever
    // the notification answer is.
    std::atomic<bool> bundle = true;
};

// Each lambda loads its answer when called, so a test can change an answer after building
// Permissions and see it at the next refresh. Only the pointer is captured, so the Answers object
// has to be declared before the Permissions that uses it, to be destroyed after it.
Permissions::Probes probes(const Answers* a)
{
    return {[a] { return a->fullDisk.load(); }, [a] { return a->accessibility.load(); },
            [a] { return a->input.load(); }, [a] { return a->notifications.load(); }, [a] { return a->bundle.load(); }};
}

using K = Permissions::Kind;
using S = Permissions::Status;

} // namespace

TEST(Permissions, RefreshFillsStatuses)
{
    // The values follow the field order: full disk, notifications and bundle are true,
    // accessibility and input are false.
    Answers answers{true, false, false, true, true};
    Permissions perms(probes(&answers));
    EXPECT_TRUE(perms.status().isEmpty());

    perms.refresh();
    EXPECT_EQ(perms.status(K::fullDisk), S::granted);
    EXPECT_EQ(perms.status(K::accessibility), S::missing);
    EXPECT_EQ(perms.status(K::inputMonitoring), S::missing);
    // None of the five probes answers for automation, so a refresh can report it only as unknown.
    EXPECT_EQ(perms.status(K::automation), S::unknown);
    // The notification answer arrives later, on the main thread.
    EXPECT_FALSE(perms.status(K::notifications).has_value());
    // The answer is delivered only once this wait runs the event loop, so the check for an absent
    // status just above does not race with the worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return perms.status(K::notifications).has_value(); }, patienceMs));
    EXPECT_EQ(perms.status(K::notifications), S::granted);

    // The same answers again publish nothing.
    QSignalSpy changes(&perms, &Permissions::statusChanged);
    perms.refresh();
    settle(); // the notification answer is handed back
    // Counted after settling, because a count taken straight after refresh() would miss a signal
    // from the late notification answer.
    EXPECT_EQ(changes.count(), 0);

    answers.accessibility = true;
    answers.notifications = false;
    perms.refresh();
    EXPECT_EQ(perms.status(K::accessibility), S::granted);
    EXPECT_EQ(perms.status(K::automation), S::unknown);
    // Waits for the value and not just for a status, since the first refresh has already left one
    // there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return perms.status(K::notifications) == S::missing; }, patienceMs));
}

TEST(Permissions, WithoutBundleIdentifierNotificationsStayAbsent)
{
    Answers answers;
    answers.bundle = false;
    answers.notifications = true;
    Permissions perms(probes(&answers));
    perms.refresh();
    settle();
    EXPECT_FALSE(perms.status(K::notifications).has_value());
    // The four are full disk, accessibility, input monitoring and automation. An absent status has
    // no entry at all, which differs from an entry that says missing.
    EXPECT_EQ(perms.status().size(), 4);
}

TEST(Permissions, RequestsOpenTheRightPanes)
{
    Answers answers;
    answers.accessibility = true;
    Permissions perms(probes(&answers));
    SettingsPanes::clear();

    perms.request(K::fullDisk);
    perms.request(K::automation);
    perms.request(K::accessibility); // already trusted: nothing opens
    perms.request(K::inputMonitoring);
    EXPECT_EQ(SettingsPanes::opened(),
              (QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
                           "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation",
                           "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"}));

    // A refused notification request refreshes, then opens the notifications page.
    SettingsPanes::clear();
    perms.request(K::notifications);
    EXPECT_TRUE(QTest::qWaitFor([] { return !SettingsPanes::opened().isEmpty(); }, patienceMs));
    EXPECT_EQ(SettingsPanes::opened(), QStringList{SettingsPanes::notificationsURL});
    // This test does not call refresh() itself, so the status can be here only because the refused
    // request ran one.
    EXPECT_EQ(perms.status(K::fullDisk), S::missing);

    // An accepted one only refreshes.
    SettingsPanes::clear();
    answers.notifications = true;
    perms.request(K::notifications);
    EXPECT_TRUE(QTest::qWaitFor([&] { return perms.status(K::notifications) == S::granted; }, patienceMs));
    // The refresh that answer started still reads the answers on a worker.
    settle();
    // Checked after settling, so that a pane opened late would already be in the list.
    EXPECT_TRUE(SettingsPanes::opened().isEmpty());
}

// Where the application offers the way to the input rights itself, asking for a
// missing one goes there and opens no pane; a granted one asks nothing.
TEST(Permissions, InputRightsGoToTheRemedy)
{
    Answers answers;
    Permissions perms(probes(&answers));
    SettingsPanes::clear();
    QList<K> offered;
    Permissions::setInputRemedy([&offered](K kind) { offered.append(kind); });
    perms.request(K::accessibility);
    perms.request(K::inputMonitoring);
    answers.accessibility = true;
    // No refresh is run after the answer changed, so request() has to notice the granted right by
    // itself.
    perms.request(K::accessibility);
    // The remedy refers to the local list and is stored beyond this test, so it has to be removed
    // before the list goes away.
    Permissions::setInputRemedy({});
    EXPECT_EQ(offered, (QList<K>{K::accessibility, K::inputMonitoring}));
    EXPECT_TRUE(SettingsPanes::opened().isEmpty());
}

TEST(SettingsPanes, EveryRequestReachesTheUser)
{
    using P = Permissions;
    for (K kind : P::allKinds) {
        // The expected address is spelled out here and mapped back to its kind. Automation is the
        // last branch, so a kind added later would get its address, map back to automation and
        // fail the check until it has a branch of its own.
        const QString url = kind == K::notifications
            ? QString(SettingsPanes::notificationsURL)
            : SettingsPanes::securityPaneURL(kind == K::fullDisk              ? "Privacy_AllFiles"
                                                 : kind == K::accessibility   ? "Privacy_Accessibility"
                                                 : kind == K::inputMonitoring ? "Privacy_ListenEvent"
                                                                              : "Privacy_Automation");
        EXPECT_EQ(P::kindForPane(url), kind) << url.toStdString();
    }
    EXPECT_FALSE(P::kindForPane(SettingsPanes::securityPaneURL("Privacy_Camera")).has_value());

    // A presenter whose view is gone hands the request to the fallback.
    QStringList shown, fallback;
    bool alive = true;
    // The return value tells whether the address was shown: true ends the matter, false passes it
    // to the fallback. The flag is read by reference at each call, so changing it later takes
    // effect.
    SettingsPanes::setPresenter([&](const QString& url) {
        if (alive)
            shown << url;
        return alive;
    });
    SettingsPanes::setFallbackPresenter([&](const QString& url) { fallback << url; });
    SettingsPanes::open("a");
    alive = false;
    SettingsPanes::open("b");
    EXPECT_EQ(shown, QStringList{"a"});
    EXPECT_EQ(fallback, QStringList{"b"});
    // Both functions refer to locals of this test, so they are taken out before it returns.
    SettingsPanes::setPresenter({});
    SettingsPanes::setFallbackPresenter({});
}
