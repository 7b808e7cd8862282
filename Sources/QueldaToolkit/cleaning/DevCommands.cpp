/*
 * Two optional command-line tools are located, run on the thread pool, and their text turned into
 * properties. Each job works on copies taken when it was queued and hands its results back through
 * MainThread::post, so the members change only on the main thread. The path is one way: slot, pool
 * job, posted lambda, setter, change signal. A finished clean-up ends by calling check(), which
 * replaces the figures from before it.
 */
#include "DevCommands.h"

#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Roots.h"
#include "Tools.h"

#include <QPointer>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The macOS install locations first, then where Linux installs put the tools:
// Docker's own packages and Homebrew on Linux, for all users or in the home folder.
const QStringList brewSystemPaths = {QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew"),
                                     QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew")};
const QStringList dockerSystemPaths = {
    QStringLiteral("/usr/local/bin/docker"), QStringLiteral("/opt/homebrew/bin/docker"),
    QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/docker"), QStringLiteral("/usr/bin/docker")};

// The tools table runs only the paths it knows; these install locations run as
// they are (a tool inside the home folder always does).
void registerTools()
{
    // Both locate() and the constructor come here, so a model built with given paths is registered
    // too. The function-local static makes the work happen once, even if two threads arrive
    // together.
    static const bool done = [] {
        for (const QString& path : brewSystemPaths + dockerSystemPaths)
            Tools::set(path, {Tools::Entry::Kind::Same, {}, {}, {}});
        return true;
    }();
    (void)done;
}

QString tail(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // The cut counts UTF-16 units and can split a surrogate pair. A leading low half is no valid
    // character, so it is dropped and the result is then limit - 1 units long. The limit must be
    // at least 1, because at(0) needs a non-empty string.
    QString t = text.right(limit);
    if (t.at(0).isLowSurrogate())
        t.remove(0, 1);
    return t;
}

QString lastLines(const QString& text, int count)
{
    // Blank lines are dropped before counting, so they use up none of the allowance: with 8
    // non-blank lines and a count of 5, mid(3) keeps the last five.
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(u'\n');
}

} // namespace

DevCommands& DevCommands::shared()
{
    // Never deleted, so it stays valid while other static objects are destroyed at exit. The first
    // call also pays for both tool lookups.
    static DevCommands* instance = new DevCommands(brewPath(), dockerPath());
    return *instance;
}

QStringList DevCommands::brewCandidates()
{
    return brewSystemPaths + QStringList{Roots::inHome(QStringLiteral(".linuxbrew/bin/brew"))};
}

QStringList DevCommands::dockerCandidates()
{
    return dockerSystemPaths;
}

std::optional<QString> DevCommands::locate(const QStringList& candidates)
{
    registerTools();
    // The slash keeps a sibling such as /home/me2 from passing for a path inside /home/me.
    const QString home = Roots::home() + u'/';
    for (const QString& path : candidates) {
        // The mapped path serves only the checks below. The caller gets the unmapped one, which is
        // the key registerTools() put in the tools table.
        const QByteArray mapped = (path.startsWith(home) ? path : Roots::system(path)).toLocal8Bit();
        struct stat st {};
        // stat() follows links, so a symlink to the program counts. The regular-file test is
        // needed because access() with X_OK also succeeds on a searchable folder.
        if (stat(mapped.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(mapped.constData(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

std::optional<QString> DevCommands::brewPath()
{
    // Absence is remembered as well: a tool installed while the process runs is not found until
    // the next start.
    static const std::optional<QString> path = locate(brewCandidates());
    return path;
}

std::optional<QString> DevCommands::dockerPath()
{
    static const std::optional<QString> path = locate(dockerCandidates());
    return path;
}

DevCommands::DevCommands(std::optional<QString> brewTool, std::optional<QString> dockerTool, QObject* parent)
    : QObject(parent)
    , m_brewTool(std::move(brewTool))
    , m_dockerTool(std::move(dockerTool))
{
    registerTools();
}

QString DevCommands::brewFigure(const QString& dryRunOutput)
{
    // Searched from the end, so the last matching line wins. "This operation would free
    // approximately 1.2GB of disk space." leaves "1.2GB of disk space." for the label; a line
    // worded differently around the key phrase is shown with its other words kept.
    const QStringList lines = dryRunOutput.split(u'\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->contains(QLatin1String("free approximately")))
            continue;
        QString line = *it;
        line.remove(QStringLiteral("This operation would free approximately "));
        return L("可释放：{0}", line);
    }
    return L("没有可清理的旧版本");
}

void DevCommands::check()
{
    // The job may outlive this object, so it captures copies of the paths and never reads a
    // member. The QPointer is only passed on to MainThread::post.
    const auto brewTool = m_brewTool;
    const auto dockerTool = m_dockerTool;
    const QPointer<DevCommands> self(this);
    Pools::tasks().start(
        [self, brewTool, dockerTool] {
            std::optional<QString> brew;
            std::optional<QString> docker;
            if (brewTool)
                brew = brewFigure(FS::run(
                    *brewTool, {QStringLiteral("cleanup"), QStringLiteral("-n"), QStringLiteral("--prune=all")}));
            if (dockerTool) {
                const QString report = FS::run(*dockerTool, {QStringLiteral("system"), QStringLiteral("df")});
                docker = report.isEmpty() ? L("Docker 没有运行") : report;
            }
            // Both figures travel in one post, so Homebrew's waits until Docker has answered. A
            // tool without a path leaves its figure absent, which clears the property.
            MainThread::post(self, [brew, docker](DevCommands* m) { m->setFigures(brew, docker); });
        },
        QThread::LowPriority);
}

bool DevCommands::run(const QString& tool, const QStringList& args)
{
    // A clean-up deletes by itself; two at once would only fight over the same data.
    if (m_running)
        return false;
    // Set before the job is queued, so a second call from the main thread is refused even if the
    // job has not begun.
    setRunning(true);
    setOutput(QString());
    setFailure(std::nullopt);
    const QPointer<DevCommands> self(this);
    Pools::tasks().start([self, tool, args] {
        Process::Options options;
        options.captureErr = true;
        const Process::Result r = Tools::run(tool, args, options);
        std::optional<QString> failure;
        if (!r.started)
            failure = L("无法启动 {0}", tool);
        else if (r.exitStatus != 0) {
            // The status comes first, then up to errorLines lines of error text below it; with
            // nothing on stderr the status stands alone.
            failure = L("命令失败（退出状态 {0}）", r.exitStatus);
            const QString err = lastLines(QString::fromUtf8(r.err), errorLines);
            if (!err.isEmpty())
                *failure += u'\n' + err;
        }
        const QString out = tail(QString::fromUtf8(r.out), outputLimit);
        MainThread::post(self, [out, failure](DevCommands* m) {
            // The results are stored before running turns false, so a listener woken by
            // runningChanged already reads the final output and failure.
            m->setOutput(out);
            m->setFailure(failure);
            m->setRunning(false);
            m->check();
        });
    });
    return true;
}

void DevCommands::setRunning(bool value)
{
    if (m_running == value)
        return;
    m_running = value;
    emit runningChanged();
}

void DevCommands::setOutput(const QString& value)
{
    if (m_output == value)
        return;
    m_output = value;
    emit outputChanged();
}

void DevCommands::setFailure(const std::optional<QString>& value)
{
    if (m_failure == value)
        return;
    m_failure = value;
    emit failureChanged();
}

void DevCommands::setFigures(const std::optional<QString>& brew, const std::optional<QString>& docker)
{
    // Each figure is compared and signalled by itself, so a change in one does not make views of
    // the other update.
    if (m_brew != brew) {
        m_brew = brew;
        emit brewChanged();
    }
    if (m_docker != docker) {
        m_docker = docker;
        emit dockerChanged();
    }
}
