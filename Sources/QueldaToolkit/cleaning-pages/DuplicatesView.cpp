/*
 * Places folder chips and a minimum-size picker above a CleanListView, both reading and writing
 * the settings. A choice changes the settings only; the list asks for a scan through onScan, and
 * scan then hands the model the values of that moment.
 */
#include "DuplicatesView.h"

#include "CleanListView.h"
#include "DuplicateScanner.h"
#include "FolderChips.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"

#include <QVBoxLayout>

DuplicatesView::DuplicatesView(ScanModel& model, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
{
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_chips = new FolderChips([this] { return m_prefs.dupRoots(); },
                              [this](const QStringList& roots) { m_prefs.setDupRoots(roots); }, header);
    connect(&prefs, &Prefs::dupRootsChanged, m_chips, &FolderChips::refresh);
    stack->addWidget(m_chips);
    // The values are bytes in steps of 1024: 100 KB is 100 * 1024 = 102400.
    m_picker = new SegmentedPicker(L("最小文件"),
                                   {{L("全部"), 1}, {L("> 100 KB"), 102400}, {L("> 1 MB"), 1048576}, {L("> 10 MB"), 10485760}},
                                   400, header);
    m_picker->setObjectName(QStringLiteral("sizePicker"));
    m_picker->setValue(prefs.dupMinSize());
    connect(m_picker, &SegmentedPicker::chosen, this, [this](qint64 bytes) { m_prefs.setDupMinSize(bytes); });
    // Keeps the picker in step when the size is changed somewhere other than here.
    connect(&prefs, &Prefs::dupMinSizeChanged, this, [this] { m_picker->setValue(m_prefs.dupMinSize()); });
    stack->addWidget(m_picker);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("重复文件");
    options.subtitle = L("按内容（SHA-256）比对，文件名不同也能找出，代码项目目录会跳过。每组默认保留创建时间最早的一份，其余勾选；"
                         "如果整组都被勾选会在删除前提醒。");
    options.actionTitle = L("移到废纸篓");
    options.header = header;
    options.onScan = [this] { scan(); };
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}

void DuplicatesView::scan()
{
    // The scanner captures copies, so it depends on neither the page nor the settings while it
    // works, and a change made during a scan counts from the next one.
    const QStringList roots = m_prefs.dupRoots();
    const qint64 minSize = m_prefs.dupMinSize();
    m_model.setScanner([roots, minSize](const ScanModel::Reporter& report) {
        return DuplicateScanner::scan(roots, minSize, report);
    });
    m_model.scan();
}
