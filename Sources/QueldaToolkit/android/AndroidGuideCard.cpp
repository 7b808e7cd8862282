/*
 * Builds a card that explains how to connect a phone and keeps a status row above the steps. The
 * contents are created once in the constructor; refresh() then reads the manager's list of USB
 * phones and switches between a waiting row and a warning that names them. The card connects to no
 * signal of the manager here, so its owner has to call refresh() when that list changes.
 */
#include "AndroidGuideCard.h"

#include "AndroidManager.h"
#include "Localization.h"
#include "Style.h"
#include "SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AndroidGuideCard::AndroidGuideCard(AndroidManager& manager, QWidget* parent)
    : Card(L("连接手机"), nullptr, parent)
    , m_manager(manager)
{
    m_detected = new SymbolLabel(this);
    m_detected->setObjectName(QStringLiteral("usbDetected"));
    addContent(m_detected);

    m_waiting = busyRow(L("正在等待手机连接…"), this);
    m_waiting->setObjectName(QStringLiteral("waitingRow"));
    addContent(m_waiting);

    auto* steps = new QWidget(this);
    auto* column = new QVBoxLayout(steps);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString texts[] = {
        L("用数据线连接手机和 Mac，手机上选择“传输文件”。"),
        L("打开开发者选项：设置 › 关于手机，连续点“版本号”7 次（小米点“OS 版本”；三星在“软件信息”里）。"),
        L("在开发者选项里打开“USB 调试”。开发者选项的位置：Pixel 在“设置 › 系统”，小米在“更多设置”，三星在设置最底部。小米还要打开“USB 安装”才能装 APK。"),
        L("手机弹出“允许 USB 调试吗？”时，勾选“始终允许这台电脑”，再点“允许”。"),
    };
    // The bound must match the number of texts above. Badges count from 1, and the warning in
    // refresh() refers to steps 2 to 4 by these numbers, so reordering the texts means changing
    // that message too.
    for (int i = 0; i < 4; ++i)
        column->addWidget(step(i + 1, texts[i], steps));
    addContent(steps);

    auto* note = Style::label(L("华为鸿蒙 NEXT（纯血鸿蒙）不支持 ADB；鸿蒙 4 及更早版本可以。"), Style::Text::caption,
                              this, true);
    note->setWordWrap(true);
    addContent(note);
    // Without this first call both status rows would be left showing, the warning still without
    // text.
    refresh();
}

QWidget* AndroidGuideCard::step(int n, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("step"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* badge = new QLabel(QString::number(n), row);
    badge->setObjectName(QStringLiteral("stepBadge"));
    badge->setFont(Style::font(Style::Text::caption, QFont::Bold));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(18, 18);
    // A radius of 9 is half the fixed size of 18, which makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("background-color: %1; color: white; border-radius: 9px;")
                             .arg(Style::accent(row->palette()).name()));
    // Aligned to the top so that the number stays beside the first line when the text wraps.
    line->addWidget(badge, 0, Qt::AlignTop);
    auto* label = Style::label(text, Style::Text::callout, row);
    label->setObjectName(QStringLiteral("stepText"));
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return row;
}

void AndroidGuideCard::refresh()
{
    const QStringList& phones = m_manager.usbPhones();
    // The two conditions are opposites, so one of the status rows is shown and the other hidden.
    m_detected->setVisible(!phones.isEmpty());
    m_waiting->setVisible(phones.isEmpty());
    if (!phones.isEmpty()) {
        m_detected->set(QStringLiteral("exclamationmark.triangle.fill"),
                        L("检测到 {0} 已连接，但还没打开“USB 调试”。按下面第 2～4 步操作，打开后这里会自动识别。",
                          phones.join(L("、"))),
                        Style::tint(Style::Tint::orange));
    }
}
