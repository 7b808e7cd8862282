#include "AppsView.h"

#include "CleanListView.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"

#include <QCollator>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

AppsView::AppsView(ScanModel& model, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
{
    m_picker = new SegmentedPicker(L("排序"), {{L("按大小"), bySize}, {L("按名称"), byName}, {L("久未使用优先"), leastRecentlyUsed}},
                                   320);
    m_picker->setObjectName(QStringLiteral("sortPicker"));
    m_picker->setValue(prefs.appSort());
    connect(m_picker, &SegmentedPicker::chosen, this, [this](qint64 value) { m_prefs.setAppSort(int(value)); });
    connect(&prefs, &Prefs::appSortChanged, this, [this] {
        m_picker->setValue(m_prefs.appSort());
        resort();
    });
    connect(&model, &ScanModel::scannedChanged, this, &AppsView::resort);
    connect(&model, &ScanModel::scanningChanged, this, &AppsView::resort);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("应用管理");
    options.subtitle = L("列出 /Applications 和 ~/Applications 中的第三方应用。卸载时会把应用连同偏好设置、缓存、容器等残留文件一起移到废纸篓，"
                         "可点“查看残留”逐项核对。");
    options.actionTitle = L("卸载所选应用");
    options.dateCaption = L("上次使用");
    options.header = m_picker;
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}

QList<CleanItem> AppsView::sorted(QList<CleanItem> items, int sort)
{
    switch (sort) {
    case leastRecentlyUsed: {
        // Applications never used (no date) come first.
        const auto key = [](const CleanItem& item) {
            return item.date ? item.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        };
        std::stable_sort(items.begin(), items.end(),
                         [&](const CleanItem& a, const CleanItem& b) { return key(a) < key(b); });
        break;
    }
    case byName: {
        // The file manager's order: case-insensitive, digits by their numeric value.
        // The plain "C" locale compares code points and ignores numeric runs; such a
        // process sorts names as an English-speaking user would.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator collator(locale);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(items.begin(), items.end(), [&](const CleanItem& a, const CleanItem& b) {
            return collator.compare(a.title, b.title) < 0;
        });
        break;
    }
    default:
        std::stable_sort(items.begin(), items.end(),
                         [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
        break;
    }
    return items;
}

void AppsView::resort()
{
    const QList<CleanItem>& current = m_model.items();
    QList<CleanItem> next = sorted(current, m_prefs.appSort());
    // Only a changed order is published, so an unchanged list keeps its open rows.
    bool same = true;
    for (qsizetype i = 0; i < next.size() && same; ++i)
        same = next[i].url == current[i].url;
    if (!same)
        m_model.setItems(next);
}
