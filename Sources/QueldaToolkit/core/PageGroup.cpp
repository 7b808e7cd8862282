/*
 * Builds the sidebar's groups in display order, looking up the titles through L() on each call
 * while ids and icons stay fixed. Each page stands in exactly one group, 23 in all; home, feedback
 * and settings are in none, so a new page must be added here too.
 */
#include "PageGroup.h"

#include "Localization.h"

QList<PageGroup> PageGroup::all()
{
    return {
        {QStringLiteral("clean"),
         L("清理空间"),
         QStringLiteral("sparkles"),
         {Page::junk, Page::apps, Page::disk, Page::dups, Page::similar, Page::shots, Page::invalid, Page::dev}},
        {QStringLiteral("phone"),
         L("手机与外设"),
         QStringLiteral("iphone.gen3"),
         {Page::android, Page::iphone, Page::devices}},
        {QStringLiteral("desktop"),
         L("桌面与效率"),
         QStringLiteral("bolt"),
         {Page::launcher, Page::appearance, Page::archive, Page::clipboard, Page::utilities}},
        {QStringLiteral("system"),
         L("系统状态"),
         QStringLiteral("gauge.with.dots.needle.50percent"),
         {Page::monitor, Page::processes, Page::battery, Page::network, Page::hardware}},
        {QStringLiteral("security"), L("隐私与安全"), QStringLiteral("lock.shield"), {Page::startup, Page::security}},
    };
}
