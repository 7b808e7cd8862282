/*
 * Tells the user why a listed phone cannot be used yet and what to do about it. The constructor
 * builds the advice and hint lines once, with no title or advice text yet; present() then fills
 * them in for the device's state and can be called again for each new state.
 */
#include "AndroidNotReadyCard.h"

#include "Localization.h"
#include "OutsideText.h"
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
    // The remedy holds commands to copy into a terminal.
    m_hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addContent(m_hint);
}

void AndroidNotReadyCard::present(const AndroidDevice& device)
{
    setTitle(OutsideText::oneLine(device.model));
    const QColor orange = Style::tint(Style::Tint::orange);
    // The two known states get their own remedy; anything else falls through to a general message
    // that quotes the state.
    const bool unauthorized = device.state == QLatin1String("unauthorized");
    const bool noPermissions = device.state == AndroidDevice::noPermissions();
    if (unauthorized) {
        m_advice->set(QStringLiteral("hand.tap"),
                      L("请看手机：在“允许 USB 调试吗？”弹窗里勾选“始终允许”，然后点“允许”。"), orange);
        m_hint->setText(L("没看到弹窗？拔掉数据线重新插，或在开发者选项里点“撤销 USB 调试授权”后再插。"));
    } else if (noPermissions) {
        // Linux opens a USB device only for users a udev rule lets in.
        m_advice->set(QStringLiteral("lock"), L("这台电脑还没有权限访问手机的 USB 接口。"), orange);
        m_hint->setText(L(
            "在终端运行 sudo apt install android-sdk-platform-tools-common（它带有安卓手机的 udev 规则），再运行 sudo usermod -aG plugdev $USER 把自己加入 plugdev 组；注销并重新登录后，拔掉数据线重新插上。"));
    } else {
        m_advice->set(QStringLiteral("exclamationmark.triangle"),
                      L("手机连接状态异常（{0}），请重新插拔数据线。", OutsideText::oneLine(device.state)), orange);
    }
    // In the fallback branch the hint still holds text from an earlier state, so it is hidden;
    // "offline", for example, shows only the advice.
    m_hint->setVisible(unauthorized || noPermissions);
}
