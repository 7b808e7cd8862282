#include "MenuBarItem.h"

#include "AppDelegate.h"
#include "AppState.h"
#include "Localization.h"
#include "MenuBarSections.h"
#include "PreferenceDomain.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QWidgetAction>

MenuBarItem::MenuBarItem(QObject* parent)
    : QObject(parent)
{
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &MenuBarItem::sync);
    sync();
}

bool MenuBarItem::isShown() const
{
    return m_tray && m_tray->isVisible();
}

QMenu* MenuBarItem::makeMenu()
{
    auto* menu = new QMenu;
    menu->addAction(L("Quelda 工具箱"), [] { AppState::shared().showMain(); });
    for (const MenuBarSections::Factory& section : MenuBarSections::all()) {
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(section());
        menu->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(L("退出"), [] { QApplication::quit(); });
    return menu;
}

void MenuBarItem::sync()
{
    const bool wanted = Defaults::standard().boolValue(QString::fromLatin1(AppDelegate::showMenuBarKey))
        && QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        if (m_tray)
            m_tray->hide();
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setIcon(Symbols::tinted(QStringLiteral("gauge.with.dots.needle.33percent"),
                                        QApplication::palette().color(QPalette::WindowText)));
        m_tray->setToolTip(L("Quelda 工具箱"));
        QMenu* menu = makeMenu();
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                AppState::shared().showMain();
        });
        connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    }
    m_tray->show();
}
