// Helpers of the launcher benchmark (bench/launcher/run.sh).
//   bench_launcher generate DIR [COUNT]   COUNT desktop entries (default 300) under DIR/xdg/applications,
//                                         their icons as PNG files under DIR/icons
//   bench_launcher watch full|any         on the X server of DISPLAY: prints "ready", then, when a
//                                         window is mapped (one covering the whole screen, or any),
//                                         the steady clock's time of it in seconds, and exits
//   bench_launcher deferred               the launcher's start-up in this process (HOME and the XDG
//                                         folders set by the caller): the longest time the main
//                                         thread stays away from its event loop from the deferred
//                                         reload until its last icon, and when they came
#include "Launchpad.h"
#include "LaunchpadPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const char* const latinWords[] = {"Photo",    "Studio",  "Code",  "Notes",  "Mail",   "Music", "Video",
                                  "Maps",     "Chat",    "Cloud", "Paint",  "Book",   "Clock", "Disk",
                                  "Terminal", "Weather", "Money", "Player", "Writer", "Sketch"};
const char* const chineseWords[] = {"微信",   "网易云音乐", "腾讯会议", "钉钉",     "飞书",     "百度网盘",
                                    "爱奇艺", "优酷",       "高德地图", "有道词典", "印象笔记", "搜狗输入法",
                                    "迅雷",   "哔哩哔哩",   "知乎",     "淘宝",     "支付宝",   "计算器"};
const char* const categories[] = {"Office;",           "Development;IDE;",  "Graphics;Photography;",
                                  "AudioVideo;Audio;", "AudioVideo;Video;", "Network;Chat;",
                                  "Game;ActionGame;",  "Education;",        "Utility;",
                                  "System;",           "Office;Finance;",   "Network;WebBrowser;",
                                  "Science;",          "Settings;",         "X-Unregistered;"};

template <typename T, std::size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// An application icon: a rounded tile in a colour of its own with a disc on it.
QImage drawIcon(int side, int n)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, side);
    fill.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 240));
    fill.setColorAt(1, QColor::fromHsv((n * 37 + 20) % 360, 200, 150));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    const double inset = side * 0.1;
    p.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side * 0.2, side * 0.2);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), side * 0.22, side * 0.22);
    return image;
}

// Every third name is Chinese, as the entry's Name and its Name[zh_CN]; the
// others are Latin with a Chinese translation every second time.
QByteArray names(int n)
{
    const QByteArray number = QByteArray::number(n);
    if (n % 3 == 2) {
        const QByteArray chinese = QByteArray(chineseWords[(n / 3) % count(chineseWords)]) + number;
        return "Name=" + chinese + "\nName[zh_CN]=" + chinese + "\n";
    }
    const QByteArray latin =
        QByteArray(latinWords[n % count(latinWords)]) + ' ' + latinWords[(n / 7) % count(latinWords)] + ' ' + number;
    QByteArray lines = "Name=" + latin + "\n";
    if (n % 2)
        lines += "Name[zh_CN]=" + QByteArray(chineseWords[n % count(chineseWords)]) + number + "\n";
    return lines;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int generate(const QString& dir, int apps)
{
    for (int n = 0; n < apps; ++n) {
        const QString icon = dir + QStringLiteral("/icons/app%1.png").arg(n);
        QDir().mkpath(dir + QStringLiteral("/icons"));
        if (!drawIcon(128, n).save(icon))
            return 1;
        const QByteArray entry = "[Desktop Entry]\nType=Application\n" + names(n) + "Comment=Generated application "
            + QByteArray::number(n) + "\nExec=/bin/true %U\nIcon=" + icon.toUtf8()
            + "\nTerminal=false\nCategories=" + categories[n % count(categories)] + "\n";
        if (!write(dir + QStringLiteral("/xdg/applications/app%1.desktop").arg(n), entry))
            return 1;
    }
    return 0;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Waits for a window to be mapped on the root and prints the steady clock's time
// of its notice: with "full", only a window as large as the screen counts.
int watch(bool fullScreen)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "needs an X server (DISPLAY)\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    std::printf("ready\n");
    std::fflush(stdout);
    const double until = now() + 60;
    while (now() < until) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display))
            poll(&fd, 1, 100);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            const double at = now();
            XWindowAttributes attributes{};
            if (fullScreen
                && (!XGetWindowAttributes(display, event.xmap.window, &attributes) || attributes.width < width
                    || attributes.height < height))
                continue;
            std::printf("%.6f\n", at);
            std::fflush(stdout);
            XCloseDisplay(display);
            return 0;
        }
    }
    XCloseDisplay(display);
    return 1;
}

// The main thread's own processor time so far, in nanoseconds.
qint64 threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The longest step of the main thread in a stretch of time: the longest time
// between two returns to the event loop, and the most processor time the main
// thread itself spent in one such step. On a loaded machine a step is also long
// when the thread merely waits for a processor; its own time says what it did.
struct Steps {
    qint64 wall = 0, cpu = 0;
    void note(qint64 w, qint64 c)
    {
        wall = std::max(wall, w);
        cpu = std::max(cpu, c);
    }
};

// The launcher's start in this process, as the application runs it without
// "--launchpad": the list is loaded 4 s later. A timer of 1 ms notes every return
// to the event loop, from 2 s on: the steps before the deferred load show what
// the machine's load alone does to the thread, those from just before its start
// until its last icon is in what the load adds.
int deferred()
{
    Launchpad& lp = Launchpad::shared();
    LaunchpadPanel::shared(); // as at the application's start: no window yet
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 ms = 1'000'000;
    qint64 listIn = -1, lastIcon = -1;
    int iconsIn = 0;
    QObject::connect(&lp, &Launchpad::reloaded, [&] { listIn = clock.nsecsElapsed(); });
    QObject::connect(&lp, &Launchpad::iconsChanged, [&](const QStringList& paths) {
        iconsIn += int(paths.size());
        lastIcon = clock.nsecsElapsed();
    });
    lp.start(QCoreApplication::arguments().mid(0, 1));
    // The start-up's own timer fires at 4 s; a coarse timer may fire up to 5 %
    // early, so the stretch of the load begins before that.
    const qint64 reloadStart = 3750 * ms;

    Steps before, during;
    qint64 lastWall = -1, lastCpu = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 wall = clock.nsecsElapsed(), cpu = threadCpu();
        if (lastWall >= 2000 * ms)
            (lastWall >= reloadStart ? during : before).note(wall - lastWall, cpu - lastCpu);
        lastWall = wall;
        lastCpu = cpu;
    });
    probe.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool done = listIn >= 0 && iconsIn >= lp.apps().size();
        if ((done && clock.elapsed() > 4500) || clock.elapsed() > 30000)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    std::printf("%lld applications: list %.0f ms and last icon %.0f ms after the start; longest main-thread step "
                "%.1f ms (its own processor time %.1f ms), before the load %.1f ms (%.1f ms)\n",
                qint64(lp.apps().size()), double(listIn) / ms, double(lastIcon) / ms, double(during.wall) / ms,
                double(during.cpu) / ms, double(before.wall) / ms, double(before.cpu) / ms);
    return iconsIn >= lp.apps().size() && listIn >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s generate DIR [COUNT] | watch full|any | deferred\n", argv[0]);
        return 2;
    }
    const QByteArray command = argv[1];
    if (command == "watch")
        return watch(argc > 2 && QByteArray(argv[2]) == "full");
    QApplication app(argc, argv);
    if (command == "generate" && argc > 2)
        return generate(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 300);
    if (command == "deferred")
        return deferred();
    return 2;
}
