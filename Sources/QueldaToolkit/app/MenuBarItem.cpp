#include "MenuBarItem.h"

#include "AppDelegate.h"
#include "AppState.h"
#include "Localization.h"
#include "MenuBarSections.h"
#include "PreferenceDomain.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cstdio>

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
    menu->addSeparator();
    menu->addAction(L("退出"), [] { QApplication::quit(); });
    return menu;
}

QWidget* MenuBarItem::makePanel()
{
    if (MenuBarSections::all().empty())
        return nullptr;
    auto* popup = new QFrame(nullptr, Qt::Popup);
    popup->setObjectName(QStringLiteral("menuBarPanel"));
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    for (const MenuBarSections::Factory& section : MenuBarSections::all())
        column->addWidget(section());
    return popup;
}

void MenuBarItem::openPanel()
{
    QWidget* popup = makePanel();
    if (!popup) {
        AppState::shared().showMain();
        return;
    }
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->adjustSize();
    // Under the icon, or above it when the tray sits at the bottom of the screen;
    // where the tray tells no place, at the pointer.
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    const QPoint anchor = icon.isValid() ? icon.center() : QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, popup->size());
    const QSize size = popup->size();
    QPoint at(anchor.x() - size.width() / 2, (icon.isValid() ? icon.bottom() : anchor.y()) + 4);
    if (at.y() + size.height() > area.bottom())
        at.setY((icon.isValid() ? icon.top() : anchor.y()) - size.height() - 4);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    popup->move(at);
    popup->show();
}

void MenuBarItem::sync()
{
    const bool wanted = Defaults::standard().boolValue(QString::fromLatin1(AppDelegate::showMenuBarKey));
    if (wanted && !QSystemTrayIcon::isSystemTrayAvailable() && !m_toldNoTray) {
        m_toldNoTray = true;
        std::fprintf(stderr, "%s\n", L("这个桌面没有系统托盘，菜单栏面板不会显示。").toUtf8().constData());
    }
    if (!wanted || !QSystemTrayIcon::isSystemTrayAvailable()) {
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
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                openPanel();
        });
        connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    }
    m_tray->show();
}
