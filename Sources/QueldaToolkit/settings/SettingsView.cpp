#include "SettingsView.h"

#include "BundleInfo.h"
#include "ExportNotes.h"
#include "FS.h"
#include "Localization.h"
#include "Page.h"
#include "PageHeader.h"
#include "PermissionList.h"
#include "Permissions.h"
#include "PreferenceDomain.h"
#include "RoundedBox.h"
#include "ScrollPage.h"
#include "SettingsRow.h"
#include "SettingsSections.h"
#include "Style.h"
#include "UpdateSettings.h"
#include "Updater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

#include <functional>

namespace {

bool preference(const QString& key, bool byDefault)
{
    PreferenceDomain& d = Defaults::standard();
    return d.object(key) ? d.boolValue(key) : byDefault;
}

std::function<bool()>& trayCheck()
{
    static std::function<bool()> check = &QSystemTrayIcon::isSystemTrayAvailable;
    return check;
}

QLabel* caption(const QString& text, const QColor& color, QWidget* parent)
{
    QLabel* l = Style::label(text, Style::Text::caption, parent);
    l->setWordWrap(true);
    Style::setTextColor(l, color);
    return l;
}

} // namespace

void SettingsView::setTrayCheck(std::function<bool()> check)
{
    trayCheck() = check ? std::move(check) : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable);
}

SettingsView::SettingsView(QWidget* parent)
    : QWidget(parent)
{
    m_language = m_launchLanguage = AppLanguage::current();
    m_loginItem = LoginItem::status();

    const ScrollPage page = ScrollPage::install(this, 20, 6);
    QWidget* content = page.content;
    m_sections = page.layout;
    // The page is one of the window's pages, and is titled like the others.
    m_sections->addWidget(new PageHeader(Pages::title(Page::settings), Pages::blurb(Page::settings), content));

    // Permissions.
    addSection(L("权限"))->addWidget(new PermissionList(Permissions::shared(), true));

    // How the application stays present. Without a tray the menu-bar icon cannot
    // show, and the main window's close quits unless the floating panel is on.
    const bool tray = trayCheck()();
    QVBoxLayout* presence = addSection(
        L("显示方式"),
        tray
            ? L("菜单栏和悬浮窗都关掉时，关闭主窗口就会退出应用；任一开着时，应用会在后台继续运行。")
            : L("这个桌面没有系统托盘，菜单栏图标不会显示。悬浮窗关掉时，关闭主窗口就会退出应用；悬浮窗开着时，应用会在后台继续运行。"));
    QCheckBox* menuBar = addToggle(presence, L("在菜单栏显示图标"), QStringLiteral("showMenuBar"), true);
    if (!tray) {
        menuBar->setEnabled(false);
        menuBar->setToolTip(L("这个桌面没有系统托盘"));
    }
    addToggle(presence, L("显示桌面悬浮窗（CPU、内存、温度、网速）"), QStringLiteral("showFloating"), false);
    m_loginToggle = new QCheckBox(L("登录时自动打开"));
    presence->addWidget(m_loginToggle);
    connect(m_loginToggle, &QCheckBox::toggled, this, &SettingsView::setLoginItem);
    m_approvalNote = caption(L("需要在“系统设置 → 通用 → 登录项”中允许“Quelda 工具箱”。"),
                             Style::tint(Style::Tint::orange), content);
    m_loginError = caption(QString(), Style::tint(Style::Tint::red), content);
    presence->addWidget(m_approvalNote);
    presence->addWidget(m_loginError);
    m_loginError->hide();

    // The sections of other subsystems (the smart alerts, the camera and microphone watch).
    for (const SettingsSections::Section& registered : SettingsSections::all()) {
        QVBoxLayout* section = addSection(registered.header, registered.footer);
        for (const SettingsSections::Toggle& t : registered.toggles) {
            QCheckBox* toggle = addToggle(section, t.title, t.key, t.byDefault);
            if (t.turnedOn || t.turnedOff) {
                connect(toggle, &QCheckBox::toggled, this, [turnedOn = t.turnedOn, turnedOff = t.turnedOff](bool on) {
                    if (on && turnedOn)
                        turnedOn();
                    else if (!on && turnedOff)
                        turnedOff();
                });
            }
        }
    }

    // Interface language.
    QVBoxLayout* language = addSection(L("语言 / Language"));
    m_languagePicker = new QComboBox;
    for (const AppLanguage::Option& o : AppLanguage::options()) {
        m_languagePicker->addItem(o.name, o.code);
        if (o.code == m_language)
            m_languagePicker->setCurrentIndex(m_languagePicker->count() - 1);
    }
    language->addWidget(SettingsRow::control(L("界面语言"), m_languagePicker));
    connect(m_languagePicker, &QComboBox::activated, this, &SettingsView::chooseLanguage);
    m_relaunchRow = new QWidget;
    auto* relaunch = new QHBoxLayout(m_relaunchRow);
    relaunch->setContentsMargins(0, 0, 0, 0);
    relaunch->addWidget(Style::label(L("重新打开应用后生效"), Style::Text::caption, m_relaunchRow, true));
    auto* relaunchButton = new QPushButton(L("立即重新打开"), m_relaunchRow);
    relaunch->addWidget(relaunchButton);
    relaunch->addStretch(1);
    connect(relaunchButton, &QPushButton::clicked, this, [] { FS::relaunch(); });
    language->addWidget(m_relaunchRow);
    m_relaunchRow->hide();

    // About.
    QVBoxLayout* about = addSection(L("关于"));
    about->addWidget(SettingsRow::value(
        L("版本"), BundleInfo::string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("1.0"))));
    about->addWidget(new UpdateSettings(Updater::shared()));
    auto* exportButton = new QPushButton(L("导出诊断信息"));
    about->addWidget(SettingsRow::control(L("遇到问题"), exportButton));
    about->addWidget(ExportNotes::follow(exportButton, content));
    about->addWidget(SettingsRow::value(L("删除方式"), L("全部移到废纸篓，可恢复")));
    about->addWidget(
        SettingsRow::value(L("联网"), L("仅在你点击网速测试、查询公网 IP、测试延迟、发送反馈，以及检查更新时联网")));

    m_sections->addStretch(1);

    // Preferences changed elsewhere (the menu-bar panel, another window) show here too.
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &SettingsView::syncToggles, Qt::QueuedConnection);
    showLoginState();
}

QVBoxLayout* SettingsView::addSection(const QString& header, const QString& footer)
{
    QWidget* parent = m_sections->parentWidget();
    QLabel* title = Style::label(header, Style::Text::headline, parent, true);
    title->setObjectName(QStringLiteral("sectionHeader"));
    m_sections->addSpacing(8);
    m_sections->addWidget(title);
    auto* box = new RoundedBox(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    m_sections->addWidget(box);
    if (!footer.isEmpty()) {
        QLabel* note = Style::label(footer, Style::Text::caption, parent, true);
        note->setWordWrap(true);
        m_sections->addWidget(note);
    }
    return layout;
}

QCheckBox* SettingsView::addToggle(QVBoxLayout* section, const QString& title, const QString& key, bool byDefault)
{
    auto* toggle = new QCheckBox(title);
    toggle->setObjectName(key);
    toggle->setChecked(preference(key, byDefault));
    section->addWidget(toggle);
    connect(toggle, &QCheckBox::toggled, this, [key](bool on) { Defaults::standard().set(key, on); });
    m_toggles.append({toggle, {key, byDefault}});
    return toggle;
}

void SettingsView::syncToggles()
{
    for (const auto& [toggle, pref] : std::as_const(m_toggles)) {
        const bool value = preference(pref.first, pref.second);
        if (toggle->isChecked() != value) {
            const QSignalBlocker block(toggle);
            toggle->setChecked(value);
        }
    }
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_loginItem = LoginItem::status();
    showLoginState();
}

void SettingsView::setLoginItem(bool enabled)
{
    m_loginError->clear();
    const std::optional<QString> failure = enabled ? LoginItem::registerItem() : LoginItem::unregisterItem();
    if (failure)
        m_loginError->setText(L("设置失败：{0}", *failure));
    m_loginItem = LoginItem::status();
    showLoginState();
}

void SettingsView::showLoginState()
{
    const QSignalBlocker block(m_loginToggle);
    m_loginToggle->setChecked(m_loginItem == LoginItem::Status::Enabled);
    m_approvalNote->setVisible(m_loginItem == LoginItem::Status::RequiresApproval);
    m_loginError->setVisible(!m_loginError->text().isEmpty());
}

void SettingsView::chooseLanguage(int index)
{
    m_language = m_languagePicker->itemData(index).toString();
    AppLanguage::set(m_language);
    m_relaunchRow->setVisible(m_language != m_launchLanguage);
}
