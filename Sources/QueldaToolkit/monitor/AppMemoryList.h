#pragma once

#include "AppUsage.h"

#include <QWidget>

class AppMemoryRow;

// The first applications of the monitor's list, one AppMemoryRow each. Rows are
// kept and refilled on each publication, so the row under the pointer keeps its
// hover and its quit button.
class AppMemoryList : public QWidget {
    Q_OBJECT
public:
    AppMemoryList(int limit, bool compact, int spacing, QWidget* parent = nullptr);

    void setApps(const QList<AppUsage>& apps, quint64 total);
    // New totals for the rows' bars.
    void setTotal(quint64 total);
    const QList<AppMemoryRow*>& rows() const { return m_rows; }

private:
    int m_limit;
    bool m_compact;
    QList<AppMemoryRow*> m_rows;
};
