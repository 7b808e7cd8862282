// A picture from this computer as the phone's wallpaper: copied into the phone's
// pictures, found in its media index, and handed to the phone's own
// set-wallpaper screen, where the user chooses home screen, lock screen or both.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Admin.h"
#include "Localization.h"
#include "MainThread.h"
#include "PhoneTools.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

const QString remoteFolder = QStringLiteral("/sdcard/Pictures/Quelda/");
const QString setWallpaper = QStringLiteral("android.service.wallpaper.CROP_AND_SET_WALLPAPER");

// The media index takes a moment to see a new file; it is asked this often.
constexpr int mediaLookups = 10;
constexpr auto mediaPause = 500ms;

} // namespace

QString AndroidManager::mediaId(const QString& answer)
{
    const qsizetype at = answer.lastIndexOf(QLatin1String("_id="));
    const QStringView rest = at < 0 ? QStringView(answer) : QStringView(answer).mid(at + 4);
    const auto end = std::find_if(rest.cbegin(), rest.cend(), [](QChar c) { return c < u'0' || c > u'9'; });
    return rest.left(end - rest.cbegin()).toString();
}

std::optional<QString> AndroidManager::wallpaperActivity(const QString& answer)
{
    // The first line that names an activity; it goes into a phone shell command,
    // so one that is not plainly "package/class" is none.
    static const QRegularExpression component(QStringLiteral("^[A-Za-z0-9_.$]+/[A-Za-z0-9_.$]+$"));
    for (const QString& line : AdbText::trimmedLines(answer)) {
        if (line.contains(u'/') && !line.contains(u' '))
            return component.match(line).hasMatch() ? std::optional<QString>(line) : std::nullopt;
    }
    return std::nullopt;
}

QString AndroidManager::wallpaperExtension(const QString& localPath)
{
    // The stored name goes unquoted into the phone's media commands: letters and
    // digits only.
    const QString extension = QFileInfo(localPath).suffix().toLower();
    const bool plain = !extension.isEmpty() && std::all_of(extension.cbegin(), extension.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
    return plain ? extension : QStringLiteral("jpg");
}

QString AndroidManager::imageType(const QString& extension)
{
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"heic")
        return QStringLiteral("image/heic");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

void AndroidManager::sendWallpaper(const QString& localPath)
{
    if (!m_adb || !m_serial)
        return;
    setBusy(L("正在发送壁纸到手机…"));
    const QString extension = wallpaperExtension(localPath);
    const QString fileName = QStringLiteral("quelda-%1.%2").arg(m_services.now().toSecsSinceEpoch()).arg(extension);
    const QString remotePath = remoteFolder + fileName;
    const QString type = imageType(extension);

    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, tool = *m_adb, serial = *m_serial, localPath, fileName, remotePath, type,
                       sleep = m_services.sleep, query = m_services.queryLimit, pushLimit = transfer(0),
                       phone = m_phone] {
        const auto onPhone = [&](const QStringList& arguments, const Limits& limits) {
            return AndroidManager::run(tool, QStringList{QStringLiteral("-s"), serial} + arguments, {}, limits);
        };
        const auto finish = [self, phone](const Message& message) {
            MainThread::post(self, [message, phone](AndroidManager* m) {
                // Sent to a phone that is no longer the selected one: not this phone's news.
                if (m->m_phone != phone)
                    return;
                m->setBusy(std::nullopt);
                m->setMessage(message);
            });
        };
        Limits queryLimits;
        queryLimits.time = query;
        const auto shell = [&](const QString& command) {
            return onPhone({QStringLiteral("shell"), command}, queryLimits);
        };

        shell(QStringLiteral("mkdir -p /sdcard/Pictures/Quelda"));
        Limits pushLimits;
        pushLimits.transfer = pushLimit;
        pushLimits.transfer->bytes = localBytes(localPath);
        const Output pushed = onPhone({QStringLiteral("push"), localPath, remotePath}, pushLimits);
        if (pushed.status != 0)
            return finish(Message{false, L("发送失败：{0}", lastLine(pushed))});
        shell(QStringLiteral("am broadcast -a android.intent.action.MEDIA_SCANNER_SCAN_FILE -d file://") + remotePath);

        const QString query =
            QStringLiteral("content query --uri content://media/external/images/media --projection _id "
                           "--where \"_display_name='%1'\"")
                .arg(fileName);
        QString id;
        for (int attempt = 0; attempt < mediaLookups && id.isEmpty(); ++attempt) {
            sleep(mediaPause);
            id = mediaId(shell(query).text());
        }
        if (id.isEmpty())
            return finish(Message{true, L("图片已发到手机“图片/Quelda”文件夹，请在手机相册里打开它设为壁纸")});

        const QString uri = QStringLiteral("content://media/external/images/media/") + id;
        const std::optional<QString> component = wallpaperActivity(
            shell(QStringLiteral("cmd package query-activities --brief -a %1 -d %2 -t %3").arg(setWallpaper, uri, type))
                .text());
        Output opened;
        if (component) {
            // Quoted all the same: "$" of a nested class name means a variable to the shell.
            opened = shell(QStringLiteral("am start -W -a %1 -n %2 -d %3 -t %4 --grant-read-uri-permission")
                               .arg(setWallpaper, Admin::shellQuote(*component), uri, type));
        }
        if (!component || opened.text().contains(QLatin1String("Error"))) {
            opened = shell(
                QStringLiteral("am start -a android.intent.action.ATTACH_DATA -d %1 -t %2 --grant-read-uri-permission")
                    .arg(uri, type));
        }
        finish(opened.text().contains(QLatin1String("Error"))
                   ? Message{false, L("手机上打不开设壁纸界面，图片已在“图片/Quelda”里，请在相册里手动设置")}
                   : Message{true, L("请看手机：在弹出的界面里选择设为主屏幕、锁屏或两者")});
    });
}
