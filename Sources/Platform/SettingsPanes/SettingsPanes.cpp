#include "SettingsPanes.h"

#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

struct State {
    QStringList opened;
    std::function<bool(const QString&)> presenter;
    std::function<void(const QString&)> fallback;
};

State& state()
{
    static State s;
    return s;
}

constexpr auto prefix = "x-apple.systempreferences:";

// One setting: the addresses' part after the scheme, its name, and its page in
// GNOME's Settings (a panel), KDE's System Settings (a module) and XFCE (a
// settings program of its own). An empty cell: that desktop has no such page.
struct Row {
    const char* pane;
    const char* name;
    const char* gnome;
    const char* kde;
    const char* xfce;
};

// Privacy gates other than the camera and the microphone (files, accessibility,
// input monitoring, automation, contacts, …) have no counterpart on these desktops.
constexpr Row rows[] = {
    {"com.apple.Network-Settings.extension", "防火墙", "", "kcm_firewall", ""},
    {"com.apple.preference.security?FDE", "磁盘加密", "", "", ""},
    {"com.apple.preference.security?General", "软件来源", "", "", ""},
    {"com.apple.Software-Update-Settings.extension", "软件更新", "", "kcm_updates", ""},
    {"com.apple.Users-Groups-Settings.extension", "用户", "user-accounts", "kcm_users", ""},
    {"com.apple.Sharing-Settings.extension", "共享", "sharing", "", ""},
    {"com.apple.LoginItems-Settings.extension", "登录时启动的应用", "", "kcm_autostart", "xfce4-session-settings"},
    {"com.apple.Notifications-Settings.extension", "通知", "notifications", "kcm_notifications",
     "xfce4-notifyd-config"},
    {"com.apple.preference.security?Privacy_Camera", "摄像头", "camera", "", ""},
    {"com.apple.preference.security?Privacy_Microphone", "麦克风", "microphone", "", ""},
    {"com.apple.preference.security?Privacy_ScreenCapture", "屏幕录制", "", "", ""},
    {"com.apple.preference.security?Privacy_Accessibility", "辅助功能", "", "", ""},
    {"com.apple.preference.security?Privacy_AllFiles", "完全磁盘访问", "", "", ""},
    {"com.apple.preference.security?Privacy_ListenEvent", "输入监控", "", "", ""},
    {"com.apple.preference.security?Privacy_Automation", "自动化", "", "", ""},
    {"com.apple.preference.security?Privacy_Photos", "照片", "", "", ""},
    {"com.apple.preference.security?Privacy_Contacts", "通讯录", "", "", ""},
    {"com.apple.preference.security?Privacy_Calendars", "日历", "", "", ""},
    {"com.apple.preference.security?Privacy_Reminders", "提醒事项", "", "", ""},
    {"com.apple.preference.security?Privacy_Bluetooth", "蓝牙", "", "", ""},
    {"com.apple.preference.security?Privacy_FilesAndFolders", "文件和文件夹", "", "", ""},
};

const Row* rowOf(const QString& url)
{
    if (!url.startsWith(QLatin1String(prefix)))
        return nullptr;
    const QStringView pane = QStringView(url).mid(qsizetype(qstrlen(prefix)));
    for (const Row& row : rows)
        if (pane == QLatin1String(row.pane))
            return &row;
    return nullptr;
}

enum class Desktop { none, gnome, kde, xfce };

Desktop currentDesktop()
{
    // Most specific first ("ubuntu:GNOME"); a desktop built on GNOME's settings names it.
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return Desktop::gnome;
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return Desktop::kde;
        if (name.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0)
            return Desktop::xfce;
    }
    return Desktop::none;
}

// Plasma's modules are plugins of its settings program; one that is not installed
// (the firewall's module comes with its own package) has no page to open.
bool kdeModuleInstalled(const QString& module)
{
    for (const QString& lib :
         {Roots::system(QStringLiteral("/usr/lib")), Roots::system(QStringLiteral("/usr/lib64"))}) {
        QStringList roots{lib};
        for (const QString& arch : QDir(lib).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
            roots.append(lib + u'/' + arch);
        for (const QString& root : roots)
            for (const char* qt : {"qt5", "qt6"})
                for (const char* kind : {"systemsettings", "systemsettings_qwidgets"})
                    if (QFile::exists(QStringLiteral("%1/%2/plugins/plasma/kcms/%3/%4.so")
                                          .arg(root, QLatin1String(qt), QLatin1String(kind), module)))
                        return true;
    }
    return false;
}

} // namespace

namespace SettingsPanes {

QString securityPaneURL(const QString& anchor)
{
    return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor;
}

QString settingName(const QString& url)
{
    const Row* row = rowOf(url);
    return row ? QString::fromUtf8(row->name) : QString();
}

std::optional<QStringList> command(const QString& url)
{
    const Row* row = rowOf(url);
    if (!row)
        return std::nullopt;
    switch (currentDesktop()) {
    case Desktop::gnome: {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
        if (*row->gnome && !program.isEmpty())
            return QStringList{program, QString::fromLatin1(row->gnome)};
        break;
    }
    case Desktop::kde: {
        QString program = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("systemsettings5"));
        const QString module = QString::fromLatin1(row->kde);
        if (!module.isEmpty() && !program.isEmpty() && kdeModuleInstalled(module))
            return QStringList{program, module};
        break;
    }
    case Desktop::xfce: {
        const QString program = *row->xfce ? QStandardPaths::findExecutable(QString::fromLatin1(row->xfce)) : QString();
        if (!program.isEmpty())
            return QStringList{program};
        break;
    }
    case Desktop::none: break;
    }
    return std::nullopt;
}

void open(const QString& url)
{
    state().opened.append(url);
    if (const auto line = command(url)) {
        if (QProcess::startDetached(line->first(), line->mid(1)))
            return;
    }
    if (state().presenter && state().presenter(url))
        return;
    if (state().fallback)
        state().fallback(url);
}

QStringList opened()
{
    return state().opened;
}
void clear()
{
    state().opened.clear();
}

void setPresenter(std::function<bool(const QString&)> presenter)
{
    state().presenter = std::move(presenter);
}

void setFallbackPresenter(std::function<void(const QString&)> presenter)
{
    state().fallback = std::move(presenter);
}

} // namespace SettingsPanes
