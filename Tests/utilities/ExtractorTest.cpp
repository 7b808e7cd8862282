/*
 * Drives an archive job queue through a scripted runner, so that a test decides when each job may
 * finish and what it answers. The queue runs jobs on worker threads, while the tests wait for a
 * state to appear and then check list order, start order, results and side effects. Most queue
 * tests follow one path: add jobs, wait until one has started, change something while it is
 * blocked, then hand out permits. The last test leaves the queue aside and checks, in a temporary
 * file tree, how the default opener for archives is switched on and off.
 */
#include "Extractor.h"
#include "DefaultApps.h"
#include "Fixture.h"
#include "Pools.h"
#include "PreferenceDomain.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using Status = Extractor::Status;

namespace {

// A runner the test drives: each job waits for a permit, then answers as the
// test decides. It records the order jobs started in and how many ran at once.
struct Script {
    // Starts with no permits, so a job blocks until the test releases one. Permits released early
    // are kept, so a test can release several at once and let that many jobs run through.
    QSemaphore permits;
    // Guards started and passwords, which the worker threads append to while the test polls the
    // count.
    QMutex mutex;
    QStringList started; // first source of each job, in start order
    // Filled in step with started: the same index in both lists belongs to the same start, and a
    // retried job appears once per attempt.
    QList<std::optional<QString>> passwords;
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::function<Extractor::Outcome(const Extractor::Job&)> answer = [](const Extractor::Job& job) {
        return Extractor::Outcome(job.sources.first() + ".out");
    };

    Extractor::Runner runner()
    {
        return [this](const Extractor::Job& job, bool, const Extractor::Progress& progress) {
            {
                // Held for the two appends alone. If the lock lasted until the permit came,
                // startedCount() would block the test that has to release that permit.
                QMutexLocker lock(&mutex);
                started.append(job.sources.first());
                passwords.append(job.password);
            }
            mostActive = std::max(mostActive.load(), ++active);
            // Reports 0 of 7 and nothing further, so a job that later shows 7 of 7 got its final
            // count from the queue and not from the runner.
            progress(0, 7);
            permits.acquire();
            --active;
            return answer(job);
        };
    }
    int startedCount()
    {
        QMutexLocker lock(&mutex);
        return int(started.size());
    }
    ~Script()
    {
        // Nothing stays blocked once the test is over.
        permits.release(1000);
        // The runner captures this object, so the destructor must wait for pool work to end before
        // the semaphore, mutex and lists go away. The permits have to be released first, or a
        // blocked job would keep this wait from ending.
        Pools::tasks().waitForDone();
    }
};

// The member order matters. Destruction runs in reverse, so ex goes before script, and script then
// frees and waits out any job that still uses it.
struct Queue {
    Fixture fx;
    Script script;
    Extractor ex;
    QStringList revealed;
    QStringList recycled;
    Queue()
    {
        // Empties the stored preferences so that each test starts from the defaults; the
        // destructor does the same for whatever runs next.
        Defaults::standard().setPersistentDomain({});
        ex.setRunner(script.runner());
        ex.setReveal([this](const QString& path) { revealed.append(path); });
        // Hands the append over to the thread ex lives in, so recycled is not touched from a
        // worker. The entry may therefore arrive after the job's status has changed, and tests
        // have to wait for it.
        ex.setRecycle(
            [this](const QStringList& paths) { QMetaObject::invokeMethod(&ex, [this, paths] { recycled += paths; }); });
    }
    ~Queue() { Defaults::standard().setPersistentDomain({}); }

    // Finds a job by its first source, which is how the tests name jobs. The result points into
    // the job list, so look it up again after the queue changes.
    const Extractor::Job* job(const QString& source) const
    {
        for (const auto& j : ex.jobs()) {
            if (j.sources.first() == source)
                return &j;
        }
        return nullptr;
    }
    // A source that is not in the list reads as done, so a removed job cannot be told from a
    // finished one here; check order() for that.
    Status status(const QString& source) const { return job(source) ? job(source)->status : Status::done; }
    QStringList order() const
    {
        QStringList names;
        for (const auto& j : ex.jobs())
            names.append(j.sources.first());
        return names;
    }
    // Lets the running job finish and waits until its result is applied.
    bool finishOne(const QString& source)
    {
        script.permits.release();
        return waitFor([&] { return status(source) != Status::running; });
    }
    // Counts starts since the queue was made, retries included: after one job has run and been
    // retried, the retry is start number 2.
    bool waitStarted(int count)
    {
        return waitFor([&] { return script.startedCount() >= count; });
    }
};

} // namespace

TEST(ExtractorQueue, ExtractKeepsArchivesNewestFirstAndRunsThemInTheGivenOrder)
{
    Queue q;
    q.ex.extract({"/d/A.ZIP", "/d/notes.txt"});
    ASSERT_EQ(q.order(), QStringList{"/d/A.ZIP"});
    q.ex.extract({"/d/1.zip", "/d/2.tar.gz", "/d/3.rar"});
    // Each source of a batch goes in at the front in turn, which leaves 3.rar first. Jobs are
    // taken from the back, so the start order below is the exact reverse of this list.
    EXPECT_EQ(q.order(), (QStringList{"/d/3.rar", "/d/2.tar.gz", "/d/1.zip", "/d/A.ZIP"}));
    // Queued while A.ZIP runs: they wait for it.
    ASSERT_TRUE(q.waitStarted(1));
    EXPECT_EQ(q.status("/d/A.ZIP"), Status::running);
    EXPECT_EQ(q.status("/d/1.zip"), Status::waiting);
    // One permit for each of the four jobs: the one already blocked and the three waiting.
    q.script.permits.release(4);
    ASSERT_TRUE(waitFor([&] { return !q.ex.isRunning() && q.status("/d/3.rar") == Status::done; }));
    EXPECT_EQ(q.script.started, (QStringList{"/d/A.ZIP", "/d/1.zip", "/d/2.tar.gz", "/d/3.rar"}));
    EXPECT_EQ(q.script.mostActive, 1);
    const auto* done = q.job("/d/1.zip");
    EXPECT_EQ(done->output, "/d/1.zip.out");
    EXPECT_EQ(done->done, 7);
    EXPECT_EQ(done->total, 7);
    EXPECT_EQ(q.revealed.size(), 4);

    // Nothing to extract still starts nothing new.
    q.ex.extract({"/d/readme.md"});
    EXPECT_EQ(q.ex.jobs().size(), 4);
}

TEST(ExtractorQueue, ARetriedJobKeepsItsPlace)
{
    Queue q;
    q.script.answer = [](const Extractor::Job& job) -> Extractor::Outcome {
        if (job.sources.first() == "/d/a.zip" && !job.password)
            return Extractor::Failure{"broken", false};
        return job.sources.first() + ".out";
    };
    q.ex.extract({"/d/a.zip"});
    ASSERT_TRUE(q.finishOne("/d/a.zip"));
    EXPECT_EQ(q.status("/d/a.zip"), Status::failed);
    EXPECT_EQ(q.job("/d/a.zip")->message, "broken");
    q.ex.extract({"/d/b.zip"});
    // Makes sure b.zip holds the queue before a.zip is retried, so that the retry has to wait and
    // its place in the list decides when it runs.
    ASSERT_TRUE(q.waitStarted(2));
    q.ex.extract({"/d/c.zip"});
    q.ex.retry(q.job("/d/a.zip")->id, QString("pw"));
    EXPECT_EQ(q.order(), (QStringList{"/d/c.zip", "/d/b.zip", "/d/a.zip"}));
    EXPECT_EQ(q.status("/d/a.zip"), Status::waiting);
    EXPECT_FALSE(q.job("/d/a.zip")->message);
    // Covers b.zip, the second attempt at a.zip and c.zip. Since a.zip kept its place at the back,
    // it runs before the newer c.zip.
    q.script.permits.release(3);
    ASSERT_TRUE(waitFor([&] { return q.status("/d/c.zip") == Status::done; }));
    EXPECT_EQ(q.script.started, (QStringList{"/d/a.zip", "/d/b.zip", "/d/a.zip", "/d/c.zip"}));
    EXPECT_EQ(q.status("/d/a.zip"), Status::done);
    // An unknown id changes nothing.
    q.ex.retry(QUuid::createUuid(), std::nullopt);
    EXPECT_FALSE(q.ex.isRunning());
}

TEST(ExtractorQueue, OptionsAreReadWhenAJobStarts)
{
    Queue q;
    q.ex.extract({"/d/first.zip"});
    ASSERT_TRUE(q.waitStarted(1));
    q.ex.extract({"/d/second.zip"});
    // Changed while first.zip runs and second.zip waits: only second.zip sees it.
    Defaults::standard().set(Extractor::trashKey, true);
    Defaults::standard().set(Extractor::revealKey, false);
    ASSERT_TRUE(q.finishOne("/d/first.zip"));
    // The options may be switched back only after second.zip has started, otherwise it would read
    // the restored values.
    ASSERT_TRUE(q.waitStarted(2));
    Defaults::standard().set(Extractor::trashKey, false);
    Defaults::standard().set(Extractor::revealKey, true);
    ASSERT_TRUE(q.finishOne("/d/second.zip"));
    ASSERT_TRUE(waitFor([&] { return !q.recycled.isEmpty(); }));
    // second.zip started with trash on and reveal off, and first.zip with the defaults. Reading
    // the options at the end of a job instead would have revealed second.zip and left it out of
    // the trash.
    EXPECT_EQ(q.recycled, QStringList{"/d/second.zip"});
    EXPECT_EQ(q.revealed, QStringList{"/d/first.zip.out"});
}

TEST(ExtractorQueue, ACompressionIsRevealedButNeverTrashed)
{
    Queue q;
    Defaults::standard().set(Extractor::trashKey, true);
    q.ex.compress({"/d/a.txt", "/d/b.txt", "/d/c"}, QString(""));
    ASSERT_EQ(q.ex.jobs().size(), 1);
    const auto& job = q.ex.jobs().first();
    EXPECT_EQ(job.kind, Extractor::Kind::compress);
    EXPECT_FALSE(job.password);
    // Three sources make one job, titled with the first file name and the total count; the single
    // source further down gives just its name.
    EXPECT_EQ(job.title(), "a.txt 等 3 项");
    ASSERT_TRUE(q.finishOne("/d/a.txt"));
    EXPECT_EQ(q.revealed, QStringList{"/d/a.txt.out"});
    // Recycling is reported through a posted call, so an empty list means something only after
    // late events have had their chance to arrive.
    settle();
    EXPECT_TRUE(q.recycled.isEmpty());

    // Nothing to compress queues and starts nothing.
    q.ex.compress({}, QString("pw"));
    EXPECT_EQ(q.ex.jobs().size(), 1);
    // This job gets no permit, so it stays blocked until the script's destructor releases it.
    q.ex.compress({"/d/x"}, QString("pw"));
    EXPECT_EQ(q.ex.jobs().first().password, "pw");
    EXPECT_EQ(q.ex.jobs().first().title(), "x");
}

TEST(ExtractorQueue, PasswordRoundTrip)
{
    Queue q;
    q.script.answer = [](const Extractor::Job& job) -> Extractor::Outcome {
        if (job.password == "right")
            return QString("/d/enc");
        // The second argument tells whether a non-empty password was tried. Both cases end in
        // needsPassword, but the message changes from saying the archive has a password to saying
        // the password was wrong.
        return Extractor::explain("x a: Incorrect passphrase", job.password.has_value() && !job.password->isEmpty());
    };
    q.ex.extract({"/d/enc.zip"});
    ASSERT_TRUE(q.finishOne("/d/enc.zip"));
    EXPECT_EQ(q.status("/d/enc.zip"), Status::needsPassword);
    EXPECT_EQ(q.job("/d/enc.zip")->message, "这个压缩包有密码");

    // The id stays the same through retries, so one copy serves both attempts below.
    const QUuid id = q.job("/d/enc.zip")->id;
    q.ex.retry(id, QString("wrong"));
    ASSERT_TRUE(q.waitStarted(2));
    EXPECT_EQ(q.job("/d/enc.zip")->done, 0);
    ASSERT_TRUE(q.finishOne("/d/enc.zip"));
    EXPECT_EQ(q.status("/d/enc.zip"), Status::needsPassword);
    EXPECT_EQ(q.job("/d/enc.zip")->message, "密码不对，请重新输入");

    q.ex.retry(id, QString("right"));
    ASSERT_TRUE(q.waitStarted(3));
    ASSERT_TRUE(q.finishOne("/d/enc.zip"));
    EXPECT_EQ(q.status("/d/enc.zip"), Status::done);
    EXPECT_EQ(q.job("/d/enc.zip")->output, "/d/enc");
    EXPECT_EQ(q.script.passwords, (QList<std::optional<QString>>{std::nullopt, QString("wrong"), QString("right")}));
}

TEST(ExtractorQueue, ClearingAndRemovingSpareWhatMustStay)
{
    Queue q;
    q.script.answer = [](const Extractor::Job& job) -> Extractor::Outcome {
        const QString s = job.sources.first();
        if (s == "/d/bad.zip")
            return Extractor::Failure{"bad", false};
        if (s == "/d/locked.zip")
            return Extractor::Failure{"locked", true};
        return s + ".out";
    };
    q.ex.extract({"/d/ok.zip", "/d/bad.zip", "/d/locked.zip", "/d/slow.zip", "/d/later.zip"});
    // Enough for ok.zip, bad.zip and locked.zip. slow.zip then blocks as the running job and
    // later.zip waits, so the list holds five different states when it is cleared.
    q.script.permits.release(3);
    ASSERT_TRUE(waitFor([&] { return q.status("/d/slow.zip") == Status::running; }));
    q.ex.clearFinished();
    // Only the successful ok.zip is gone: failed jobs and those needing a password stay, as they
    // can still be retried.
    EXPECT_EQ(q.order(), (QStringList{"/d/later.zip", "/d/slow.zip", "/d/locked.zip", "/d/bad.zip"}));
    // A running job cannot be removed; a waiting one can.
    q.ex.remove(q.job("/d/slow.zip")->id);
    q.ex.remove(q.job("/d/later.zip")->id);
    EXPECT_EQ(q.order(), (QStringList{"/d/slow.zip", "/d/locked.zip", "/d/bad.zip"}));
    ASSERT_TRUE(q.finishOne("/d/slow.zip"));
    // Four starts for five jobs: later.zip was removed while waiting and never reached the runner.
    EXPECT_EQ(q.script.started.size(), 4);
}

TEST(ExtractorQueue, ProgressReachesTheJobOnTheMainThread)
{
    Queue q;
    // Replaces the scripted runner and takes no permits, so the job runs straight through. The
    // output path reveals which value of skipJunk was passed in.
    q.ex.setRunner([](const Extractor::Job&, bool skipJunk, const Extractor::Progress& progress) -> Extractor::Outcome {
        progress(0, 45);
        progress(20, 45);
        return QString(skipJunk ? "/d/junk-skipped" : "/d/junk-kept");
    });
    QList<std::pair<int, int>> seen;
    QObject listening; // ends the connection before `seen` goes
    QObject::connect(&q.ex, &Extractor::jobsChanged, &listening, [&] {
        if (!q.ex.jobs().isEmpty())
            seen.append({q.ex.jobs().first().done, q.ex.jobs().first().total});
    });
    q.ex.extract({"/d/many.zip"});
    ASSERT_TRUE(waitFor([&] { return q.status("/d/many.zip") == Status::done; }));
    // Looks for the one pair and not for an exact list, since other changes to the job emit the
    // same signal.
    EXPECT_TRUE(seen.contains(std::pair(20, 45)));
    // The runner stopped at 20 of 45; success fills the count up to the total.
    EXPECT_EQ(q.job("/d/many.zip")->done, 45);
    EXPECT_EQ(q.job("/d/many.zip")->output, "/d/junk-skipped");
}

TEST(ExtractorDefaultOpener, OnMakesAnEntryOfItsOwnTheDefaultAndOffGivesTheChoiceBack)
{
    Fixture fx;
    QTemporaryDir config;
    // Points the user's configuration at a temporary directory, so the mimeapps.list that is
    // changed here is not the real one.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The system's own archiver, and the user's earlier choice for ZIP files.
    Fixture::write(fx.inRoot("/usr/share/applications/org.gnome.FileRoller.desktop"), "[Desktop Entry]\n");
    // Two layers are set up: ZIP has a system default and a user choice that outranks it, while xz
    // has only the system default. Switching off must bring back both kinds.
    Fixture::write(fx.inRoot("/usr/share/applications/mimeapps.list"),
                   "[Default Applications]\napplication/zip=org.gnome.FileRoller.desktop;\n"
                   "application/x-xz=org.gnome.FileRoller.desktop;\n");
    Fixture::write(fx.inRoot("/usr/share/applications/org.kde.ark.desktop"), "[Desktop Entry]\n");
    Fixture::write(config.path() + "/mimeapps.list",
                   "[Added Associations]\ntext/plain=kate.desktop;\n\n"
                   "[Default Applications]\napplication/zip=org.kde.ark.desktop;\n");
    // The application's own entry, as an install puts it.
    const QByteArray own = "[Desktop Entry]\nType=Application\nName=Quelda\nName[zh_CN]=Quelda 工具箱\n"
                           "Icon=com.quelda.toolkit\nStartupWMClass=QueldaToolkit\nExec=quelda\n";
    const QString ownPath = Fixture::write(DefaultApps::userApplications() + "/com.quelda.toolkit.desktop", own);
    const QString handlerPath = DefaultApps::userApplications() + "/com.quelda.toolkit.archives.desktop";
    EXPECT_FALSE(Extractor::isDefaultHandler());

    // The change reports back through a callback, so this waits for it. It returns whether the
    // callback came, not whether the change succeeded; the expectations after each call check
    // that.
    auto change = [](bool on) {
        bool finished = false;
        QObject context;
        Extractor::setDefaultHandler(on, &context, [&finished](const std::optional<QString>&) { finished = true; });
        return waitFor([&] { return finished; });
    };
    ASSERT_TRUE(change(true));
    EXPECT_TRUE(Extractor::isDefaultHandler());
    for (const char* type :
         {"application/zip", "application/vnd.rar", "application/x-7z-compressed", "application/x-tar",
          "application/gzip", "application/x-compressed-tar", "application/x-bzip", "application/x-xz"})
        EXPECT_EQ(DefaultApps::defaultFor(type), "com.quelda.toolkit.archives.desktop") << type;
    QFile entry(handlerPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry must launch the program that is running now, which here is the test binary, and
    // not the command from the application's own entry.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + DefaultApps::execLine(QCoreApplication::applicationFilePath())))
        << text.toStdString();
    EXPECT_TRUE(text.contains("application/x-bzip;")) << text.toStdString();
    // Keeps the handler out of application menus, where it would show up beside the application's
    // own entry.
    EXPECT_TRUE(text.contains("NoDisplay=true")) << text.toStdString();
    entry.close();

    ASSERT_TRUE(change(false));
    EXPECT_FALSE(Extractor::isDefaultHandler());
    // The user's earlier choice, and below it the system's, apply again.
    EXPECT_EQ(DefaultApps::defaultFor("application/zip"), "org.kde.ark.desktop");
    EXPECT_EQ(DefaultApps::defaultFor("application/x-xz"), "org.gnome.FileRoller.desktop");
    QFile list(config.path() + "/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Compares the whole file, so the unrelated text/plain association and the layout must survive
    // being switched on and off as well.
    EXPECT_EQ(list.readAll(),
              "[Added Associations]\ntext/plain=kate.desktop;\n\n"
              "[Default Applications]\napplication/zip=org.kde.ark.desktop;\n");
    // The handler's entry is gone; the application's own was never touched.
    EXPECT_FALSE(QFileInfo::exists(handlerPath));
    QFile ownEntry(ownPath);
    ASSERT_TRUE(ownEntry.open(QIODevice::ReadOnly));
    EXPECT_EQ(ownEntry.readAll(), own);
    qunsetenv("XDG_CONFIG_HOME");
}
