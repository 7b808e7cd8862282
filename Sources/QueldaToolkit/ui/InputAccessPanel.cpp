#include "InputAccessPanel.h"

#include "AdminScript.h"
#include "FS.h"
#include "InputAccessRule.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Sheet.h"
#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

QLabel* paragraph(const QString& text, Style::Text style, QWidget* parent, bool secondary = false)
{
    QLabel* label = Style::label(text, style, parent, secondary);
    label->setWordWrap(true);
    return label;
}

} // namespace

InputAccessPanel::InputAccessPanel(Permissions& perms, Permissions::Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_perms(perms)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("inputAccess"));
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(Style::label(Permissions::title(kind), Style::Text::headline, this));
    column->addWidget(paragraph(
        L("鼠标的滚轮、侧键和平滑滚动要读取鼠标的输入，并通过 /dev/uinput 发出输入事件。在 Linux 上，这由一条 udev "
          "规则交给坐在这台电脑前的用户：它会安装到 {0}，需要管理员密码。",
          QString::fromLatin1(InputAccessRule::path)),
        Style::Text::body, this));
    auto* warning =
        paragraph(L("请注意：安装以后，你这个用户运行的任何程序都能读取鼠标的输入，也能模拟键盘和鼠标的输入。"
                    "配对在罗技接收器上的键盘，按键也经过规则开放的接收器接口：在这种键盘上输入的内容（包括密码）"
                    "同样能被这些程序读到。"),
                  Style::Text::callout, this);
    warning->setObjectName(QStringLiteral("warning"));
    Style::setTextColor(warning, Style::tint(Style::Tint::orange));
    column->addWidget(warning);
    m_status = paragraph(QString(), Style::Text::callout, this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->hide();
    column->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    m_remove = new QPushButton(L("移除规则"), this);
    m_remove->setObjectName(QStringLiteral("removeRule"));
    m_install = new QPushButton(L("安装规则"), this);
    m_install->setObjectName(QStringLiteral("installRule"));
    m_install->setDefault(true);
    auto* close = new QPushButton(L("完成"), this);
    close->setObjectName(QStringLiteral("close"));
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(m_install);
    column->addLayout(buttons);

    connect(m_install, &QPushButton::clicked, this, [this] { run(true); });
    connect(m_remove, &QPushButton::clicked, this, [this] { run(false); });
    connect(close, &QPushButton::clicked, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* sheet = qobject_cast<Sheet*>(w))
                return sheet->dismiss();
        }
        hide();
    });
    showButtons();
}

Sheet* InputAccessPanel::present(Permissions& perms, Permissions::Kind kind, QWidget* host)
{
    return Sheet::present(new InputAccessPanel(perms, kind), host);
}

// Inputs the user's programs control: none; the rule is our own text, carried in
// the script, and its place is a fixed folder only root can write.
QString InputAccessPanel::installScript()
{
    return AdminScript()
        .carry(QStringLiteral("rule"), InputAccessRule::text())
        .step(QStringLiteral("install -D -m 0644 ") + AdminScript::own(QStringLiteral("rule")) + u' '
              + InputAccessRule::target())
        .step(InputAccessRule::applySteps())
        .text();
}

QString InputAccessPanel::removeScript()
{
    return AdminScript()
        .step(QStringLiteral("rm -f ") + InputAccessRule::target())
        .step(InputAccessRule::applySteps())
        .text();
}

QSize InputAccessPanel::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(minimumSize());
}

QString InputAccessPanel::status() const
{
    return m_status->isVisible() ? m_status->text() : QString();
}

void InputAccessPanel::showButtons()
{
    const bool installed = InputAccessRule::installed();
    m_install->setVisible(!installed);
    m_remove->setVisible(installed);
    m_install->setEnabled(!m_busy);
    m_remove->setEnabled(!m_busy);
}

void InputAccessPanel::run(bool install)
{
    m_busy = true;
    showButtons();
    const QString script = install ? installScript() : removeScript();
    QPointer<InputAccessPanel> self(this);
    // The password prompt may stay open a while; the window keeps painting meanwhile.
    Pools::tasks().start([self, script, install] {
        const std::optional<QString> error = FS::runAsAdmin(script);
        MainThread::post(self, [error, install](InputAccessPanel* panel) {
            panel->m_busy = false;
            panel->m_perms.refresh();
            QString text;
            if (error)
                text = *error;
            else if (!install)
                text = L("规则已移除。");
            else if (panel->m_perms.status(panel->m_kind) == Permissions::Status::granted)
                text = L("规则已安装，权限已开启。");
            else
                text = L("规则已安装。如果状态还没有变化，请重新插拔鼠标，或注销后重新登录。");
            panel->m_status->setText(text);
            panel->m_status->show();
            panel->showButtons();
        });
    });
}
