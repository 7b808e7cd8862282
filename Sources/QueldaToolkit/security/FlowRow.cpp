/*
 * Builds one chip per grant, with an icon, a name cut to one line and a tooltip, and adds each to
 * the grid. fallbackSymbol decides whether a grant has an existing application path; iconFor
 * relies on that answer to choose between drawing the path's icon and the terminal symbol, and the
 * constructor also records it on the icon label.
 */
#include "FlowRow.h"

#include "BundleIcon.h"
#include "ClampedLabel.h"
#include "FS.h"
#include "FileIcon.h"
#include "FileInfo.h"
#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int iconSide = 18;

QPixmap iconFor(const PrivacyGrant& grant, qreal ratio)
{
    // Device pixels: a side of 18 at ratio 2 asks for 36.
    const int pixels = qRound(iconSide * ratio);
    QPixmap pixmap;
    // An empty symbol also proves that appURL holds a value, which makes the dereference below
    // valid.
    if (FlowRow::fallbackSymbol(grant).isEmpty()) {
        // A bundle shows its own icon, else the generic application's; a program
        // path shows the icon of its file type.
        const QString& path = *grant.appURL;
        if (FileInfo::hasPackageExtension(path)) {
            const QImage image = BundleIcon::image(path, pixels);
            if (image.isNull()) {
                pixmap = Symbols::appIcon(QString()).pixmap(iconSide, iconSide);
            } else {
                pixmap =
                    QPixmap::fromImage(image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                // Without the ratio the 36 pixel image would count as 36 units wide and not fit
                // the 18 unit label.
                pixmap.setDevicePixelRatio(ratio);
            }
        } else {
            pixmap = FileIcon::of(path).pixmap(iconSide, iconSide);
        }
    }
    // Catches both a grant without an application and an icon lookup that came back null.
    if (pixmap.isNull())
        pixmap = Symbols::icon(QStringLiteral("terminal")).pixmap(iconSide, iconSide);
    return pixmap;
}

} // namespace

QString FlowRow::fallbackSymbol(const PrivacyGrant& grant)
{
    return grant.appURL && FS::exists(*grant.appURL) ? QString() : QStringLiteral("terminal");
}

FlowRow::FlowRow(const QList<PrivacyGrant>& apps, QWidget* parent)
    : TileGrid(170, 6, parent)
    , m_apps(apps)
{
    for (const PrivacyGrant& grant : m_apps) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("grantChip"));
        // The full client, since the name may be cut and a path is the only way
        // to tell two programs of one name apart.
        chip->setToolTip(grant.client);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("grantIcon"));
        icon->setFixedSize(iconSide, iconSide);
        icon->setPixmap(iconFor(grant, devicePixelRatioF()));
        // Holds the rule's answer, not what was drawn: it stays empty when an existing path
        // yielded no icon and iconFor fell back to the terminal.
        icon->setProperty("symbol", fallbackSymbol(grant));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* name = new ClampedLabel(grant.name, 1);
        name->setObjectName(QStringLiteral("grantName"));
        name->setFont(Style::font(Style::Text::callout));
        row->addWidget(name, 1, Qt::AlignVCenter);
        addTile(chip);
    }
}
