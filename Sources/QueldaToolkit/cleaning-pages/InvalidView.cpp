/*
 * Builds a page from a header, holding the Dock banner and folder chips, and a review list over
 * the model it is given. The preferences own the folder list: the chips read and write it through
 * two callbacks, and a scan copies it into a new scanner before starting the model.
 */
#include "InvalidView.h"

#include "CleanListView.h"
#include "DockBrokenBanner.h"
#include "FolderChips.h"
#include "InvalidScanner.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"

#include <QVBoxLayout>

InvalidView::InvalidView(ScanModel& model, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
{
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(new DockBrokenBanner(header));
    m_chips = new FolderChips([this] { return m_prefs.invalidRoots(); },
                              [this](const QStringList& roots) { m_prefs.setInvalidRoots(roots); }, header);
    // The chips redraw on this signal, so a list changed elsewhere shows here too.
    connect(&prefs, &Prefs::invalidRootsChanged, m_chips, &FolderChips::refresh);
    stack->addWidget(m_chips);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("无效文件夹");
    options.subtitle = L("① ~/Library 中找不到对应应用的残留数据（可能误判命令行工具或插件的数据，默认不勾选）；"
                         "② 下列位置中的空文件夹（只含 .DS_Store 的也算空，代码项目目录会跳过）。两类都默认不勾选。");
    options.actionTitle = L("移到废纸篓");
    options.header = header;
    options.onScan = [this] { scan(); };
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}

void InvalidView::scan()
{
    // The folders are copied now: edits made during the scan count from the next one.
    const QStringList roots = m_prefs.invalidRoots();
    // The scanner must be replaced before scan() starts, as it carries its own copy of the
    // folders.
    m_model.setScanner([roots](const ScanModel::Reporter& report) { return InvalidScanner::scan(roots, report); });
    m_model.scan();
}
