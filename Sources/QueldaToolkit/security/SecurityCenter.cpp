/*
 * Holds the privacy grants, security checks and remote tools that the page shows, and refreshes
 * them together. load() numbers each request and gathers all three on a worker thread;
 * publishLoad() then takes the results back on the main thread, drops them if a newer request
 * exists, and signals what changed. A finished clean-up leaves a pending message, which is worded
 * only after a later load has shown which orphaned records remain.
 */
#include "SecurityCenter.h"

#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Published.h"

#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// The ports are captured by value, so the returned functions stay valid after this call. A caller
// can hand the constructor other functions in their place.
SecurityCenter::Sources SecurityCenter::Sources::system(Ports ports)
{
    Sources s;
    s.readTCC = [] { return SecurityCenter::readTCC(); };
    s.runChecks = [] { return SecurityCenter::runChecks(); };
    s.detectRemoteTools = [ports] { return SecurityCenter::detectRemoteTools(ports); };
    return s;
}

// Created on first use and never deleted, so no destructor runs at exit while other code may still
// refer to it.
SecurityCenter& SecurityCenter::shared()
{
    static SecurityCenter* center = new SecurityCenter();
    return *center;
}

SecurityCenter::SecurityCenter(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

const QList<PrivacyService>& SecurityCenter::services()
{
    // Built once, on the first call. References and pointers to its entries therefore stay valid
    // for the rest of the run.
    static const QList<PrivacyService> table = [] {
        const struct {
            const char* service;
            const char* label;
            const char* anchor;
        } rows[] = {
            {"kTCCServiceScreenCapture", "屏幕录制", "Privacy_ScreenCapture"},
            {"kTCCServiceAccessibility", "辅助功能（可控制电脑）", "Privacy_Accessibility"},
            {"kTCCServiceSystemPolicyAllFiles", "完全磁盘访问", "Privacy_AllFiles"},
            {"kTCCServiceListenEvent", "输入监控（可读取键盘输入）", "Privacy_ListenEvent"},
            {"kTCCServiceCamera", "摄像头", "Privacy_Camera"},
            {"kTCCServiceMicrophone", "麦克风", "Privacy_Microphone"},
            {"kTCCServiceAppleEvents", "自动化（控制其他应用）", "Privacy_Automation"},
            {"kTCCServicePhotos", "照片", "Privacy_Photos"},
            {"kTCCServiceAddressBook", "通讯录", "Privacy_Contacts"},
            {"kTCCServiceCalendar", "日历", "Privacy_Calendars"},
            {"kTCCServiceReminders", "提醒事项", "Privacy_Reminders"},
            {"kTCCServiceBluetoothAlways", "蓝牙", "Privacy_Bluetooth"},
            {"kTCCServiceSystemPolicyDesktopFolder", "桌面文件夹", "Privacy_FilesAndFolders"},
            {"kTCCServiceSystemPolicyDocumentsFolder", "文稿文件夹", "Privacy_FilesAndFolders"},
            {"kTCCServiceSystemPolicyDownloadsFolder", "下载文件夹", "Privacy_FilesAndFolders"},
        };
        QList<PrivacyService> list;
        for (const auto& r : rows)
            list.append({QString::fromLatin1(r.service), L(QString::fromUtf8(r.label)), QString::fromLatin1(r.anchor)});
        return list;
    }();
    return table;
}

void SecurityCenter::load()
{
    // Every call gets a higher number, even while an earlier load is still running; only the
    // result with the latest number is taken.
    const quint64 generation = ++m_generation;
    publish(this, m_loading, true, &SecurityCenter::loadingChanged);
    (void)QtConcurrent::run(&Pools::tasks(), [sources = m_sources, generation, self = QPointer<SecurityCenter>(this)] {
        // The worker uses its own copy of the sources and never touches the object, which may be
        // destroyed meanwhile.
        const Records records = sources.readTCC();
        const QList<SecurityCheck> checks = sources.runChecks();
        const QList<RemoteTool> remote = sources.detectRemoteTools();
        MainThread::post(self, [generation, records, checks, remote](SecurityCenter* c) {
            c->publishLoad(generation, records, checks, remote);
        });
    });
}

void SecurityCenter::publishLoad(quint64 generation, const Records& records, const QList<SecurityCheck>& checks,
                                 const QList<RemoteTool>& remote)
{
    // A load that a newer one overtook would show older facts over newer ones.
    if (generation != m_generation)
        return;
    // Compared before the assignments, and signalled after both, so a slot sees the grants and the
    // error from the same read.
    const bool grantsDiffer = m_grants != records.first || m_grantsError != records.second;
    m_grants = records.first;
    m_grantsError = records.second;
    if (grantsDiffer)
        emit grantsChanged();
    publish(this, m_checks, checks, &SecurityCenter::checksChanged);
    publish(this, m_remote, remote, &SecurityCenter::remoteChanged);
    publish(this, m_loading, false, &SecurityCenter::loadingChanged);
    // If the clean-up's reload was number 4 and the user then asked for number 5, result 4 is
    // dropped above and 5 delivers the message, because 5 >= 4.
    if (m_pendingMessage && generation >= m_pendingMessage->reloadGeneration) {
        const Cleanup done = *m_pendingMessage;
        m_pendingMessage.reset();
        // Counted from the grants just stored. With 5 cleaned and 2 still present the message says
        // 3 and 2; the lower bound of 0 covers orphans that appeared in the meantime and outnumber
        // the total.
        const qsizetype remaining = orphanClients().size();
        const QString message = remaining > 0
            ? L("已清除 {0} 个，还有 {1} 个没清掉{2}", std::max<qsizetype>(done.total - remaining, 0), remaining,
                done.adminError ? L("（{0}）", *done.adminError) : QString())
            : L("已清除 {0} 个已卸载应用的权限记录", Count(done.total));
        // Set even when the text equals the last one, so the page shows it again.
        m_cleanMessage = message;
        emit cleanMessageChanged();
        publish(this, m_cleaning, false, &SecurityCenter::cleaningChanged);
    }
}

// An orphan is a client with no application found, that is not a path and not a desktop portal
// grant. One client with records for several services counts once, and sorting gives a fixed order
// that a set does not have.
QStringList SecurityCenter::orphanClients() const
{
    QSet<QString> set;
    for (const PrivacyGrant& g : m_grants)
        if (!g.appURL && !g.client.startsWith(u'/') && !g.portal)
            set.insert(g.client);
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}
