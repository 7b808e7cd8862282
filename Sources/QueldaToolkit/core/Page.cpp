/*
 * Answers every question about a page from one constant table, indexed directly by the enum's
 * value. The table holds UTF-8 text in Chinese: the raw title doubles as localisation key, so
 * titles and descriptions pass through L() on each read, while raw titles, icons and keywords come
 * out unchanged. The search test joins these accessors, and fromRawValue() turns a stored title
 * back into its page.
 */
#include "Page.h"

#include "Localization.h"

namespace {

// The array has a fixed size, so a row too many fails to compile, but a row too few leaves a
// zeroed last entry: its page reads as home and its texts come out empty.
struct PageRow {
    Page page;
    const char* rawValue;
    const char* icon;
    const char* blurb;
    const char* keywords;
};

// One row per page, in declaration order; rows are indexed by the enum's value.
constexpr PageRow kRows[Pages::count] = {
    {Page::home, "首页", "house", "常用功能和电脑状态一览", ""},
    {Page::apps, "应用管理", "square.grid.2x2", "卸载应用，连同残留文件一起清掉", "卸载 uninstall app"},
    {Page::junk, "垃圾与缓存", "trash.circle", "清理缓存、日志等可安全删除的文件", "垃圾 缓存 清理 junk cache"},
    {Page::invalid, "无效文件夹", "folder.badge.questionmark", "已卸载应用的残留数据和空文件夹", ""},
    {Page::shots, "截图清理", "camera.viewfinder", "按月份整理并清理截图和录屏", "截图 录屏 screenshot"},
    {Page::dups, "重复文件", "doc.on.doc", "找出内容完全相同的文件", ""},
    {Page::dev, "开发者清理", "hammer", "项目依赖、编译产物、Xcode 缓存", ""},
    {Page::similar, "相似照片", "photo.on.rectangle.angled", "找出连拍、重复保存的相似照片", "照片 photo"},
    {Page::monitor, "系统监控", "gauge.with.dots.needle.33percent", "CPU、内存、网速、温度实时查看",
     "cpu 内存 温度 memory"},
    {Page::processes, "进程与端口", "list.bullet.rectangle", "运行中的程序、占用的端口", "进程 端口 结束 kill port"},
    {Page::devices, "鼠标与键盘", "computermouse", "鼠标速度、滚动方向、按键设置", "鼠标 键盘 罗技 mouse keyboard"},
    {Page::battery, "电池", "battery.75percent", "电池健康度、循环次数、外设电量", ""},
    {Page::startup, "启动项与后台", "power", "开机自动运行的程序和后台项", "开机 启动 登录项 login"},
    {Page::security, "隐私与安全", "lock.shield", "敏感权限、远程控制软件、安全设置", ""},
    {Page::network, "网络工具", "network", "IP、Wi\u2011Fi、DNS、测速、hosts", "网络 测速 ip dns hosts wifi"},
    {Page::utilities, "常用开关", "wand.and.stars", "防休眠、系统开关、亮度、窗口分屏", "防休眠 亮度 分屏 窗口 awake"},
    {Page::clipboard, "剪贴板历史", "doc.on.clipboard", "按 \u21e7\u2318V 找回最近复制的内容",
     "剪贴板 复制 粘贴 clipboard"},
    {Page::launcher, "启动台", "square.grid.3x3.fill", "全屏显示所有应用，补回启动台", ""},
    {Page::archive, "解压缩", "archivebox", "解压 zip、rar、7z，压缩文件", "解压 压缩 zip rar 7z"},
    {Page::android, "安卓手机", "smartphone", "传文件、导照片、装应用、换壁纸和主题",
     "安卓 小米 华为 adb android phone"},
    {Page::iphone, "iPhone", "iphone", "导入照片视频、管理备份、发送壁纸", "苹果 手机 照片 备份 iphone phone"},
    {Page::appearance, "壁纸与外观", "paintpalette", "桌面壁纸、屏保、深色模式、程序坞",
     "壁纸 屏保 锁屏 主题 深色 dock wallpaper"},
    {Page::feedback, "反馈与建议", "bubble.left.and.exclamationmark.bubble.right", "遇到问题或想要新功能，告诉我们",
     ""},
    {Page::hardware, "硬件信息", "cpu", "型号、芯片、内存、序列号等配置", ""},
    {Page::disk, "磁盘分析", "chart.pie", "看看空间都被哪些文件夹占了", "空间 大文件 disk space"},
    {Page::settings, "设置", "gearshape", "菜单栏、悬浮窗、语言等设置", ""},
};

// No range check: the value must be one of the declared pages, 0 to 25, and a new page needs its
// row at the same position as its enumerator.
const PageRow& row(Page page)
{
    return kRows[static_cast<int>(page)];
}

// Only spaces and tabs are trimmed: a line break typed into the field stays part
// of the query.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    // Text of blanks alone has already moved start up to end, so this loop does not run and the
    // result is empty. For " \tcpu " start is 2 and end drops from 6 to 5, which leaves the three
    // characters "cpu".
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace Pages {

const std::array<Page, count>& all()
{
    static const std::array<Page, count> pages = [] {
        std::array<Page, count> list{};
        for (int i = 0; i < count; ++i)
            list[i] = kRows[i].page;
        return list;
    }();
    return pages;
}

QString rawValue(Page page)
{
    return QString::fromUtf8(row(page).rawValue);
}
QString title(Page page)
{
    return L(rawValue(page));
}
QString icon(Page page)
{
    return QString::fromUtf8(row(page).icon);
}
QString blurb(Page page)
{
    return L(QString::fromUtf8(row(page).blurb));
}
QString keywords(Page page)
{
    return QString::fromUtf8(row(page).keywords);
}

std::optional<Page> fromRawValue(const QString& text)
{
    // The comparison is exact and case-sensitive: "iPhone" finds its page, "iphone" does not.
    // Rewording a title in the table therefore makes values stored under the old one unknown.
    for (const PageRow& r : kRows) {
        if (text == QString::fromUtf8(r.rawValue))
            return r.page;
    }
    return std::nullopt;
}

bool matches(Page page, const QString& query)
{
    const QString q = trimSpacesAndTabs(query).toLower();
    if (q.isEmpty())
        return true;
    // The query is one substring, not a set of words: "Kill Port" becomes "kill port" and is found
    // in the keywords of the processes page, while "port kill" is not found there.
    return title(page).toLower().contains(q) || rawValue(page).toLower().contains(q)
        || blurb(page).toLower().contains(q) || keywords(page).toLower().contains(q);
}

QList<Page> otherPages()
{
    return {Page::feedback, Page::settings};
}

bool isRecordable(Page page)
{
    return page != Page::home && page != Page::feedback && page != Page::settings;
}

} // namespace Pages
