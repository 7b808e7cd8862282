#include "AndroidNotReadyCard.h"

#include "Localization.h"
#include "Style.h"
#include "SymbolLabel.h"

#include <QLabel>

AndroidNotReadyCard::AndroidNotReadyCard(QWidget* parent)
    : Card(QString(), nullptr, parent)
{
    m_advice = new SymbolLabel(this);
    m_advice->setObjectName(QStringLiteral("notReadyAdvice"));
    addContent(m_advice);
    m_hint = Style::label(L("没看到弹窗？拔掉数据线重新插，或在开发者选项里点“撤销 USB 调试授权”后再插。"),
                          Style::Text::caption, this, true);
    m_hint->setObjectName(QStringLiteral("notReadyHint"));
    m_hint->setWordWrap(true);
    addContent(m_hint);
}

void AndroidNotReadyCard::present(const AndroidDevice& device)
{
    setTitle(device.model);
    const QColor orange = Style::tint(Style::Tint::orange);
    const bool unauthorized = device.state == QLatin1String("unauthorized");
    if (unauthorized)
        m_advice->set(QStringLiteral("hand.tap"),
                      L("请看手机：在“允许 USB 调试吗？”弹窗里勾选“始终允许”，然后点“允许”。"), orange);
    else
        m_advice->set(QStringLiteral("exclamationmark.triangle"),
                      L("手机连接状态异常（{0}），请重新插拔数据线。", device.state), orange);
    m_hint->setVisible(unauthorized);
}
