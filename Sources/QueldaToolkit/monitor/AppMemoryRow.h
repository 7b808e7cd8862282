#pragma once

#include "AppUsage.h"

#include <QWidget>

#include <optional>

class ClampedLabel;
class QLabel;
class QPushButton;

// One application's memory: its icon, its name, and the amount in memory style,
// over a bar whose width shows twice its share of `total` (half the memory or
// more fills the row). While the pointer is over the row of another application,
// "退出" asks it to quit normally through the running-application provider.
class AppMemoryRow : public QWidget {
    Q_OBJECT
public:
    AppMemoryRow(const AppUsage& usage, quint64 total, bool compact, QWidget* parent = nullptr);

    // Shows another application (or new figures) in place.
    void setUsage(const AppUsage& usage, quint64 total);
    const AppUsage& usage() const { return m_usage; }

    // The bar's share of the row: min(2 × bytes ÷ max(total, 1), 1).
    static double barFraction(quint64 bytes, quint64 total);
    QRectF barRect() const;

    QString nameText() const;
    QString bytesText() const;
    bool hovering() const { return m_hovering; }
    bool quitShown() const;
    QPushButton* quitButton() const { return m_quit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void quit();

    AppUsage m_usage;
    quint64 m_total = 0;
    bool m_compact;
    bool m_hovering = false;
    std::optional<QString> m_iconShown;
    QLabel* m_icon;
    ClampedLabel* m_name;
    QPushButton* m_quit;
    QLabel* m_bytes;
};
