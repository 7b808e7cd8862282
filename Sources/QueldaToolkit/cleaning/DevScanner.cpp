/*
 * Two passes find folders that can be offered for deletion: Walk searches the given roots for
 * dependency and build folders, then a fixed table of paths in the home folder is probed. Both
 * measure what they find and drop whatever is not above sizeFloor. The results are merged and
 * ordered by group title, then by size with the largest first. Nothing is deleted here; each item
 * only carries its path, its risk and whether it starts out selected.
 */
#include "DevScanner.h"

#include "DateText.h"
#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Localization.h"

#include <QSet>

#include <algorithm>

namespace DevScanner {

namespace {

using Reporter = std::function<void(const QString&)>;

// The texts are untranslated UTF-8 keys; tr() looks them up when an item is built, not when these
// constants are initialised.
struct Kind {
    const char* group;
    const char* note;
};

const Kind nodeModules{"node_modules（npm/yarn/pnpm 依赖）",
                       "在项目里运行 npm install（或 yarn / pnpm install）即可恢复。"};
const Kind pythonEnv{"Python 虚拟环境", "需要重新创建虚拟环境并安装依赖（如 pip install -r requirements.txt）。"};
const Kind rustTarget{"Rust 编译产物（target）", "下次 cargo build 会重新编译，第一次会比较慢。"};

// The path is relative to the home folder and has no leading slash, since scan() joins it with
// one.
struct ToolFolder {
    const char* path;
    const char* title;
    const char* note;
    Risk risk;
};

// All but the Go row lie under Library or a dot folder, which the walk does not enter below its
// roots, so this table is what gets them listed.
const ToolFolder toolFolders[] = {
    {"Library/Developer/Xcode/Archives", "Xcode 归档（Archives）",
     "打包上架时生成的归档，里面有分析崩溃报告需要的符号文件。已上架版本的归档建议保留。", Risk::caution},
    {"Library/Developer/Xcode/DerivedData", "Xcode 编译缓存（DerivedData）",
     "Xcode 的编译产物和索引，删除后各项目下次编译会变慢（要完整重新编译）。", Risk::safe},
    {"Library/Developer/Xcode/iOS DeviceSupport", "iOS 设备调试支持文件",
     "连接 iPhone 真机调试时生成的符号文件。删除后下次连同一台设备调试会重新拷贝（可能要十几分钟）。", Risk::safe},
    {"Library/Android/sdk/system-images", "Android 系统镜像",
     "模拟器用的系统镜像，删除后需要在 Android Studio 里重新下载。", Risk::caution},
    {".android/avd", "Android 模拟器", "模拟器及其中的数据（装的应用、登录状态等）都会删除。", Risk::caution},
    {".gradle/caches", "Gradle 缓存", "Gradle 依赖缓存，删除后下次构建会重新下载依赖。", Risk::safe},
    {".npm/_cacache", "npm 缓存", "npm 的下载缓存，删除后下次 npm install 会重新下载；不影响已有项目。", Risk::safe},
    {"Library/Caches/Yarn", "Yarn 缓存", "Yarn 的下载缓存，删除后重新下载。", Risk::safe},
    {"Library/pnpm/store", "pnpm 依赖仓库", "pnpm 全局依赖仓库，删除后各项目需重新 pnpm install。", Risk::caution},
    {"go/pkg/mod", "Go 模块缓存", "Go 依赖缓存，删除后构建时重新下载。", Risk::safe},
    {".cargo/registry", "Cargo 依赖缓存", "Rust 依赖源码缓存，删除后构建时重新下载。", Risk::safe},
    {"Library/Caches/CocoaPods", "CocoaPods 缓存", "pod install 的下载缓存，删除后重新下载。", Risk::safe},
};

QString tr(const char* text)
{
    return L(QString::fromUtf8(text));
}

// One instance must serve all roots of a scan, because m_seen is what recognises an artefact
// reached from two of them. The reporter is held by reference and has to outlive the object.
class Walk {
public:
    Walk(const Reporter& report, const QDateTime& now)
        : m_report(report)
        , m_now(now)
    {
    }

    void walk(const QString& folder, int depth)
    {
        // A folder at depth 7 is still listed, so an artefact directly inside it, eight names
        // below the root, is found; a folder at depth 8 is not opened. The root itself is never
        // tested for being an artefact.
        if (depth > depthLimit)
            return;
        for (const QString& name : FolderList::names(folder)) {
            const QString path = folder + u'/' + name;
            const FileInfo info = FileInfo::read(path);
            // Passing over symlinks keeps a link to a parent folder from sending the walk in
            // circles.
            if (!info.ok || !info.isDir || info.isSymlink || info.isPackage(path))
                continue;
            // This has to come before the dot-name filter, or .venv would never be recognised. An
            // artefact is not descended into, so a node_modules nested in another counts towards
            // the outer one and gets no item of its own.
            if (const Kind* kind = kindOf(folder, name, path)) {
                artefact(folder, path, info, *kind);
                continue;
            }
            if (!name.startsWith(u'.') && name != QLatin1String("Library"))
                walk(path, depth + 1);
        }
    }

    QList<CleanItem> items;

private:
    static const Kind* kindOf(const QString& parent, const QString& name, const QString& path)
    {
        if (name == QLatin1String("node_modules"))
            return &nodeModules;
        // The name alone proves little, so the marker file inside the folder decides. For target
        // below, the evidence is a Cargo.toml beside it, in the parent.
        if ((name == QLatin1String(".venv") || name == QLatin1String("venv"))
            && FS::exists(path + QStringLiteral("/pyvenv.cfg")))
            return &pythonEnv;
        if (name == QLatin1String("target") && FS::exists(parent + QStringLiteral("/Cargo.toml")))
            return &rustTarget;
        return nullptr;
    }

    void artefact(const QString& project, const QString& path, const FileInfo& info, const Kind& kind)
    {
        // Roots that contain one another meet the same artefact twice; it is listed once.
        if (m_seen.contains({info.device, info.inode}))
            return;
        // Inode numbers are unique only within one device, hence the pair. It is recorded before
        // measuring, so a folder that turns out too small is not measured again from another root.
        m_seen.insert({info.device, info.inode});
        // Reported first because measuring a large tree can take long, and the user sees what is
        // being worked on.
        if (m_report)
            m_report(L("扫描 {0}", FS::tilde(path)));
        const qint64 size = FS::size(path);
        if (size <= sizeFloor)
            return;
        // The age is that of the project folder, not of the artefact. If it cannot be read, the
        // current time stands in: the age is then 0, and the item is not preselected.
        const QDateTime modified = FS::modDate(project).value_or(m_now);
        // The comparison is strict: exactly 7,776,000 seconds, or 90 days, is not yet stale, and
        // one second more is.
        const bool stale = modified.secsTo(m_now) > staleSeconds;
        const QString note = tr(kind.note);
        CleanItem item;
        item.url = path;
        item.title = FolderList::fileName(project);
        item.detail = L("{0} · 项目最后修改于 {1}", FS::tilde(project), DateText::day(modified.toLocalTime().date()));
        item.size = size;
        item.date = modified;
        item.group = tr(kind.group);
        item.preselected = stale;
        item.impact = stale ? L("这个项目超过 90 天没动过。") + note : note;
        item.risk = Risk::safe;
        items.append(item);
    }

    const Reporter& m_report;
    QDateTime m_now;
    QSet<std::pair<std::uint64_t, std::uint64_t>> m_seen;
};

} // namespace

QList<CleanItem> scan(const QStringList& roots, const Reporter& report)
{
    return scan(roots, report, [] { return QDateTime::currentDateTimeUtc(); });
}

QList<CleanItem> scan(const QStringList& roots, const Reporter& report, const std::function<QDateTime()>& now)
{
    // The clock is read once, so all projects are judged against the same moment however long the
    // scan takes.
    Walk walk(report, now());
    for (const QString& root : roots)
        walk.walk(root, 0);

    QList<CleanItem> tools;
    const QString home = FS::home();
    for (const ToolFolder& row : toolFolders) {
        const QString path = home + u'/' + QString::fromUtf8(row.path);
        if (!FS::exists(path))
            continue;
        const QString title = tr(row.title);
        if (report)
            report(L("扫描 {0}", title));
        const qint64 size = FS::size(path);
        // A folder of exactly 1,048,576 bytes is left out, as in the walk.
        if (size <= sizeFloor)
            continue;
        CleanItem item;
        item.url = path;
        item.title = title;
        item.size = size;
        item.group = L("开发工具");
        // These folders serve many projects and have no single age to judge by, so the user has to
        // pick them, whatever their risk.
        item.preselected = false;
        item.impact = tr(row.note);
        item.risk = row.risk;
        tools.append(item);
    }
    const auto bySize = [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; };
    std::stable_sort(tools.begin(), tools.end(), bySize);

    QList<CleanItem> result = walk.items + tools;
    // Equal titles fall through to size: A with 5 MB, B with 20 MB and A with 9 MB come out as A
    // 9, A 5, B 20. Full ties keep their earlier order, walk items before tool folders.
    std::stable_sort(result.begin(), result.end(), [](const CleanItem& a, const CleanItem& b) {
        const int order = QString::compare(a.groupTitle(), b.groupTitle(), Qt::CaseSensitive);
        return order != 0 ? order < 0 : a.size > b.size;
    });
    return result;
}

} // namespace DevScanner
