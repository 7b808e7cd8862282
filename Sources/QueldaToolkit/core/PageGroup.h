#pragma once

#include "Page.h"

#include <QList>
#include <QString>

// One of the sidebar's five collapsible groups of pages. Built afresh on every read
// of all(), so a change of interface language shows in the titles.
struct PageGroup {
    QString id;
    QString title; // localised
    QString icon;  // symbol name
    QList<Page> pages;

    static QList<PageGroup> all();

    friend bool operator==(const PageGroup&, const PageGroup&) = default;
};
