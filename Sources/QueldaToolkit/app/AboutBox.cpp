/*
 * Builds the whole dialog in its constructor: icon, name, version line and OK button stacked in
 * one column, then a fixed size taken from the finished layout.
 */
#include "AboutBox.h"

#include "AppIcon.h"
#include "BundleInfo.h"
#include "Localization.h"
#include "Style.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(L("关于 Quelda 工具箱"));
    // A box to read and close: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 20);
    layout->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* name = Style::label(L("Quelda 工具箱"), Style::Text::title2, this, false, QFont::DemiBold);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    // A key the bundle information lacks shows as "?", so with both absent the line reads 版本 ?（?）.
    const QString version =
        BundleInfo::string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("?"));
    const QString build = BundleInfo::string(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("?"));
    auto* versionLine = Style::label(L("版本 {0}（{1}）", version, build), Style::Text::callout, this, true);
    versionLine->setAlignment(Qt::AlignCenter);
    versionLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(versionLine);
    layout->addSpacing(8);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The title bar shows the whole title beside the window manager's buttons.
    setMinimumWidth(qMax(360, fontMetrics().horizontalAdvance(windowTitle()) + 200));
    // Comes last because the size hint counts only what the layout already holds, and the minimum
    // width needs the title set. The larger of hint and minimum wins in each direction: a title
    // 100 pixels wide gives 300, so 360 applies, while one of 220 gives 420.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}
