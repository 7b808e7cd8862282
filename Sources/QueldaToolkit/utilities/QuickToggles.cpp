#include "QuickToggles.h"

#include "AppleScript.h"
#include "DesktopAbsence.h"
#include "FS.h"
#include "Localization.h"
#include "PreferenceDomain.h"
#include "SystemAppearance.h"

namespace QuickToggles {

namespace {

const QString defaultsTool = QStringLiteral("/usr/bin/defaults");

struct DomainRow {
    const char* id;
    const char* title;
    const char* icon;
    const char* domain;
    const char* key;
    const char* restarted;
    bool inverted; // the switch means the opposite of the preference
};

constexpr DomainRow domainRows[] = {
    {"hideDesktop", "隐藏桌面图标", "eye.slash", "com.apple.finder", "CreateDesktop", "Finder", true},
    {"hiddenFiles", "显示隐藏文件", "doc.badge.ellipsis", "com.apple.finder", "AppleShowAllFiles", "Finder", false},
    {"extensions", "显示文件扩展名", "textformat", "NSGlobalDomain", "AppleShowAllExtensions", "Finder", false},
    {"dockAutohide", "自动隐藏程序坞", "dock.rectangle", "com.apple.dock", "autohide", "Dock", false},
    {"shotShadow", "截图去掉窗口阴影", "camera.viewfinder", "com.apple.screencapture", "disable-shadow",
     "SystemUIServer", false},
};

QString defaultsRead(const QString& domain, const QString& key)
{
    return FS::run(defaultsTool, {QStringLiteral("read"), domain, key}).trimmed();
}

QuickToggle domainToggle(const DomainRow& row)
{
    const QString domain = QString::fromLatin1(row.domain);
    const QString key = QString::fromLatin1(row.key);
    const QString process = QString::fromLatin1(row.restarted);
    const bool inverted = row.inverted;
    QuickToggle toggle;
    toggle.id = QString::fromLatin1(row.id);
    toggle.title = L(QString::fromUtf8(row.title));
    toggle.icon = QString::fromLatin1(row.icon);
    // Desktop icons are hidden when Finder is told not to draw the desktop, so that
    // switch is on when the preference reads "0".
    toggle.read = inverted
        ? std::function<bool()>([domain, key] { return defaultsRead(domain, key) == QLatin1String("0"); })
        : std::function<bool()>([domain, key] { return defaultsBool(domain, key); });
    toggle.write = [domain, key, process, inverted](bool on) {
        const bool value = on != inverted;
        FS::run(defaultsTool,
                {QStringLiteral("write"), domain, key, QStringLiteral("-bool"),
                 value ? QStringLiteral("true") : QStringLiteral("false")});
        // The program reads its settings only when it starts; it is restarted even
        // when the value did not change.
        FS::run(QStringLiteral("/usr/bin/killall"), {process});
    };
    toggle.unavailable = [domain, key] { return DesktopAbsence::reason(domain, key); };
    return toggle;
}

} // namespace

bool defaultsBool(const QString& domain, const QString& key)
{
    return defaultsRead(domain, key) == QLatin1String("1");
}

QString darkModeScript(bool on)
{
    return QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to ")
        + (on ? QStringLiteral("true") : QStringLiteral("false"));
}

const QList<QuickToggle>& all()
{
    static const QList<QuickToggle> toggles = [] {
        QList<QuickToggle> list;
        QuickToggle dark;
        dark.id = QStringLiteral("darkMode");
        dark.title = L("深色模式");
        dark.icon = QStringLiteral("moon");
        // This program's windows follow the system appearance, so its effective
        // appearance is the system's.
        dark.read = [] { return SystemAppearance::dark(); };
        dark.write = [](bool on) { AppleScript::execute(darkModeScript(on)); };
        dark.unavailable = [] {
            return DesktopAbsence::reason(QString::fromLatin1(PreferenceDomain::globalDomain),
                                          QString::fromLatin1(SystemAppearance::styleKey));
        };
        list.append(dark);
        for (const DomainRow& row : domainRows)
            list.append(domainToggle(row));
        return list;
    }();
    return toggles;
}

} // namespace QuickToggles
