/*
 * Holds the wording and risk grade shown with cleaning candidates, and the name matching that
 * picks them for cache folders. A caller passes a folder name and one of the two rule tables to
 * match(), which walks the table from the top and hands back the first row that fits. Each text
 * goes through L() once, when its function first runs, and is then kept for the life of the
 * process. Log entries skip the tables and are graded by a simple prefix test.
 */
#include "Impact.h"

#include "Localization.h"

namespace Impact {

namespace {

// Appended to the notes of the browsers whose saved data lives elsewhere.
const QString& browserNote()
{
    static const QString text = L(
        "删除后网页首次打开会慢一些。不影响已保存的密码、书签、历史记录、Cookie 和登录状态（它们在 Application Support 里，本工具不会动）。建议先退出浏览器再清理。");
    return text;
}

// With browser set, the shared note is joined to the text here, once, while the table is being
// built; match() later returns the finished text.
Rule rule(QStringList names, Risk risk, const QString& text, bool browser = false)
{
    return Rule{std::move(names), browser ? text + browserNote() : text, risk};
}

} // namespace

const QString& installer()
{
    static const QString text = L("安装包。对应应用已装好的话删除不影响使用，以后重装需要重新下载。");
    return text;
}

const QString& orphan()
{
    static const QString text =
        L("对应应用已卸载。删除后如果以后再装回这个应用，原来的设置、登录状态和本地数据都没有了。");
    return text;
}

const QString& emptyFolder()
{
    static const QString text = L("空文件夹，删除不会丢任何文件；个别程序可能需要这个目录存在。");
    return text;
}

const QString& uninstall()
{
    static const QString text = L("应用本体和它的设置、登录状态、本地数据会一起移到废纸篓；放在云端的数据不受影响。");
    return text;
}

const QList<Rule>& libraryCacheRules()
{
    // Names must be written in lower case, because match() lowers only the folder name and a
    // capital here would never fit. Where two rows could fit the same name, the upper one wins, so
    // a narrower stem belongs above a broader one.
    static const QList<Rule> rules{
        rule({"google", "com.google.chrome"}, Risk::safe,
             L("Chrome 等 Google 软件的网页缓存（图片、脚本、代码缓存）。"), true),
        rule({"com.google.googleupdater", "com.google.keystone"}, Risk::safe,
             L("Google 自动更新程序的临时文件，删除无影响。")),
        rule({"firefox", "org.mozilla.firefox"}, Risk::safe, L("Firefox 网页缓存。"), true),
        rule({"microsoft edge", "com.microsoft.edgemac"}, Risk::safe, L("Edge 网页缓存。"), true),
        rule({"bravesoftware", "com.brave.browser"}, Risk::safe, L("Brave 网页缓存。"), true),
        rule({"company.thebrowser"}, Risk::safe, L("Arc 浏览器网页缓存。"), true),
        rule({"com.apple.safari"}, Risk::system,
             L("Safari 网页缓存。密码在钥匙串、书签在 ~/Library/Safari，均不受影响。")),
        rule(
            {"adspower"}, Risk::caution,
            L("AdsPower 指纹浏览器缓存。各浏览器环境的 Cookie / 登录状态可能缓存在本地，删除后部分环境可能需要重新登录。建议在 AdsPower 里清理，或先确认环境已同步到云端。")),
        rule({"com.tencent.xinwechat", "wechat"}, Risk::safe,
             L("微信临时缓存（缩略图等）。聊天记录不在这里，不受影响。")),
        rule({"ru.keepcoder.telegram", "telegram"}, Risk::safe,
             L("Telegram 媒体缓存，删除后已看过的图片视频需重新加载；聊天记录在云端。")),
        rule({"com.tinyspeck.slackmacgap", "com.hnc.discord", "discord", "slack"}, Risk::safe,
             L("聊天软件的媒体缓存，删除后重新加载；消息记录在云端，不需要重新登录。")),
        rule({"jetbrains"}, Risk::safe,
             L("JetBrains IDE 的索引缓存，删除后重新打开项目会重新建索引（可能要几分钟）。")),
        rule({"com.anthropic", "claude-cli"}, Risk::safe,
             L("Claude 的临时缓存，删除后自动重建；不影响对话记录和登录。")),
        rule({"com.nssurge"}, Risk::safe, L("Surge 的临时缓存；配置和订阅不在这里，不受影响。")),
        rule({"pip", "uv", "python", "node-gyp", "yarn", "pnpm", "homebrew", "go-build", "cocoapods",
              "org.swift.swiftpm", "checkpoint-nodejs", "prisma-nodejs", "composer", "electron"},
             Risk::safe,
             L("开发工具的下载/编译缓存，删除后下次安装依赖会重新下载，稍慢一些；不影响已安装的软件和项目。")),
        rule(
            {"cloudkit"}, Risk::system,
            L("iCloud 同步缓存。删除后会重新从 iCloud 同步，期间占用网络；不会删掉 iCloud 里的数据。系统会自行管理，一般没必要清。")),
        rule({"geoservices"}, Risk::system, L("“地图”的地图瓦片缓存，删除后按需重新下载。")),
        rule({"sharedimagecache", "familycircle", "familycircled", "gamekit", "tvapp_bag", "features_config"},
             Risk::system, L("macOS 系统组件的缓存，系统会自动重建，一般没必要手动清。")),
        rule({"ccclearcutlogger", "cctclearcutlogger"}, Risk::safe, L("Google 软件的使用统计临时文件，删除无影响。")),
        rule({"shipit"}, Risk::safe, L("应用自动更新的临时文件，删除无影响。")),
    };
    return rules;
}

const QList<Rule>& dotCacheRules()
{
    // This table is kept apart from the library one because the same tool can need another note or
    // grade depending on where its folder lies; model files and test browsers are graded caution
    // here since fetching them again is costly.
    static const QList<Rule> rules{
        rule({"uv", "pip", "pypoetry", "go-build", "yarn", "pnpm", "node-gyp", "bun"}, Risk::safe,
             L("包管理器的下载缓存，删除后下次安装会重新下载；不影响已安装的环境和项目。")),
        rule({"prisma"}, Risk::safe, L("Prisma 引擎文件，下次运行 prisma 时自动重新下载。")),
        rule({"huggingface", "torch", "whisper", "lm-studio", "ollama"}, Risk::caution,
             L("AI 模型文件，删除后需重新下载，体积可能很大（几 GB 起）。确认不再用这些模型再删。")),
        rule({"ms-playwright", "selenium", "puppeteer"}, Risk::caution,
             L("自动化测试用的浏览器，删除后需重新安装（如 npx playwright install）。")),
    };
    return rules;
}

// The result points into the list passed in, so it is valid only while that list lives unchanged;
// the two static tables meet this, a temporary list would not.
const Rule* match(const QString& name, const QList<Rule>& rules)
{
    const QString lower = name.toLower();
    for (const Rule& r : rules) {
        for (const QString& n : r.names) {
            if (lower == n)
                return &r;
            // The separator test keeps a stem from claiming longer words:
            // "com.google.Chrome.canary" fits "com.google.chrome" because the next character is
            // ".", while "pipenv" does not fit "pip" because it is "e". The length test makes
            // reading that next character valid.
            if (lower.size() > n.size() && lower.startsWith(n)) {
                const QChar next = lower.at(n.size());
                if (next == u'.' || next == u'-' || next == u'_')
                    return &r;
            }
        }
    }
    return nullptr;
}

Note log(const QString& name)
{
    // The prefix is compared without regard to case, "DiagnosticReports" exactly as written.
    if (name.toLower().startsWith(QLatin1String("com.apple.")) || name == QLatin1String("DiagnosticReports"))
        return {L("系统日志/崩溃报告，只用于排查问题，删除不影响使用。"), Risk::system};
    return {L("运行日志，只用于排查问题，删除不影响使用。"), Risk::safe};
}

} // namespace Impact
