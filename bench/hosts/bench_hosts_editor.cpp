// The hosts editor of the network tools page with a block-list hosts file of SIZE
// megabytes (6 unless given): the page is opened (off screen) and, once the whole
// text is in the editor and it can be edited, KEYS keystrokes (200 unless given)
// are typed into it, one every 20 ms, as a person types fast. Prints "<ms until the
// page was shown> <longest main-thread gap ms while opening> <longest main-thread
// busy ms while opening> <ms until the text could be edited> <longest gap ms while
// typing> <longest busy ms while typing> <slowest keystroke ms>".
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
#include <memory>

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
    NetworkToolsView view(tools, speed);
    view.resize(1000, 800);
    auto* editor = view.findChild<QPlainTextEdit*>(QStringLiteral("hostsEditor"));
    if (!editor)
        return 1;
    const qsizetype characters = [&] {
        QFile hosts(root.path() + "/etc/hosts");
        return hosts.open(QIODevice::ReadOnly) ? QString::fromUtf8(hosts.readAll()).size() : 0;
    }();

    // Opening: the page is shown from the running event loop, as a click on the
    // sidebar shows it, while the gap meter watches the loop.
    auto opening = std::make_unique<MainThreadGap>();
    QElapsedTimer clock;
    double shownMs = 0, editableMs = 0, openGap = 0, openBusy = 0;
    QTimer poll;
    poll.setInterval(1);
    MainThreadGap typing;
    double slowest = 0;
    int typed = 0;
    QTimer typist;
    typist.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (editor->isReadOnly() || editor->document()->characterCount() - 1 < characters)
            return;
        poll.stop();
        editableMs = double(clock.nsecsElapsed()) / 1e6;
        openGap = opening->longestMs();
        openBusy = opening->longestBusyMs();
        opening.reset();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        typing.start();
        typist.start();
    });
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
                std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", shownMs, openGap, openBusy, editableMs,
                            typing.longestMs(), typing.longestBusyMs(), slowest);
                app.quit();
            });
        }
    });
    QTimer::singleShot(50, &app, [&] {
        clock.start();
        view.show();
        shownMs = double(clock.nsecsElapsed()) / 1e6;
        poll.start();
    });
    opening->start();
    return app.exec();
}
