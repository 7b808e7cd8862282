/*
 * Wraps a review list over the given model in a page with its title, subtitle and action label. It
 * sets no header and no scan callback.
 */
#include "JunkView.h"

#include "CleanListView.h"
#include "Localization.h"

#include <QVBoxLayout>

JunkView::JunkView(ScanModel& model, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("垃圾与缓存");
    options.subtitle = L("每项下方都注明了删除后的影响：绿色＝可放心删（默认勾选），橙色＝会丢登录/设置或要大量重下（默认不勾），"
                         "灰色＝系统缓存（默认不勾）。浏览器的密码、书签、Cookie 不在缓存里，不会被清。");
    options.actionTitle = L("移到废纸篓");
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
}
