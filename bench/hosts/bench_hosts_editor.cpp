// The hosts editor of the network tools page with a block-list hosts file of SIZE
// megabytes (6 unless given): the page is shown (off screen), then KEYS keystrokes
// (200 unless given) are typed into the editor, one every 20 ms, as a person types
// fast. Prints "<ms to show the page> <longest main-thread gap ms while typing>
// <longest main-thread busy ms while typing> <slowest keystroke ms>".
//   bench_hosts_editor [SIZE_MB] [KEYS]
#include "MainThreadGap.h"
#include "NetworkTools.h"
#include "NetworkToolsView.h"
#include "SpeedTest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
    const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/etc");
    {
        QFile hosts(root.path() + "/etc/hosts");
        if (!hosts.open(QIODevice::WriteOnly))
            return 1;
        hosts.write("127.0.0.1 localhost\n::1 localhost\n");
        for (qint64 written = 0, n = 0; written < qint64(megabytes) << 20; ++n)
            written += hosts.write(QByteArray("0.0.0.0 ads") + QByteArray::number(n) + ".tracker.example.com\n");
    }
    qputenv("QUELDA_SYSTEM_ROOT", root.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NetworkTools tools;
    SpeedTest speed;
    QElapsedTimer clock;
    clock.start();
    NetworkToolsView view(tools, speed);
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    const double showMs = double(clock.nsecsElapsed()) / 1e6;
    auto* editor = view.findChild<QPlainTextEdit*>(QStringLiteral("hostsEditor"));
    if (!editor)
        return 1;
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    MainThreadGap gap;
    double slowest = 0;
    int typed = 0;
    QTimer typist;
    typist.setInterval(20);
    QObject::connect(&typist, &QTimer::timeout, &app, [&] {
        const QString letter(QChar(u'a' + typed % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier, letter);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + typed % 26, Qt::NoModifier, letter);
        QElapsedTimer key;
        key.start();
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        slowest = std::max(slowest, double(key.nsecsElapsed()) / 1e6);
        if (++typed == keys) {
            typist.stop();
            // The pause after typing, when the text is handed over, is part of it.
            QTimer::singleShot(500, &app, [&] {
                std::printf("%.1f %.1f %.1f %.1f\n", showMs, gap.longestMs(), gap.longestBusyMs(), slowest);
                app.quit();
            });
        }
    });
    gap.start();
    typist.start();
    return app.exec();
}
