/*
 * Keeps a column of row widgets at the number of applications or the limit, whichever is smaller.
 */
#include "AppMemoryList.h"

#include "AppMemoryRow.h"

#include <QVBoxLayout>

AppMemoryList::AppMemoryList(int limit, bool compact, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_compact(compact)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
}

void AppMemoryList::setApps(const QList<AppUsage>& apps, quint64 total)
{
    const int shown = int(std::min<qsizetype>(apps.size(), m_limit));
    while (m_rows.size() < shown) {
        auto* row = new AppMemoryRow(apps[m_rows.size()], total, m_compact, this);
        layout()->addWidget(row);
        m_rows.append(row);
    }
    // Deleting a row also takes it out of the layout; going from eight to five drops the last
    // three.
    while (m_rows.size() > shown)
        delete m_rows.takeLast();
    for (int i = 0; i < shown; ++i)
        m_rows[i]->setUsage(apps[i], total);
}

void AppMemoryList::setTotal(quint64 total)
{
    // Each row gets a reference to its own stored usage, so setUsage() must bear self-assignment.
    for (AppMemoryRow* row : m_rows)
        row->setUsage(row->usage(), total);
}
