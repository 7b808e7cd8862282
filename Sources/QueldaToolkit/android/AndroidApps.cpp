// The applications the user installed on the selected phone: the list, installing
// APK files one after another, and uninstalling.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Localization.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A package name as Android allows it: letters, digits, "_" and ".". Anything else
// in the listing is no package, and must not reach adb as an argument ("-k").
bool isPackageName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'.';
    });
}

} // namespace

bool AndroidManager::isApk(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == u"apk";
}

QStringList AndroidManager::parsePackages(const QString& output)
{
    static const QString prefix = QStringLiteral("package:");
    QStringList names;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(prefix))
            continue;
        QString name = AdbText::trimBlanks(line.mid(prefix.size()));
        if (isPackageName(name))
            names.append(std::move(name));
    }
    // By character code, as the phone's own tools order them.
    std::sort(names.begin(), names.end());
    return names;
}

bool AndroidManager::saysSuccess(const Output& output)
{
    // A line of its own: "Success.apk: 1 file pushed" says nothing about the install.
    return AdbText::trimmedLines(output.text()).contains(QStringLiteral("Success"));
}

void AndroidManager::loadPackages()
{
    const std::optional<QString> phone = m_serial;
    adbRun({QStringLiteral("shell"), QStringLiteral("pm list packages -3")}, true, [this, phone](const Output& out) {
        // Another phone's list must not show under this one.
        if (m_serial != phone)
            return;
        if (!out.stopped.isEmpty())
            setMessage(Message{false, out.stopped});
        else
            setPackages(parsePackages(out.text()));
    });
}

void AndroidManager::install(const QStringList& localPaths)
{
    const auto first = std::find_if(localPaths.cbegin(), localPaths.cend(), isApk);
    if (first == localPaths.cend() || !m_adb)
        return;
    const QFileInfo file(*first);
    const QString name = file.fileName();
    const QStringList rest(first + 1, localPaths.cend());
    setBusy(L("正在安装 {0}…（手机上可能要点“继续安装”）", name));
    adbJob(true, [this, name, rest, path = file.absoluteFilePath()](const AdbCall& adb) -> MainStep {
        Limits limits;
        limits.transfer = transfer(localBytes(path));
        const Output out = adb.run({QStringLiteral("install"), QStringLiteral("-r"), path}, limits);
        return [this, name, rest, out] {
            setBusy(std::nullopt);
            if (saysSuccess(out))
                setMessage(Message{true, L("已安装 {0}", name)});
            else if ((out.text() + out.err()).contains(QLatin1String("USER_RESTRICTED")))
                setMessage(Message{
                    false,
                    L("手机拒绝了安装：小米等手机需要在“开发者选项”里打开“USB 安装”，安装时在手机上点“继续安装”。")});
            else
                setMessage(Message{false, L("安装失败：{0}", lastLine(out))});
            // The list is read again once, after the last APK of the run.
            if (std::any_of(rest.cbegin(), rest.cend(), isApk))
                install(rest);
            else
                loadPackages();
        };
    });
}

void AndroidManager::uninstall(const std::optional<QString>& serial, const QString& package)
{
    if (!m_adb || !stillSelected(serial))
        return;
    setBusy(L("正在卸载 {0}…", package));
    adbRun({QStringLiteral("uninstall"), package}, true, [this, package](const Output& out) {
        setBusy(std::nullopt);
        setMessage(saysSuccess(out) ? Message{true, L("已卸载 {0}", package)}
                                    : Message{false, L("卸载失败：{0}", lastLine(out))});
        loadPackages();
    });
}
