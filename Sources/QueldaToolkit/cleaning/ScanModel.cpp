#include "ScanModel.h"

ScanModel::ScanModel(bool protectGroups, Scanner scanner, QObject* parent)
    : QObject(parent)
    , m_protectGroups(protectGroups)
    , m_scanner(std::move(scanner))
    , m_clock([] { return std::chrono::steady_clock::now(); })
{
}

ScanModel::~ScanModel() = default;

void ScanModel::setItems(const QList<CleanItem>& items) { m_items = items; emit itemsChanged(); }
void ScanModel::setSelected(const QSet<QString>& selected) { m_selected = selected; emit selectedChanged(); }
qint64 ScanModel::totalSize() const { return 0; }
qint64 ScanModel::selectedSize() const { return 0; }
int ScanModel::fullySelectedGroups() const { return 0; }
void ScanModel::scan() {}
void ScanModel::selectAll() {}
void ScanModel::trashSelected() {}
