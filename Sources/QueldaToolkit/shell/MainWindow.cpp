#include "MainWindow.h"

#include "ContentView.h"
#include "Localization.h"

#include <QCloseEvent>

MainWindow::MainWindow(AppState& state, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(L("Quelda 工具箱"));
    setMinimumSize(960, 600);
    m_content = new ContentView(state, this);
    setCentralWidget(m_content);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
