#include "PrivacyMonitor.h"
#include "CameraWatch.h"
#include "Fixture.h"
#include "MicrophoneWatch.h"
#include "PreferenceDomain.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

class Apps : public RunningAppList {
public:
    QList<RunningApp> list() override
    {
        return {{41, "Recorder", {}, RunningApp::Policy::Regular, {}},
                {42, "Call", {}, RunningApp::Policy::Regular, {}},
                {43, {}, {}, RunningApp::Policy::Prohibited, {}}};
    }
};

void capture(const Fixture& fx, int sub, const char* state, int owner)
{
    Fixture::write(fx.inRoot(QStringLiteral("/proc/asound/card0/pcm0c/sub%1/status").arg(sub)),
                   QByteArray("state: ") + state + "\nowner_pid   : " + QByteArray::number(owner)
                       + "\ntrigger_time: 1\n");
}

// pactl in the fixture, answering for a sound server: the listings come from two
// files the test rewrites; with `answers` false it fails as with no server running.
struct SoundServer {
    const Fixture& fx;
    SoundServer(const Fixture& fx, bool answers)
        : fx(fx)
    {
        fx.fakeTool("/usr/bin/pactl",
                    answers ? QByteArray("[ \"$1 $2 $3\" = '-f json list' ] || exit 2\ncat \"")
                            + fx.base().toLocal8Bit() + "/$4.json\""
                            : QByteArray("echo 'Connection failure: Connection refused' >&2; exit 1"));
        set("[]", "[]");
    }
    void set(const QByteArray& sources, const QByteArray& outputs) const
    {
        Fixture::write(fx.base() + "/sources.json", sources);
        Fixture::write(fx.base() + "/source-outputs.json", outputs);
    }
};

// A source-output of pactl's JSON listing.
QByteArray stream(int source, bool corked, const QByteArray& pid, const QByteArray& name)
{
    return "{\"index\":3,\"source\":" + QByteArray::number(source) + ",\"corked\":" + (corked ? "true" : "false")
        + ",\"properties\":{\"application.process.id\":" + pid + ",\"application.name\":\"" + name + "\"}}";
}

const QByteArray twoSources =
    R"([{"index":0,"name":"alsa_output.pci.analog-stereo.monitor","properties":{"device.class":"monitor"}},
                                  {"index":1,"name":"alsa_input.pci.analog-stereo","properties":{"device.class":"sound"}},
                                  {"index":2,"name":"loopback","properties":{"device.class":"monitor"}}])";

} // namespace

TEST(PrivacyMonitor, ASoundServerNamesItsRecordingClients)
{
    Fixture fx;
    auto apps = std::make_shared<Apps>();
    SoundServer server(fx, true);
    // ALSA sees the server holding the device; the server's streams decide.
    capture(fx, 0, "RUNNING", 43);
    server.set(twoSources,
               "[" + stream(1, false, "\"41\"", "recorder-helper") + "," + stream(1, false, "\"77\"", "Voice\\nNotes")
                   + "," + stream(1, false, "\"41\"", "second stream") + "," + stream(0, false, "\"88\"", "Level Meter")
                   + "," + stream(2, false, "\"89\"", "Loopback") + "," + stream(1, true, "\"99\"", "Paused") + "]");
    PrivacyMonitor::Reading r = PrivacyMonitor::read(*apps);
    EXPECT_TRUE(r.mic);
    // The desktop's name of an application first, else what the client calls itself.
    EXPECT_EQ(r.micApps, (QStringList{"Recorder", "Voice Notes"}));

    // Only meters and paused streams: nobody records the microphone.
    server.set(twoSources,
               "[" + stream(0, false, "\"88\"", "Level Meter") + "," + stream(1, true, "\"99\"", "Paused") + "]");
    r = PrivacyMonitor::read(*apps);
    EXPECT_FALSE(r.mic);
    EXPECT_TRUE(r.micApps.isEmpty());

    // No server answers, or its answer is not a listing: ALSA tells.
    for (bool answers : {false, true}) {
        SoundServer other(fx, answers);
        other.set(twoSources, "{\"not\":\"a list\"}");
        capture(fx, 0, "RUNNING", 41);
        r = PrivacyMonitor::read(*apps);
        EXPECT_TRUE(r.mic) << answers;
        EXPECT_EQ(r.micApps, QStringList{"Recorder"}) << answers;
    }
}

TEST(PrivacyMonitor, SoundServerListingsAreCheckedItemByItem)
{
    EXPECT_FALSE(PrivacyMonitor::fromSoundServer("", "[]"));
    EXPECT_FALSE(PrivacyMonitor::fromSoundServer("[]", "[{\"index\":"));
    EXPECT_FALSE(PrivacyMonitor::fromSoundServer("{}", "[]"));

    // Streams that record name no client when their id is not a process id; items
    // of the wrong shape are passed over.
    const auto mic = PrivacyMonitor::fromSoundServer(
        R"([{"index":"0","name":"x.monitor"},{"index":1e300,"name":"y.monitor"},7,null])",
        "[" + stream(0, false, "\"12abc\"", "a") + "," + stream(0, false, "\"-5\"", "b") + ","
            + stream(0, false, "\"99999999999\"", "c") + "," + stream(0, false, "3.5", "d") + ","
            + stream(0, false, "{}", "e")
            + R"(,{"source":"0","corked":false},{"source":1e300,"corked":false},[],"text",)"
            + stream(0, false, "61", "") + "]");
    ASSERT_TRUE(mic);
    EXPECT_TRUE(mic->inUse);
    EXPECT_EQ(mic->pids, QList<qint32>{61});
    EXPECT_TRUE(mic->clientNames.isEmpty());
}

TEST(PrivacyMonitor, CameraIsAVideoDeviceHeldByThisUser)
{
    Fixture fx;
    Fixture::mkdir(fx.inRoot("/proc/50/fd"));
    Fixture::symlink("/dev/null", fx.inRoot("/proc/50/fd/0"));
    EXPECT_FALSE(PrivacyMonitor::cameraInUse());
    Fixture::mkdir(fx.inRoot("/proc/60/fd"));
    Fixture::symlink("/dev/video0", fx.inRoot("/proc/60/fd/7"));
    ASSERT_EQ(::chown(fx.inRoot("/proc/60").toLocal8Bit().constData(), 65534, 65534), 0);
    EXPECT_FALSE(PrivacyMonitor::cameraInUse()); // another user's process
    Fixture::symlink("/dev/video2", fx.inRoot("/proc/50/fd/9"));
    EXPECT_TRUE(PrivacyMonitor::cameraInUse());
}

// The processes' open files are looked through only after a video device was
// opened, closed, added or removed; the user of a camera is still found then.
TEST(CameraWatch, LooksOnlyAfterADeviceChanged)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/dev/video0"), "");
    Fixture::write(fx.inRoot("/dev/tty0"), "");
    Fixture::mkdir(fx.inRoot("/proc/50/fd"));
    int looks = 0;
    CameraWatch watch([&] {
        ++looks;
        return PrivacyMonitor::cameraInUse();
    });
    // A process of this user opens a node: its descriptor shows in /proc, and the node sees the open.
    const auto open = [&](const char* node, int fd) {
        Fixture::symlink(QStringLiteral("/dev/") + node, fx.inRoot(QStringLiteral("/proc/50/fd/%1").arg(fd)));
        auto file = std::make_unique<QFile>(fx.inRoot(QStringLiteral("/dev/") + node));
        EXPECT_TRUE(file->open(QIODevice::ReadOnly));
        return file;
    };
    const auto close = [&](std::unique_ptr<QFile> file, int fd) {
        QFile::remove(fx.inRoot(QStringLiteral("/proc/50/fd/%1").arg(fd)));
        file.reset();
    };

    EXPECT_FALSE(watch.inUse());
    EXPECT_FALSE(watch.inUse());
    EXPECT_EQ(looks, 1) << "nothing happened, nothing looked at";

    auto camera = open("video0", 7);
    EXPECT_TRUE(watch.inUse());
    EXPECT_TRUE(watch.inUse());
    EXPECT_EQ(looks, 2);
    close(std::move(camera), 7);
    EXPECT_FALSE(watch.inUse());
    EXPECT_EQ(looks, 3);

    auto terminal = open("tty0", 3);
    EXPECT_FALSE(watch.inUse());
    EXPECT_EQ(looks, 3) << "other devices are not watched";
    close(std::move(terminal), 3);

    // A camera plugged in later is watched from then on.
    Fixture::write(fx.inRoot("/dev/video2"), "");
    EXPECT_FALSE(watch.inUse());
    EXPECT_EQ(looks, 4);
    camera = open("video2", 9);
    EXPECT_TRUE(watch.inUse());
    close(std::move(camera), 9);
    EXPECT_FALSE(watch.inUse());
    EXPECT_EQ(looks, 6);
}

// Without a folder of devices to watch, every check looks.
TEST(CameraWatch, LooksEveryTimeWhenItCannotWatch)
{
    Fixture fx;
    Fixture::mkdir(fx.inRoot("/proc/50/fd"));
    Fixture::symlink("/dev/video0", fx.inRoot("/proc/50/fd/7"));
    int looks = 0;
    CameraWatch watch([&] {
        ++looks;
        return PrivacyMonitor::cameraInUse();
    });
    EXPECT_TRUE(watch.inUse());
    EXPECT_TRUE(watch.inUse());
    EXPECT_EQ(looks, 2);
}

TEST(PrivacyMonitor, NotifiesOnSwitchOnWhenAsked)
{
    Fixture fx;
    auto apps = std::make_shared<Apps>();
    PrivacyMonitor m(apps);
    QList<std::pair<QString, QString>> posted;
    m.setPoster([&](const QString& t, const QString& b) { posted.append({t, b}); });
    // One check, read here rather than on the pool so each step is seen at once.
    const auto poll = [&] { m.publish(PrivacyMonitor::read(*apps)); };
    SoundServer none(fx, false);

    capture(fx, 0, "RUNNING", 41);
    capture(fx, 1, "RUNNING", 43);
    capture(fx, 2, "RUNNING", 42);
    capture(fx, 3, "SETUP", 44);
    poll(); // watchMic off: published, not posted
    EXPECT_TRUE(m.micOn());
    EXPECT_EQ(m.micApps(), (QStringList{"Recorder", "Call"}));
    EXPECT_TRUE(posted.isEmpty());
    Defaults::standard().set("watchMic", true);
    poll(); // still on: not reported until seen off
    EXPECT_TRUE(posted.isEmpty());

    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub0/status"));
    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub1/status"));
    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub2/status"));
    poll();
    EXPECT_FALSE(m.micOn());
    capture(fx, 0, "RUNNING", 41);
    capture(fx, 2, "RUNNING", 42);
    poll();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].first, "麦克风已开启");
    EXPECT_EQ(posted[0].second, "正在使用：Recorder、Call");

    capture(fx, 0, "XRUN", 41);
    capture(fx, 2, "PAUSED", 42);
    poll();
    capture(fx, 0, "RUNNING", 43); // a daemon without a name
    poll();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].second, "有应用正在使用麦克风。");
}

TEST(PrivacyMonitor, PollReadsOnThePoolAndPublishesOnTheMainThread)
{
    Fixture fx;
    PrivacyMonitor m(std::make_shared<Apps>());
    m.setPoster([](const QString&, const QString&) {});
    SoundServer none(fx, false);
    capture(fx, 0, "RUNNING", 41);
    QSignalSpy changed(&m, &PrivacyMonitor::changed);
    m.poll();
    EXPECT_FALSE(m.micOn()); // nothing is published before the event loop runs
    ASSERT_TRUE(changed.wait(patienceMs));
    EXPECT_TRUE(m.micOn());
    EXPECT_EQ(m.micApps(), QStringList{"Recorder"});
}

namespace {

// pactl in the fixture for the watch: each run is noted in `runs` ("subscribe" or
// the listing asked for); the listings come from files the test rewrites, and the
// listener reports what the test appends to `events`, noting its process id in
// `listener` first. `subscribe` replaces how the listener behaves.
struct CountedServer {
    const Fixture& fx;
    QString runs = fx.base() + "/runs";
    QString events = fx.base() + "/events";
    QString listener = fx.base() + "/listener";

    explicit CountedServer(const Fixture& fx)
        : fx(fx)
    {
        Fixture::write(events, "");
        answer(true);
        set("[]");
    }
    void answer(bool answers, const QByteArray& subscribe = {}) const
    {
        const QByteArray base = fx.base().toLocal8Bit();
        fx.fakeTool("/usr/bin/pactl",
                    "if [ \"$1\" = subscribe ]; then echo subscribe >> '" + runs.toLocal8Bit() + "'\n"
                        + (subscribe.isEmpty() ? "echo $$ > '" + listener.toLocal8Bit() + ".new' && mv '"
                                   + listener.toLocal8Bit() + ".new' '" + listener.toLocal8Bit()
                                   + "'\nexec tail -n +1 -f '" + events.toLocal8Bit() + "'"
                                               : subscribe)
                        + "\nfi\necho \"$4\" >> '" + runs.toLocal8Bit() + "'\n"
                        + (answers ? "cat '" + base + "'/\"$4.json\"" : QByteArray("exit 1")));
    }
    void set(const QByteArray& outputs) const
    {
        Fixture::write(fx.base() + "/sources.json", twoSources);
        Fixture::write(fx.base() + "/source-outputs.json", outputs);
    }
    void report(const QByteArray& lines) const
    {
        QFile f(events);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(lines);
    }
    QByteArrayList asked() const
    {
        QFile f(runs);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n').mid(0, -1) : QByteArrayList{};
    }
    qsizetype count(const QByteArray& what) const { return asked().count(what); }
    // Waits for a listener to have started (once more than `before`) and named its
    // process; the fake writes the name whole, by a rename.
    bool listenerStarted(qsizetype before) const
    {
        return waitFor([&] { return count("subscribe") > before && listenerPid() > 0; });
    }
    // The listener's process, or 0 while none has named one. Never handed to kill()
    // unchecked: 0 there is the whole process group, ctest's included.
    pid_t listenerPid() const
    {
        QFile f(listener);
        const int pid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
        return pid > 0 ? pid_t(pid) : 0;
    }
};

const QByteArray recording = "[" + stream(1, false, "\"41\"", "rec") + "]";

} // namespace

TEST(MicrophoneWatch, EventLinesThatConcernTheInputs)
{
    const struct {
        QByteArray line;
        bool change;
    } cases[] = {
        {"Event 'new' on source-output #12", true},
        {"Event 'remove' on source-output #0", true},
        {"Event 'change' on source #4294967295", true},
        {"Event 'change' on sink #1", false},
        {"Event 'new' on sink-input #3", false},
        {"Event 'remove' on client #2", false},
        {"Event 'change' on card #0", false},
        {"Event 'change' on server #4294967295", false},
        {"Event 'new' on source-outputs #1", false},
        {"Event 'new' on source-output #", false},
        {"Event 'new' on source-output #1x", false},
        {"Event 'new' on source-output #12345678901", false},
        {"Event 'new' on source-output 12", false},
        {"event 'new' on source #1", false},
        {"Ereignis 'neu' auf source #1", false},
        {"Event '' on source #1", false},
        {"Connection failure: Connection terminated", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneWatch::reportsInputChange(c.line), c.change) << c.line.constData();
}

// While the server answers, the listener's reports decide when it is asked again:
// once more right after the listener started, then only after an event on an input
// or a recording stream.
TEST(MicrophoneWatch, AsksAnAnsweringServerOnlyAfterItReportedAChange)
{
    Fixture fx;
    CountedServer server(fx);
    double now = 100;
    auto watch = std::make_unique<MicrophoneWatch>([&] { return now; });

    EXPECT_FALSE(watch->inUse().inUse);
    ASSERT_TRUE(server.listenerStarted(0));
    now += 2;
    EXPECT_FALSE(watch->inUse().inUse); // asked once more: the listener may have subscribed late
    EXPECT_EQ(server.count("source-outputs"), 2);

    // A stream that starts without being reported is not seen, and nothing is asked.
    server.set(recording);
    for (int i = 0; i < 3; ++i) {
        now += 2;
        EXPECT_FALSE(watch->inUse().inUse);
    }
    EXPECT_EQ(server.count("source-outputs"), 2);

    // Other devices' events, noise and an overlong line change nothing; the stream's
    // own event brings one question, with the listing of the sources as it records.
    server.report("Event 'change' on sink #1\ngarbage\n" + QByteArray(100000, 'x') + "Event 'new' on source #1\n"
                  + "Event 'new' on source-output #3\n");
    ASSERT_TRUE(waitFor([&] {
        now += 2;
        return watch->inUse().inUse;
    }));
    EXPECT_EQ(server.count("source-outputs"), 3);
    EXPECT_EQ(server.count("sources"), 1);
    EXPECT_EQ(watch->inUse().pids, QList<qint32>{41});
    EXPECT_EQ(server.count("subscribe"), 1);

    // The listener ends with the watch: no tool is left running.
    const pid_t listener = server.listenerPid();
    ASSERT_GT(listener, 0);
    EXPECT_TRUE(watch->listening());
    watch.reset();
    EXPECT_NE(::kill(listener, 0), 0);
}

// A server that goes away ends the listener: ALSA answers and the server is asked
// again only after a while, when a new listener starts. A listener that cannot run
// is started again no sooner than that either, every check asking the server meanwhile.
TEST(MicrophoneWatch, FallsBackWithoutRespawningInALoop)
{
    Fixture fx;
    CountedServer server(fx);
    capture(fx, 0, "RUNNING", 41);
    double now = 100;
    MicrophoneWatch watch([&] { return now; });
    EXPECT_FALSE(watch.inUse().inUse);
    ASSERT_TRUE(server.listenerStarted(0));

    server.answer(false);
    const pid_t listener = server.listenerPid();
    ASSERT_GT(listener, 0);
    ::kill(listener, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !watch.listening(); }));
    now += 2;
    EXPECT_TRUE(watch.inUse().inUse); // ALSA tells
    now += 2;
    EXPECT_TRUE(watch.inUse().inUse);
    EXPECT_EQ(server.count("source-outputs"), 2);

    server.answer(true);
    now += MicrophoneWatch::retrySeconds;
    QFile::remove(server.listener);
    EXPECT_FALSE(watch.inUse().inUse) << "the server answers: nothing records";
    ASSERT_TRUE(server.listenerStarted(1));
    watch.stop();
    EXPECT_FALSE(watch.listening());

    // A tool that cannot listen.
    Fixture other;
    CountedServer plain(other);
    plain.answer(true, "exit 1");
    MicrophoneWatch once([&] { return now; });
    EXPECT_FALSE(once.inUse().inUse);
    ASSERT_TRUE(waitFor([&] { return plain.count("subscribe") == 1 && !once.listening(); }));
    plain.set(recording);
    for (int i = 0; i < 5; ++i) {
        now += 2;
        EXPECT_TRUE(once.inUse().inUse) << i;
    }
    EXPECT_EQ(plain.count("source-outputs"), 6);
    EXPECT_EQ(plain.count("subscribe"), 1);
    now += MicrophoneWatch::retrySeconds;
    EXPECT_TRUE(once.inUse().inUse);
    EXPECT_TRUE(waitFor([&] { return plain.count("subscribe") == 2; }));
}
