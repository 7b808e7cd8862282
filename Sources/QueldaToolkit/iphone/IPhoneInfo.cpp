// Device details from the information tool of libimobiledevice.
#include "AndroidManager.h"
#include "IPhoneManager.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "Roots.h"

#include <sys/stat.h>
#include <unistd.h>

std::optional<QString> IPhoneManager::ideviceinfo()
{
    // A copy the user installed comes before the distribution's own.
    for (const char* path : {"/opt/homebrew/bin/ideviceinfo", "/usr/local/bin/ideviceinfo", "/usr/bin/ideviceinfo"}) {
        const QString mapped = Roots::system(QString::fromLatin1(path));
        const QByteArray native = mapped.toLocal8Bit();
        struct stat st {};
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0)
            return mapped;
    }
    return std::nullopt;
}

QMap<QString, QString> IPhoneManager::parseKV(const QString& text)
{
    QMap<QString, QString> map;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon >= 0)
            map.insert(line.left(colon), line.mid(colon + 2));
    }
    return map;
}

void IPhoneManager::loadInfo()
{
    const std::optional<QString> tool = ideviceinfo();
    if (!tool || !m_current)
        return;
    // The device's own identifier, where it has one: with two devices attached the
    // tool would otherwise pick one by itself.
    QStringList target;
    if (const auto udid = m_current->udid())
        target = {QStringLiteral("-u"), *udid};
    const std::weak_ptr<CameraDevice> device = m_current;
    const std::chrono::milliseconds limit(m_services.infoLimitMs);
    QPointer<IPhoneManager> self = this;
    PhoneTools::start([self, tool = *tool, target, device, limit] {
        QMap<QString, QString> merged;
        for (const QStringList& domain :
             {QStringList(), QStringList{QStringLiteral("-q"), QStringLiteral("com.apple.mobile.battery")},
              QStringList{QStringLiteral("-q"), QStringLiteral("com.apple.disk_usage")}}) {
            const AndroidManager::Output out = AndroidManager::run(tool, target + domain, {}, limit);
            // A failed run prints its complaint ("ERROR: No device found!") where the
            // figures would be: it says nothing about the device.
            if (out.status != 0)
                continue;
            const QMap<QString, QString> map = parseKV(out.text());
            for (auto it = map.begin(); it != map.end(); ++it)
                merged.insert(it.key(), it.value());
        }
        MainThread::post(self, [merged, device](IPhoneManager* m) {
            // Figures of a device that is no longer the current one are dropped.
            if (m->m_current && m->m_current == device.lock())
                m->setInfo(merged);
        });
    });
}
