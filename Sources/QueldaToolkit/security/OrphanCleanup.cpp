#include "SecurityCenter.h"

#include "Admin.h"
#include "AtomicFile.h"
#include "FS.h"
#include "MainThread.h"
#include "Plist.h"
#include "Pools.h"
#include "Published.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace {

const QString& lsregister()
{
    static const QString path = QString::fromLatin1(Tools::lsregisterPath);
    return path;
}

// A placeholder bundle that carries the identifier, so the reset tool can name it.
void writePlaceholder(const QString& bundle, const QString& identifier)
{
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    Plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                     QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                 {QStringLiteral("CFBundleExecutable"), QStringLiteral("stub")},
                                 {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")}},
                     Plist::Format::Xml);
    AtomicFile::write(bundle + QStringLiteral("/Contents/MacOS/stub"), "#!/bin/sh\n");
}

// The steps of the clean-up that block: placeholders, resets, the administrator
// prompt. Returns the administrator error, if any.
std::optional<QString> clearRecords(const QStringList& orphans, const QSet<QString>& systemIdentifiers)
{
    // The placeholders go into a fresh folder of our own, so a folder of the user's
    // that happens to carry a placeholder's name is never touched.
    const QString applications = Roots::inHome(QStringLiteral("Applications"));
    QDir().mkpath(applications);
    QByteArray pattern = QFile::encodeName(applications + QStringLiteral("/.QueldaPermissionStubs-XXXXXX"));
    const char* made = ::mkdtemp(pattern.data());
    const QString folder = made ? QFile::decodeName(made) : QString();

    QHash<QString, QString> bundles;
    for (qsizetype i = 0; i < orphans.size() && !folder.isEmpty(); ++i) {
        const QString bundle = folder + u'/' + SecurityCenter::placeholderName(i);
        writePlaceholder(bundle, orphans[i]);
        Tools::run(lsregister(), {QStringLiteral("-f"), bundle});
        bundles.insert(orphans[i], bundle);
    }
    // The system takes a moment to see a newly registered bundle.
    QThread::msleep(1500);
    for (const QString& id : orphans)
        Tools::run(QStringLiteral("/usr/bin/tccutil"), {QStringLiteral("reset"), QStringLiteral("All"), id});

    std::optional<QString> adminError;
    if (!systemIdentifiers.isEmpty()) {
        // Root only resets the system's records. It registers no placeholder: the
        // reset here needs none, and a registration would stay in root's own
        // application database after the user's side has forgotten the placeholder.
        QStringList steps;
        for (const QString& id : orphans) {
            if (systemIdentifiers.contains(id))
                steps.append(QStringLiteral("tccutil reset All ") + Admin::shellQuote(id));
        }
        adminError = FS::runAsAdmin(steps.join(QStringLiteral("; ")));
    }

    for (const QString& id : orphans)
        if (bundles.contains(id))
            Tools::run(lsregister(), {QStringLiteral("-u"), bundles.value(id)});
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    return adminError;
}

} // namespace

QString SecurityCenter::placeholderName(qsizetype index)
{
    return QStringLiteral("QueldaPermissionStub%1.app").arg(index);
}

void SecurityCenter::cleanOrphans()
{
    if (m_cleaning)
        return;
    const QStringList orphans = orphanClients();
    if (orphans.isEmpty())
        return;
    QSet<QString> systemIdentifiers;
    for (const PrivacyGrant& g : std::as_const(m_grants))
        if (g.systemDB && !g.appURL && !g.client.startsWith(u'/'))
            systemIdentifiers.insert(g.client);
    publish(this, m_cleaning, true, &SecurityCenter::cleaningChanged);
    (void)QtConcurrent::run(&Pools::tasks(), [orphans, systemIdentifiers, self = QPointer<SecurityCenter>(this)] {
        const std::optional<QString> adminError = clearRecords(orphans, systemIdentifiers);
        MainThread::post(
            self, [total = orphans.size(), adminError](SecurityCenter* c) { c->finishCleanup(total, adminError); });
    });
}

void SecurityCenter::finishCleanup(qsizetype total, const std::optional<QString>& adminError)
{
    // The message waits for the records of a load that started after the clean-up
    // (this reload, or a newer one the user asked for).
    load();
    m_pendingMessage = Cleanup{total, adminError, m_generation};
}
