/*
 * Names the application, shows one main window that lives on the stack of main(), and returns the
 * event loop's exit code when it ends.
 */
#include "Localization.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QueldaToolkit"));
    QApplication::setOrganizationDomain(QStringLiteral("quelda.com"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(L("Quelda 工具箱"));
    window.setMinimumSize(960, 600);
    window.resize(1200, 760);
    window.show();
    return app.exec();
}
