/*
 * Polls the battery and derives a stored history and user notices from it. start() loads the
 * history file and sets a one-minute timer; each refresh() takes a snapshot through the injected
 * environment, appends and saves a sample when the last is old enough, and passes the snapshot to
 * notify(). start() has to precede the first refresh(), because a refresh with an empty history
 * saves at once over the stored file. The energy listing is separate: it is measured on a worker
 * and its result is posted back to the model.
 */
#include "BatteryMonitor.h"

#include "AtomicFile.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Notifier.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Dates in the history file count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// A switch is off only when it is stored as the Boolean false.
bool switchOn(const char* key)
{
    PreferenceDomain& defaults = Defaults::standard();
    const QString k = QLatin1String(key);
    return !defaults.isBool(k) || defaults.boolValue(k);
}

} // namespace

// The instance is not deleted, so its destructor does not run during static teardown, when the
// application object may be gone. The first call should come from the main thread, since a QObject
// belongs to the thread that creates it.
BatteryMonitor& BatteryMonitor::shared()
{
    static BatteryMonitor* instance = new BatteryMonitor();
    return *instance;
}

BatteryMonitor::BatteryMonitor(Environment env, QObject* parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    // Empty functions are replaced so that the rest of the class can call them unchecked; calling
    // an empty std::function throws. This must precede the m_env.read() at the end.
    if (!m_env.read)
        m_env.read = [] { return BatteryInfo::read(); };
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_env.energySample)
        m_env.energySample = [] { QThread::sleep(1); };
    if (!m_env.post)
        m_env.post = [](const QString& title, const QString& body) {
            Notifier::post(Notifier::Notice{Notifier::uniqueIdentifier(), title, body, false});
        };
    // Decided once, in line with the CONSTANT property. A later read may still return nothing,
    // which refresh() handles.
    m_hasBattery = m_env.read().has_value();
}

QString BatteryMonitor::historyURL() const
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/battery-history.json"));
}

void BatteryMonitor::start()
{
    if (!m_hasBattery)
        return;
    QFile file(historyURL());
    if (file.open(QIODevice::ReadOnly)) {
        // At most 16 MiB are read. A longer file is cut off, fails to parse as JSON and is then
        // treated as undecodable.
        const QByteArray data = file.read(16 << 20);
        if (const auto decoded = decodeHistory(data)) {
            m_history = *decoded;
            emit historyChanged();
        } else {
            // The history stays empty, so the refresh below saves immediately; the flag makes that
            // save preserve the old file first.
            m_keepAside = true;
        }
    }
    // Runs after loading so that the spacing is measured from the last stored sample, and a quick
    // restart adds no extra one.
    refresh();
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(60'000);
        connect(m_timer, &QTimer::timeout, this, &BatteryMonitor::refresh);
        m_timer->start();
    }
}

void BatteryMonitor::refresh()
{
    const std::optional<BatteryInfo> info = m_env.read();
    // A failed read leaves the last snapshot, the history and the notice flags as they were.
    if (!info)
        return;
    m_info = info;
    emit infoChanged();
    const QDateTime now = m_env.now();
    // The timer fires every 60 seconds but samples are at least 300 apart: after one at 12:00, a
    // refresh at 12:04 only updates the snapshot and one at 12:05 adds a sample.
    if (m_history.isEmpty() || m_history.last().date.secsTo(now) >= sampleSpacingSeconds) {
        m_history.append(Sample{now, info->percent, info->charging});
        // Old samples are dropped only when a new one is added. The new one has age 0 and
        // survives, so the list cannot become empty here.
        m_history.removeIf([&](const Sample& s) { return s.date.secsTo(now) > historyAgeSeconds; });
        emit historyChanged();
        save();
    }
    notify(*info);
}

// The history is replaced atomically; a file that could not be decoded at start is
// first copied aside, so nothing the user had is lost by the first save.
void BatteryMonitor::save()
{
    const QString path = historyURL();
    QDir().mkpath(QFileInfo(path).path());
    // QFile::copy() does not overwrite, hence the removal of an earlier copy. If copying fails,
    // the save is abandoned with the flag still set, so the original stays and the next save tries
    // again.
    if (m_keepAside) {
        const QString aside = path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        if (QFile::exists(path) && !QFile::copy(path, aside))
            return;
        m_keepAside = false;
    }
    AtomicFile::write(path, encodeHistory(m_history), AtomicFile::Folders::existing, 0600);
}

void BatteryMonitor::notify(const BatteryInfo& info)
{
    // With the switch off nothing is posted, but unplugging still clears the flag. While plugged
    // in it keeps its value, so switching off and on again does not repeat a notice.
    if (!switchOn("notifyBatteryFull")) {
        if (!info.pluggedIn)
            m_notifiedFull = false;
    } else if (info.pluggedIn) {
        // Falling below full while plugged in does not clear the flag, so 100, 98, 100 on one
        // connection gives a single notice.
        if (info.percent > 99 || info.fullyCharged) {
            if (!m_notifiedFull)
                m_env.post(L("电池已充满"), L("可以拔掉电源了。长期保持 100% 会加快电池老化。"));
            m_notifiedFull = true;
        }
    } else {
        m_notifiedFull = false;
    }

    // The gap between 20 and 26 prevents repeated notices: 20, 22, 20 posts once, because 21 to 25
    // leave the flag alone. Reaching 26 or connecting power arms it again.
    if (!switchOn("notifyBatteryLow")) {
        if (info.pluggedIn || info.percent >= 26)
            m_notifiedLow = false;
    } else if (info.pluggedIn) {
        m_notifiedLow = false;
    } else if (info.percent <= 20) {
        if (!m_notifiedLow)
            m_env.post(L("电池电量低"), L("剩余 {0}%，请连接电源。", info.percent));
        m_notifiedLow = true;
    } else if (info.percent >= 26) {
        m_notifiedLow = false;
    }
}

void BatteryMonitor::loadEnergyApps()
{
    // The monitor may be destroyed while the worker runs, hence the QPointer. The sample function
    // is copied into the task so that the worker does not read m_env.
    QPointer<BatteryMonitor> self(this);
    Pools::tasks().start([self, sample = m_env.energySample] {
        // The status tool gives each caller, known by its arguments, the share since
        // that caller's previous listing: the first listing starts the sample.
        const QStringList args = {QStringLiteral("-Aco"), QStringLiteral("%cpu=,comm=")};
        FS::run(QStringLiteral("/bin/ps"), args);
        sample();
        QList<EnergyApp> apps = parseEnergy(FS::run(QStringLiteral("/bin/ps"), args));
        MainThread::post(self, [apps](BatteryMonitor* m) {
            m->m_energyApps = apps;
            emit m->energyAppsChanged();
        });
    });
}

QList<BatteryMonitor::EnergyApp> BatteryMonitor::parseEnergy(const QString& output)
{
    QList<EnergyApp> apps;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        qsizetype i = 0;
        while (i < line.size() && line[i] == u' ')
            ++i;
        // Only the first space after the number splits the row, because command names may contain
        // spaces: " 3.0 Web Content" gives 3.0 and "Web Content".
        const qsizetype space = line.indexOf(u' ', i);
        if (space < 0)
            continue;
        QString name = line.mid(space + 1);
        while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
            name.chop(1);
        bool ok = false;
        const double impact = line.mid(i, space - i).toDouble(&ok);
        if (!ok || !std::isfinite(impact) || !(impact > 0) || line.mid(space + 1).isEmpty())
            continue;
        // A program of several processes (a browser's helpers, two shells) is one
        // row: the rows are known by their name, so the shares add up under it.
        const auto same = std::find_if(apps.begin(), apps.end(), [&](const EnergyApp& a) { return a.name == name; });
        if (same != apps.end())
            same->impact += impact;
        else
            apps.append(EnergyApp{name, impact});
    }
    // Sorting follows merging because the totals decide the order: two processes at 7 and 6
    // outrank one at 10. Cutting the list before this point could drop a busy program.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const EnergyApp& a, const EnergyApp& b) { return a.impact > b.impact; });
    if (apps.size() > energyRows)
        apps.resize(energyRows);
    return apps;
}

QByteArray BatteryMonitor::encodeHistory(const QList<Sample>& history)
{
    QJsonArray array;
    for (const Sample& s : history) {
        QJsonObject o;
        // Stored as seconds with a fraction, so milliseconds survive: 60500 ms after the reference
        // is written as 60.5.
        o.insert(QStringLiteral("date"), double(referenceDate().msecsTo(s.date)) / 1000.0);
        o.insert(QStringLiteral("percent"), s.percent);
        o.insert(QStringLiteral("charging"), s.charging);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// All or nothing: one malformed entry rejects the whole file, so start() sets it aside instead of
// later saving a partial history over it. An empty array is valid.
std::optional<QList<BatteryMonitor::Sample>> BatteryMonitor::decodeHistory(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Sample> history;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue date = o.value(QLatin1String("date"));
        const QJsonValue percent = o.value(QLatin1String("percent"));
        const QJsonValue charging = o.value(QLatin1String("charging"));
        // The bounds keep the conversions below in range: 1e11 seconds is 1e14 ms, which fits
        // qint64, and 1e9 fits int. A fractional percent such as 55.5 is rejected.
        if (!v.isObject() || !date.isDouble() || !std::isfinite(date.toDouble()) || std::fabs(date.toDouble()) > 1e11
            || !percent.isDouble() || percent.toDouble() != std::trunc(percent.toDouble())
            || std::fabs(percent.toDouble()) > 1e9 || !charging.isBool())
            return std::nullopt;
        history.append(Sample{referenceDate().addMSecs(qint64(std::llround(date.toDouble() * 1000))),
                              int(percent.toDouble()), charging.toBool()});
    }
    return history;
}
