#include "Localization.h"

#include "Language.h"
#include "PreferenceDomain.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

namespace Localization {

namespace {

// Each subsystem brings its own English table (":/i18n/<subsystem>_en.qm"); all of
// them are loaded once, on first use, and only read afterwards.
const std::vector<QTranslator*>& translators()
{
    // Kept for the life of the process.
    static auto& list = *new std::vector<QTranslator*>;
    static std::once_flag once;
    std::call_once(once, [] {
        if (Language::current() != Language::Interface::English)
            return;
        const QDir dir(QStringLiteral(":/i18n"));
        for (const QString& file : dir.entryList({QStringLiteral("*_en.qm")}, QDir::Files, QDir::Name)) {
            auto* t = new QTranslator;
            if (t->load(dir.filePath(file)))
                list.push_back(t);
            else
                delete t;
        }
    });
    return list;
}

} // namespace

QString lookupIn(const std::vector<QTranslator*>& tables, const QString& key, std::optional<qint64> count)
{
    if (tables.empty())
        return forThisMachine(key);
    const QByteArray source = key.toUtf8();
    for (const QTranslator* t : tables) {
        // A text with a count has one form per plural class; one whose translation
        // reads the same for every count has a single form, which a lookup for a
        // plural form does not find.
        QString found;
        if (count)
            found =
                t->translate("QueldaToolkit", source.constData(), nullptr, int(std::clamp<qint64>(*count, 0, INT_MAX)));
        if (found.isEmpty())
            found = t->translate("QueldaToolkit", source.constData());
        if (!found.isEmpty())
            return found;
    }
    return forThisMachine(key);
}

QString lookup(const QString& key, std::optional<qint64> count)
{
    return lookupIn(translators(), key, count);
}

QString forThisMachine(const QString& chinese)
{
    // Longer phrases come before the words they contain. Where the designed
    // machine's part did something this one does differently (the file manager
    // deleting with an administrator's password), the phrase says what happens here.
    static const std::pair<QString, QString> phrases[] = {
        // Desktop settings apply as they are written here; nothing restarts.
        {QStringLiteral("“隐藏桌面图标”等开关会让访达或程序坞自动重启一下。"),
         QStringLiteral("这些开关直接改桌面自己的设置，改动立即生效。")},
        {QStringLiteral("每次修改程序坞会刷新一下。"), QStringLiteral("程序坞的改动由桌面直接应用。")},
        {QStringLiteral("会交给“访达”删除："), QStringLiteral("会用管理员权限移到废纸篓：")},
        {QStringLiteral("第一次使用时系统还会询问是否允许本应用控制“访达”，请点“好”。"), QString()},
        {QStringLiteral("请“访达”代为删除。用到时系统会询问，点“好”即可。"),
         QStringLiteral("要用管理员权限删除，用到时系统会询问密码。")},
        {QStringLiteral("经访达卸载系统才会一并移除"), QStringLiteral("用管理员权限卸载，系统才会一并移除")},
        {QStringLiteral("访达会弹出密码框"), QStringLiteral("系统会弹出密码框")},
        {QStringLiteral("访达未能"), QStringLiteral("未能")},
        {QStringLiteral("同步、整机备份、系统更新请用“访达”：插上 iPhone 后在访达侧边栏点它。"),
         QStringLiteral("同步、整机备份、系统更新这里做不了。")},
        {QStringLiteral("（HEIC 照片 Mac 可以直接打开）"), QString()},
        {QStringLiteral("macOS 自身也会在菜单栏显示绿色/橙色圆点。"), QString()},
        {QStringLiteral("壁纸会应用到所有显示器。macOS 的每个桌面空间壁纸是分开的，其他空间需要切过去再换一次。"),
         QStringLiteral("壁纸会应用到所有显示器和所有工作区。")},
        {QStringLiteral("锁屏和开机输入密码的界面显示的就是桌面壁纸（macOS 14 "
                        "起系统不能单独设置），换了桌面壁纸，锁屏背景也会跟着变。“屏幕保护”是电脑闲置时显示的画面。"),
         QStringLiteral("这里的“屏保”是锁屏时显示的图片：有的桌面（如 KDE）可以单独设置，有的（如 "
                        "GNOME）显示模糊后的桌面壁纸。")},
        {QStringLiteral("新版 macOS 去掉了启动台，这里补回来："), QString()},
        {QStringLiteral("，补回启动台"), QString()},
        // The launcher's dock entry is a desktop entry of its own, no application
        // bundle, and there may be no tray for a menu-bar panel.
        {QStringLiteral(
             "像以前一样从程序坞一键打开：会在“个人 › 应用程序”里生成一个“启动台”小程序，它只负责呼出 Quelda "
             "的启动台。"),
         QStringLiteral("从程序坞一键打开：会在应用列表里加一个“启动器”，点它就打开 Quelda 的启动器。")},
        {QStringLiteral("添加时程序坞会刷新一下。不想要了，把图标拖出程序坞，再删掉这个小程序即可。"),
         QStringLiteral("不想要了，在程序坞里把它取消固定即可。")},
        {QStringLiteral("菜单栏面板底部也有启动台按钮。"), QString()},
        // Startup items here are systemd's services.
        {QStringLiteral("~/Library/LaunchAgents 和 systemd 用户服务，只在你登录时运行"),
         QStringLiteral("你自己启用的 systemd 用户服务，只在你登录时运行")},
        {QStringLiteral("/Library/LaunchAgents，所有用户登录时都会运行；删除需要管理员密码"),
         QStringLiteral("管理员为所有用户启用的 systemd 用户服务，所有用户登录时都会运行；停用只对你自己生效，"
                        "删除需要管理员密码")},
        {QStringLiteral("/Library/LaunchDaemons 和 systemd 系统服务，开机即以管理员身份运行；停用、删除需要管理员密码"),
         QStringLiteral("systemd 系统服务，开机即以管理员身份运行；停用、删除需要管理员密码")},
        {QStringLiteral("它们只能在“系统设置 → 通用 → 登录项与扩展”里关闭或移除，直接删文件无效。"),
         QStringLiteral("它们要用安装它们的软件关闭或移除，直接删文件无效。")},
        {QStringLiteral("到“系统设置 → 通用 → 登录项与扩展”里关闭它；如果那里不能删除，重新安装该应用后用访达把应用拖进"
                        "废纸篓，系统会连同扩展一起移除。"),
         QStringLiteral("要用安装它的软件关闭它；如果已经做不到，重新安装该应用后再卸载一次，扩展会一起移除。")},
        {QStringLiteral("权限只能在系统设置里撤销；本应用只负责列出来，方便你检查。"),
         QStringLiteral("权限要在桌面的设置程序里撤销（例如 GNOME 设置 › 应用），本应用只负责列出来，方便你检查。")},
        // No photo library shares pictures with this program; the preview takes them.
        {QStringLiteral("也可以在“照片”应用里选中照片，点“共享 › 设为桌面图片”，或直接把照片拖到上面的壁纸预览上。"),
         QStringLiteral("也可以直接把照片拖到上面的壁纸预览上。")},
        {QStringLiteral("神奇效果"), QStringLiteral("神灯效果")},
        {QStringLiteral("Xcode 缓存"), QStringLiteral("开发工具缓存")},
        {QStringLiteral("macOS 系统组件"), QStringLiteral("系统组件")},
        {QStringLiteral("FileVault 磁盘加密"), QStringLiteral("磁盘加密")},
        {QStringLiteral("按 macOS 规范"), QStringLiteral("按系统规范")},
        // No metadata index here: screenshots are found by their names alone.
        {QStringLiteral("正在通过 Spotlight 查找截图…"), QStringLiteral("正在查找截图…")},
        {QStringLiteral("通过 Spotlight 和文件名"), QStringLiteral("通过文件名")},
        // Scripting the desktop asks no one's consent here.
        {QStringLiteral("切换浅色/深色第一次会请求控制“系统事件”的权限，请点“好”。"), QString()},
        {QStringLiteral("（系统会询问是否允许控制“系统事件”）。新式的后台项目只能在系统设置里管理。"),
         QStringLiteral("。")},
        {QStringLiteral("需要允许本应用控制“系统事件”：系统设置 → 隐私与安全性 → 自动化"),
         QStringLiteral("没有权限读取登录项")},
        // Windows are moved through X11, which needs no permission.
        {QStringLiteral("按 ⌃⌥ + 下面的键，把当前窗口放到对应位置。需要“辅助功能”权限。"),
         QStringLiteral("按 Ctrl+Alt + 下面的键，把当前窗口放到对应位置（X11 桌面）。")},
        {QStringLiteral("⌃⌥"), QStringLiteral("Ctrl+Alt+")},
        // No program here counts as the designed machine's activity monitor does.
        {QStringLiteral("，与“活动监视器”口径一致"), QString()},
        {QStringLiteral("，与活动监视器的“能耗”页一致"), QString()},
        // Monitors are driven over i2c-dev here, whatever the processor.
        {QStringLiteral("通过 DDC 控制（Apple 芯片）"), QStringLiteral("通过 DDC/CI 控制")},
        // Every program of a Linux desktop keeps its cache in ~/.cache, not only
        // command-line tools.
        {QStringLiteral("命令行工具缓存（~/.cache）"), QStringLiteral("程序缓存（~/.cache）")},
        {QStringLiteral("命令行工具的缓存，通常可重建，但有的工具会在这里保存状态。"),
         QStringLiteral(
             "程序的缓存（这里的每个程序都把缓存放在这个文件夹），通常可重建，但有的程序会在这里保存状态。")},
        {QStringLiteral("访达"), QStringLiteral("文件管理器")},
        {QStringLiteral("在 MacBook 上"), QStringLiteral("在笔记本电脑上")},
        // A PC keyboard has no Command key: our shortcuts take Super in its place,
        // other programs paste with Ctrl, and the desktop's own tool takes screenshots.
        {QStringLiteral("按 ⌃⇧⌘4 截取屏幕区域到剪贴板"), QStringLiteral("用桌面的截图工具把屏幕区域截到剪贴板")},
        {QStringLiteral("按 ⌘V 粘贴"), QStringLiteral("按 Ctrl+V 粘贴")},
        {QStringLiteral("⇧⌘V"), QStringLiteral("Super+Shift+V")},
        {QStringLiteral("⇧⌘ Space"), QStringLiteral("Super+Shift+Space")},
        {QStringLiteral("⌥⌘ L"), QStringLiteral("Super+Alt+L")},
        {QStringLiteral("⌥ Space"), QStringLiteral("Alt+Space")},
        // The launcher is no product's name here.
        {QStringLiteral("启动台"), QStringLiteral("启动器")},
    };
    static const QString triggers[] = {QStringLiteral("访达"),
                                       QStringLiteral("Mac"),
                                       QStringLiteral("macOS"),
                                       QStringLiteral("⌘"),
                                       QStringLiteral("⌃"),
                                       QStringLiteral("⌥"),
                                       QStringLiteral("系统事件"),
                                       QStringLiteral("Spotlight"),
                                       QStringLiteral("启动台"),
                                       QStringLiteral("活动监视器"),
                                       QStringLiteral("Apple 芯片"),
                                       QStringLiteral("FileVault"),
                                       QStringLiteral("程序坞会刷新"),
                                       QStringLiteral("LaunchAgents"),
                                       QStringLiteral("LaunchDaemons"),
                                       QStringLiteral("登录项与扩展"),
                                       QStringLiteral("系统设置里撤销"),
                                       QStringLiteral("共享 › 设为桌面图片"),
                                       QStringLiteral("神奇效果"),
                                       QStringLiteral("Xcode 缓存")};
    static const QString linuxTriggers[] = {QStringLiteral("命令行工具缓存（~/.cache）"),
                                            QStringLiteral("命令行工具的缓存，")};
    const auto mentioned = [&chinese](const QString& word) { return chinese.contains(word); };
    if (std::none_of(std::begin(triggers), std::end(triggers), mentioned)
        && std::none_of(std::begin(linuxTriggers), std::end(linuxTriggers), mentioned))
        return chinese;
    QString text = chinese;
    for (const auto& [from, to] : phrases)
        text.replace(from, to);
    // "Mac" on its own is this computer, with the spaces that set a Latin word apart
    // in Chinese; a zip file that opens "on Windows and Mac" speaks of other computers.
    static const QRegularExpression mac(
        QStringLiteral("(?<!Windows 和)(?<!Windows 和 )(?<![A-Za-z]) ?Mac ?(?![A-Za-z])"));
    text.replace(mac, QStringLiteral("电脑"));
    return text;
}

bool installQtTranslations()
{
    if (Language::current() != Language::Interface::Chinese || !QCoreApplication::instance())
        return false;
    // Kept for the life of the process, as the application holds them.
    static auto* qt = new QTranslator;
    static auto* extra = new QTranslator;
    static const bool loaded = qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    static const bool extraLoaded = extra->load(QStringLiteral(":/i18n/qtbase_extra_zh_CN.qm"));
    if (extraLoaded)
        QCoreApplication::installTranslator(extra);
    return loaded && QCoreApplication::installTranslator(qt);
}

QString fill(QString text, const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i)
        text.replace(u'{' + QString::number(i) + u'}', arguments[i]);
    return text;
}

} // namespace Localization

namespace AppLanguage {

namespace {
const QString key = QStringLiteral("AppleLanguages");
}

const std::vector<Option>& options()
{
    static const std::vector<Option> list{
        {QString(), L("跟随系统")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
    return list;
}

QString current()
{
    const QVariant stored = Defaults::standard().persistentDomain().value(key);
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        const QVariantList list = stored.toList();
        if (!list.isEmpty() && list.first().typeId() == QMetaType::QString)
            return list.first().toString();
    }
    return QString();
}

void set(const QString& code)
{
    if (code.isEmpty())
        Defaults::standard().remove(key);
    else
        Defaults::standard().set(key, QVariantList{code});
}

} // namespace AppLanguage
