/*
 * Puts an age picker above a review list and ties both to the stored age. A choice in the picker
 * only writes the setting; the setting's change signal then updates the picker and starts a new
 * scan, so a change made elsewhere takes the same path.
 */
#include "ScreenshotsView.h"

#include "CleanListView.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "ScreenshotScanner.h"
#include "SegmentedPicker.h"

#include <QVBoxLayout>

ScreenshotsView::ScreenshotsView(ScanModel& model, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
{
    m_picker = new SegmentedPicker(L("只显示"), {{L("全部"), 0}, {L("7 天前"), 7}, {L("30 天前"), 30}, {L("90 天前"), 90}}, 340);
    m_picker->setObjectName(QStringLiteral("agePicker"));
    m_picker->setValue(prefs.shotDays());
    connect(m_picker, &SegmentedPicker::chosen, this, [this](qint64 days) { m_prefs.setShotDays(int(days)); });
    connect(&prefs, &Prefs::shotDaysChanged, this, [this] {
        m_picker->setValue(m_prefs.shotDays());
        // Before the first scan a new age is just stored.
        if (m_model.scanned())
            scan();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("截图清理");
    options.subtitle = L("通过 Spotlight 和文件名找出屏幕截图与录屏（桌面、下载、文稿、图片及系统截图保存位置），按月份分组。右键可预览或在访达中显示。");
    options.actionTitle = L("移到废纸篓");
    options.thumbnails = true;
    options.header = m_picker;
    options.onScan = [this] { scan(); };
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}

void ScreenshotsView::scan()
{
    const int days = m_prefs.shotDays();
    // The days are captured by value, so the scanner keeps the age it was bound with; it has to be
    // set before scan() to take effect.
    m_model.setScanner([days](const ScanModel::Reporter& report) { return ScreenshotScanner::scan(days, report); });
    m_model.scan();
}
