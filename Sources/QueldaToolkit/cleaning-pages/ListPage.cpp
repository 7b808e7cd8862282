/*
 * Builds a review page for a given Page value from a description of its texts, choice, folders and
 * ordering, so the constructor and slots need no branch per page. Preferences are the single store
 * for the choice and folders: a pick in the segmented picker is written there, and the change
 * signal comes back to choiceChanged(), which updates the picker and, if the description asks,
 * reorders or rescans. Changes in the model's scan state also lead to reorder() when the page has
 * an order.
 */
#include "ListPage.h"

#include "AppSort.h"
#include "CleanListView.h"
#include "DockBrokenBanner.h"
#include "FolderChips.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "Scanners.h"
#include "SegmentedPicker.h"

#include <QVBoxLayout>

ListPage::Description ListPage::describe(Page page)
{
    Description d;
    d.list.actionTitle = L("移到废纸篓");
    switch (page) {
    case Page::apps:
        d.list.title = L("应用管理");
        d.list.subtitle = L(
            "列出本机装的应用：Flatpak 应用、AppImage、装在主文件夹里的程序和带菜单项的 Debian 软件包（系统自带的不列出）。"
            "属于你的应用连同设置、缓存等残留文件一起移到废纸篓，Flatpak 和软件包由它们的软件包管理器卸载，可点“查看残留”逐项核对。");
        d.list.actionTitle = L("卸载所选应用");
        d.list.dateCaption = L("上次使用");
        // get, set and changed must belong to the same preference; the picker works in qint64, so
        // int settings are cast on the way in and out.
        d.choice = Choice{QStringLiteral("sortPicker"),
                          L("排序"),
                          {{L("按大小"), AppSort::bySize},
                           {L("按名称"), AppSort::byName},
                           {L("久未使用优先"), AppSort::leastRecentlyUsed}},
                          320,
                          [](const Prefs& p) { return qint64(p.appSort()); },
                          [](Prefs& p, qint64 v) { p.setAppSort(int(v)); },
                          &Prefs::appSortChanged};
        // reorder() reads the choice as well, so a page with an order must also have a choice.
        d.order = [](QList<CleanItem> items, qint64 choice) { return AppSort::sorted(std::move(items), int(choice)); };
        break;
    case Page::junk:
        d.list.title = L("垃圾与缓存");
        d.list.subtitle =
            L("每项下方都注明了删除后的影响：绿色＝可放心删（默认勾选），橙色＝会丢登录/设置或要大量重下（默认不勾），"
              "灰色＝系统缓存（默认不勾）。浏览器的密码、书签、Cookie 不在缓存里，不会被清。");
        break;
    case Page::invalid:
        d.list.title = L("无效文件夹");
        d.list.subtitle =
            L("① ~/.config、~/.cache、~/.local、~/.var/app 和主文件夹的隐藏文件夹里已卸载程序的残留数据"
              "（可能误判命令行工具或插件的数据，默认不勾选）；"
              "② 下列位置中的空文件夹（只含 .DS_Store 的也算空，代码项目目录会跳过）。两类都默认不勾选。");
        d.dockBanner = true;
        d.folders =
            Folders{[](const Prefs& p) { return p.invalidRoots(); },
                    [](Prefs& p, const QStringList& roots) { p.setInvalidRoots(roots); }, &Prefs::invalidRootsChanged};
        break;
    case Page::shots:
        d.list.title = L("截图清理");
        d.list.subtitle = L(
            "通过 Spotlight 和文件名找出屏幕截图与录屏（桌面、下载、文稿、图片及系统截图保存位置），按月份分组。右键可预览或在访达中显示。");
        d.list.thumbnails = true;
        d.choice = Choice{QStringLiteral("agePicker"),
                          L("只显示"),
                          {{L("全部"), 0}, {L("7 天前"), 7}, {L("30 天前"), 30}, {L("90 天前"), 90}},
                          340,
                          [](const Prefs& p) { return qint64(p.shotDays()); },
                          [](Prefs& p, qint64 v) { p.setShotDays(int(v)); },
                          &Prefs::shotDaysChanged};
        // A new age takes effect by scanning again, which choiceChanged() does only once the model
        // reports scanned().
        d.rescanOnChoice = true;
        break;
    case Page::dups:
        d.list.title = L("重复文件");
        d.list.subtitle = L(
            "按内容（SHA-256）比对，文件名不同也能找出，代码项目目录会跳过。每组默认保留创建时间最早的一份，其余勾选；"
            "如果整组都被勾选会在删除前提醒。");
        d.folders = Folders{[](const Prefs& p) { return p.dupRoots(); },
                            [](Prefs& p, const QStringList& roots) { p.setDupRoots(roots); }, &Prefs::dupRootsChanged};
        // The size steps are multiples of 1024, so 100 KB is 102400 and 1 MB is 1048576. With no
        // order and no rescanOnChoice, picking another size makes choiceChanged() update the
        // picker and nothing else.
        d.choice = Choice{QStringLiteral("sizePicker"),
                          L("最小文件"),
                          {{L("全部"), 1}, {L("> 100 KB"), 102400}, {L("> 1 MB"), 1048576}, {L("> 10 MB"), 10485760}},
                          400,
                          [](const Prefs& p) { return p.dupMinSize(); },
                          [](Prefs& p, qint64 v) { p.setDupMinSize(v); },
                          &Prefs::dupMinSizeChanged};
        break;
    // Other pages get the action title alone: no choice, folders or order.
    default: break;
    }
    return d;
}

ListPage::ListPage(Page page, ScanModel& model, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_model(model)
    , m_prefs(prefs)
    , m_description(describe(page))
{
    const Description& d = m_description;
    if (d.choice) {
        m_picker = new SegmentedPicker(d.choice->label, d.choice->options, d.choice->width);
        m_picker->setObjectName(d.choice->objectName);
        m_picker->setValue(d.choice->get(prefs));
        // Writes the preference only; the picker, order and any rescan follow from its change
        // signal, so a change made elsewhere takes the same path.
        connect(m_picker, &SegmentedPicker::chosen, this,
                [this](qint64 value) { m_description.choice->set(m_prefs, value); });
        connect(&prefs, d.choice->changed, this, &ListPage::choiceChanged);
    }
    if (d.order) {
        connect(&model, &ScanModel::scannedChanged, this, &ListPage::reorder);
        connect(&model, &ScanModel::scanningChanged, this, &ListPage::reorder);
    }

    // The parts above the list: a choice alone stands there as it is; folders stack
    // with the Dock banner above them (10 apart) or the choice below them (8 apart).
    QWidget* header = m_picker;
    // Without either, header is the picker itself, so m_picker must be null on a page without a
    // choice.
    if (d.folders || d.dockBanner) {
        header = new QWidget;
        auto* stack = new QVBoxLayout(header);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(d.dockBanner ? 10 : 8);
        if (d.dockBanner)
            stack->addWidget(new DockBrokenBanner(header));
        if (d.folders) {
            m_chips = new FolderChips([this] { return m_description.folders->get(m_prefs); },
                                      [this](const QStringList& roots) { m_description.folders->set(m_prefs, roots); },
                                      header);
            connect(&prefs, d.folders->changed, m_chips, &FolderChips::refresh);
            stack->addWidget(m_chips);
        }
        if (m_picker)
            stack->addWidget(m_picker);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A copy, because it is moved into the list below while m_description must stay whole.
    CleanListView::Options options = d.list;
    options.header = header;
    // The applications and junk models hold their scanners from the start.
    if (Scanners::readsSettings(page))
        options.onScan = [this] { scan(); };
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}

void ListPage::scan()
{
    // A fresh scanner each time lets the scan use the current settings; for other pages the model
    // keeps the one it has. It has to be in place before scan().
    if (Scanners::readsSettings(m_page))
        m_model.setScanner(Scanners::forPage(m_page, m_prefs));
    m_model.setRetitle(Scanners::retitleFor(m_page));
    m_model.scan();
}

void ListPage::choiceChanged()
{
    // Brings the picker in line when the preference was changed elsewhere.
    m_picker->setValue(m_description.choice->get(m_prefs));
    if (m_description.order)
        reorder();
    if (m_description.rescanOnChoice && m_model.scanned())
        scan();
}

void ListPage::reorder()
{
    const QList<CleanItem>& current = m_model.items();
    const QList<CleanItem> next = m_description.order(current, m_description.choice->get(m_prefs));
    bool same = true;
    // Compares urls position by position and stops at the first difference, so setItems() is
    // called only if the order changed. Indexing current by the size of next relies on the order
    // function not adding items. For urls a, b, c reordered to a, c, b, same turns false at i = 1
    // and the model gets the new list.
    for (qsizetype i = 0; i < next.size() && same; ++i)
        same = next[i].url == current[i].url;
    if (!same)
        m_model.setItems(next);
}
