#include "MainWindow.h"

#include "AboutBox.h"
#include "CheckForUpdatesCommand.h"
#include "ContentView.h"
#include "InputAccessPanel.h"
#include "Localization.h"
#include "Permissions.h"
#include "SettingsPanes.h"
#include "Updater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>

MainWindow::MainWindow(AppState& state, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(L("Quelda 工具箱"));
    setMinimumSize(960, 600);
    m_content = new ContentView(state, this);
    setCentralWidget(m_content);

    // The application menu: About, then "检查更新…", then Quit.
    QMenu* menu = menuBar()->addMenu(L("Quelda 工具箱"));
    menu->addAction(L("关于 Quelda 工具箱"), this, [this] {
        auto* about = new AboutBox(this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    menu->addAction(new CheckForUpdatesCommand(Updater::shared(), menu));
    menu->addSeparator();
    menu->addAction(L("退出"), QKeySequence(QKeySequence::Quit), qApp, &QApplication::quit);

    // This desktop has no settings panes: a request made where no permission list
    // is on screen says which permission it was about and what it is for, or why it
    // cannot be switched on.
    SettingsPanes::setFallbackPresenter([this](const QString& url) {
        if (const auto kind = Permissions::kindForPane(url))
            QMessageBox::information(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                                     Permissions::title(*kind), Permissions::missingNote(*kind));
    });
    // Accessibility and Input Monitoring are the input devices' rights here: asking
    // for them offers the administrator step that grants them, over this window.
    Permissions::setInputRemedy([this](Permissions::Kind kind) {
        QWidget* host = centralWidget() ? centralWidget() : this;
        InputAccessPanel::present(Permissions::shared(), kind, host);
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
