#pragma once

#include "HardwareInfo.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class StatTile;
class SystemMonitor;

// The "硬件信息" page: while the report is being built, a header and a progress
// bar; then the model name with the chip, four live tiles (temperature, fan,
// processor, memory) and one card per section of the report, whose values can be
// selected and copied. The report is built once per run: the first visit builds
// it on the pool and keeps it; later visits show it at once.
class HardwareView : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<HardwareInfo()>;

    explicit HardwareView(SystemMonitor& monitor, QWidget* parent = nullptr);

    bool loaded() const { return m_info.has_value(); }
    const QList<StatTile*>& tiles() const { return m_tiles; }

    // The report kept for the rest of the run (tests forget it).
    static std::optional<HardwareInfo>& cached();
    // How the report is built; HardwareInfo::load unless a test replaces it.
    static void setLoader(Loader loader);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present(const HardwareInfo& info);
    void updateTiles();

    SystemMonitor& m_monitor;
    std::optional<HardwareInfo> m_info;
    bool m_loading = false;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<StatTile*> m_tiles;
};
