// A screenshot of the phone onto the Desktop, and the camera pictures into a folder
// of the phone's own under Pictures.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Admin.h"
#include "FS.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PathBytes.h"
#include "Roots.h"
#include "Trash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A capture this short is an error text, not a picture.
constexpr qsizetype shortestPicture = 1000;

// Writes a new file in `folder`, never over another: a taken name gets " 2", " 3",
// … before its extension. Returns the path written, or "" with the reason in *error.
QString writeNew(const QString& folder, const QString& name, const QByteArray& bytes, QString* error)
{
    QDir().mkpath(folder);
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const QString path = folder + u'/' + Trash::numberedName(name, false, attempt);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (FS::exists(path))
                continue;
            *error = file.errorString();
            return {};
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            *error = file.errorString();
            file.remove();
            return {};
        }
        return path;
    }
    *error = QString::fromLocal8Bit(strerror(EEXIST));
    return {};
}

// Where a picture arrives before it is whole: hidden, beside its final name, and
// the same for every attempt, so an import cut short leaves nothing under the
// picture's own name and the next one starts the picture over.
QString partialName(const QString& name)
{
    return QStringLiteral(".quelda-import-")
        + QString::fromLatin1(QCryptographicHash::hash(PathBytes::encode(name), QCryptographicHash::Sha1).toHex());
}

// A name as a folder name: outer white space goes, "/" and control characters
// become "-".
QString asFolderName(const QString& name)
{
    QString out = name.trimmed();
    for (QChar& c : out) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    return out;
}

} // namespace

QString AndroidManager::screenshotName(const QDateTime& when)
{
    return L("安卓截图 {0}.png", when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

QStringList AndroidManager::cameraEntries(const QString& listing)
{
    QStringList entries;
    for (const QString& line : AdbText::trimmedLines(listing)) {
        // Hidden entries (".thumbnails") are not pictures; a name with "/" is no
        // name of this folder.
        const QString name = AdbText::unescapeName(line);
        if (!name.startsWith(u'.') && AdbText::isEntryName(name))
            entries.append(name);
    }
    return entries;
}

QString AndroidManager::phoneFolderName(const QString& name, const QString& model, const QString& serial)
{
    for (const QString& candidate : {name, model, serial}) {
        const QString folder = asFolderName(candidate);
        // "." and ".." would put the pictures beside the phones' folders, or above them.
        if (!folder.isEmpty() && folder != u"." && folder != u"..")
            return folder;
    }
    return L("安卓手机");
}

void AndroidManager::screenshot()
{
    if (!m_adb)
        return;
    setBusy(L("正在截图…"));
    const QString desktop = Roots::userFolder(Roots::UserFolder::desktop);
    adbJob(true, [this, desktop, now = m_services.now](const AdbCall& adb) -> MainStep {
        // A picture, not lines: bounded by its size alone, and given time while it arrives.
        Limits limits;
        limits.binary = true;
        limits.transfer = transfer(0);
        const Output out =
            adb.run({QStringLiteral("exec-out"), QStringLiteral("screencap"), QStringLiteral("-p")}, limits);
        if (out.status != 0 || out.data.size() <= shortestPicture) {
            return [this, out] {
                setBusy(std::nullopt);
                setMessage(Message{false, L("截图失败：{0}", lastLine(out))});
            };
        }
        // Two shots within one second share a name; the second gets " 2".
        QString error;
        const QString saved = writeNew(desktop, screenshotName(now()), out.data, &error);
        return [this, saved, error] {
            setBusy(std::nullopt);
            if (saved.isEmpty()) {
                setMessage(Message{false, error});
                return;
            }
            setMessage(Message{true, L("截图已保存到桌面")});
            if (m_services.reveal)
                m_services.reveal({saved});
        };
    });
}

void AndroidManager::importPhotos()
{
    if (!m_adb || !m_serial)
        return;
    const std::optional<AndroidDevice> selected = device();
    const QString folder = Roots::inUserFolder(Roots::UserFolder::pictures, L("安卓照片")) + u'/'
        + phoneFolderName(m_info ? m_info->name : QString(), selected ? selected->model : QString(), *m_serial);
    setBusy(L("正在查找照片…"));
    adbJob(true, [this, folder, phone = m_phone](const AdbCall& adb) -> MainStep {
        // "-b": a line break in a name is escaped rather than the start of another name.
        const Output listing =
            adb.run({QStringLiteral("shell"), QStringLiteral("ls -1b ") + Admin::shellQuote(cameraFolder())},
                    m_services.queryLimit);
        const QStringList entries =
            cameraEntries(listing.stopped.isEmpty() ? PathBytes::decode(listing.data) : QString());
        QDir().mkpath(folder);
        // Imported before: something of that name is already in the folder. A name
        // with control characters is none to save a file under.
        QStringList toCopy;
        int refused = 0;
        for (const QString& name : entries) {
            if (OutsideText::hasControl(name))
                ++refused;
            else if (!FS::exists(folder + u'/' + name))
                toCopy.append(name);
        }
        int imported = 0, failed = refused;
        QString stopped;
        for (qsizetype i = 0; i < toCopy.size(); ++i) {
            postForPhone(phone, [this, text = L("正在导入照片 {0}/{1}…", i + 1, toCopy.size())] { setBusy(text); });
            // One picture at a time, keeping its time stamp ("-a"), given time while
            // the picture grows in the folder. It takes its own name only once the
            // pull has finished: a half picture there would count as imported.
            const QString partial = folder + u'/' + partialName(toCopy[i]);
            Limits limits;
            limits.transfer = transfer(0, partial);
            const Output out = adb.run(
                {QStringLiteral("pull"), QStringLiteral("-a"), joinPath(cameraFolder(), toCopy[i]), partial}, limits);
            const QByteArray partialBytes = PathBytes::encode(partial);
            const bool placed = out.status == 0
                && Trash::renameNoReplace(AT_FDCWD, partialBytes.constData(), AT_FDCWD,
                                          PathBytes::encode(folder + u'/' + toCopy[i]).constData())
                    == 0;
            if (!placed)
                ::unlink(partialBytes.constData());
            ++(placed ? imported : failed);
            // A phone that stopped answering will not answer the next one either.
            if (out.timedOut) {
                stopped = out.stopped;
                failed += int(toCopy.size() - i - 1);
                break;
            }
        }
        const qsizetype skipped = entries.size() - toCopy.size() - refused;
        return [this, folder, listing, found = !entries.isEmpty(), imported, failed, skipped, stopped] {
            setBusy(std::nullopt);
            if (!listing.stopped.isEmpty()) {
                setMessage(Message{false, L("导入失败：{0}", listing.stopped)});
                return;
            }
            if (!found) {
                setMessage(Message{false, L("相机文件夹（DCIM/Camera）里没有照片")});
                return;
            }
            QString text = L("导入 {0} 张，跳过已导入的 {1} 张", imported, skipped);
            if (failed > 0)
                text += L("，{0} 张失败", failed);
            if (!stopped.isEmpty())
                text += L("（{0}）", stopped);
            setMessage(Message{failed == 0, text});
            if (imported >= 1 && m_services.openFolder)
                m_services.openFolder(folder);
        };
    });
}
