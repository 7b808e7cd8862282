#pragma once

#include "SecurityCenter.h"
#include "TileGrid.h"

// The applications holding one permission, as chips in a grid that wraps: each
// chip is the application's icon and name, with the client (bundle identifier or
// program path) as its tooltip.
class FlowRow : public TileGrid {
    Q_OBJECT
public:
    explicit FlowRow(const QList<PrivacyGrant>& apps, QWidget* parent = nullptr);

    const QList<PrivacyGrant>& apps() const { return m_apps; }
    // The symbol a chip shows in place of an icon: "terminal" for a client with no
    // application to draw, else empty.
    static QString fallbackSymbol(const PrivacyGrant& grant);

private:
    QList<PrivacyGrant> m_apps;
};
