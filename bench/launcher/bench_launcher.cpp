// The launcher's second opening against rofi's application menu, on a real X server.
//   bench_launcher generate DIR [COUNT]   bundles under DIR/root, desktop entries under DIR/xdg
//   bench_launcher run DIR [RUNS]         HOME=DIR/home and QUELDA_SYSTEM_ROOT=DIR/root set by the caller
//   bench_launcher reload DIR [ROUNDS]    reloads alone (after a first one), for a profiler; same variables
// A run times, in this order: a lone reload of the list; the second opening, from
// show() (which reloads) to the end of the first frame that drew the grid, flushed
// to the X server; and `rofi -show drun` over the same names, from its start until
// its window is mapped. Every figure is in milliseconds.
#include "IcnsFile.h"
#include "Launchpad.h"
#include "LaunchpadPanel.h"
#include "LaunchpadView.h"
#include "Plist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <optional>

namespace {

const char* const latinWords[] = {"Photo",    "Studio",  "Code",  "Notes",  "Mail",   "Music", "Video",
                                  "Maps",     "Chat",    "Cloud", "Paint",  "Book",   "Clock", "Disk",
                                  "Terminal", "Weather", "Money", "Player", "Writer", "Sketch"};
const char* const chineseWords[] = {"微信",   "网易云音乐", "腾讯会议", "钉钉",     "飞书",     "百度网盘",
                                    "爱奇艺", "优酷",       "高德地图", "有道词典", "印象笔记", "搜狗输入法",
                                    "迅雷",   "哔哩哔哩",   "知乎",     "淘宝",     "支付宝",   "计算器"};
const char* const categories[] = {
    "productivity", "business",     "developer-tools", "utilities",         "graphics-design", "photography",
    "video",        "music",        "entertainment",   "social-networking", "education",       "finance",
    "games",        "action-games", "medical",         "weather",           "some-new-slug"};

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

QString appName(int n)
{
    if (n % 3 == 2)
        return QString::fromUtf8(chineseWords[(n / 3) % count(chineseWords)]) + QString::number(n);
    return QStringLiteral("%1 %2 %3")
        .arg(latinWords[n % count(latinWords)], latinWords[(n / 7) % count(latinWords)])
        .arg(n);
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
        const QString name = appName(n);
        // Every twentieth application sits in a vendor folder, as suites install.
        const QString folder = n % 20 == 19 ? QStringLiteral("/root/Applications/Vendor %1/").arg(n / 20)
                                            : QStringLiteral("/root/Applications/");
        const QString bundle = dir + folder + name + QStringLiteral(".app");
        QVariantList documents;
        for (int d = 0; d < 4; ++d)
            documents.append(
                QVariantMap{{QStringLiteral("CFBundleTypeName"), QStringLiteral("Document %1").arg(d)},
                            {QStringLiteral("CFBundleTypeRole"), QStringLiteral("Editor")},
                            {QStringLiteral("LSItemContentTypes"),
                             QVariantList{QStringLiteral("com.bench.doc%1").arg(d), QStringLiteral("public.data")}}});
        const QVariantMap info{
            {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.bench.app%1").arg(n)},
            {QStringLiteral("CFBundleExecutable"), QStringLiteral("main")},
            {QStringLiteral("CFBundleName"), name},
            {QStringLiteral("CFBundleIconFile"), n % 2 ? QStringLiteral("AppIcon") : QStringLiteral("AppIcon.icns")},
            {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.%1").arg(n)},
            {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("13.0")},
            {QStringLiteral("LSApplicationCategoryType"),
             QStringLiteral("public.app-category.") + categories[n % count(categories)]},
            {QStringLiteral("NSHumanReadableCopyright"), QStringLiteral("Copyright © 2024 Bench %1").arg(n)},
            {QStringLiteral("CFBundleDocumentTypes"), documents},
        };
        if (!Plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info,
                              n % 2 ? Plist::Format::Xml : Plist::Format::Binary)
            || !write(bundle + QStringLiteral("/Contents/MacOS/main"), "#!/bin/sh\n")
            || !write(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"),
                      icnsFile({{"icp4", drawIcon(16, n)},
                                {"icp5", drawIcon(32, n)},
                                {"ic07", drawIcon(128, n)},
                                {"ic08", drawIcon(256, n)},
                                {"ic09", drawIcon(512, n)}}))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(bundle));
            return 1;
        }

        // The same application for rofi: a desktop entry with its icon.
        const QString icon = dir + QStringLiteral("/icons/app%1.png").arg(n);
        QDir().mkpath(dir + QStringLiteral("/icons"));
        drawIcon(128, n).save(icon);
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
            + "\nExec=/bin/true\nIcon=" + icon.toUtf8() + "\nCategories=Utility;\n";
        if (!write(dir + QStringLiteral("/xdg/applications/app%1.desktop").arg(n), entry))
            return 1;
    }
    QDir().mkpath(dir + QStringLiteral("/root/System/Applications"));
    QDir().mkpath(dir + QStringLiteral("/home/Applications"));
    QDir().mkpath(dir + QStringLiteral("/xdg-none"));
    QDir().mkpath(dir + QStringLiteral("/rofi-home"));
    return 0;
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

// Notes the end of the grid's first paint; the frame is flushed to the X server by
// the time the event loop comes back to the posted call.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* grid, Display* display)
        : m_display(display)
    {
        grid->installEventFilter(this);
    }

    // When show() returned, in the last opening; nanoseconds.
    qint64 shown = 0;

    // Shows the launcher and waits for its first frame; nanoseconds.
    qint64 open(LaunchpadPanel& panel)
    {
        m_armed = true;
        QEventLoop loop;
        m_loop = &loop;
        m_timer.start();
        panel.show();
        shown = m_timer.nsecsElapsed();
        loop.exec();
        m_loop = nullptr;
        return m_elapsed;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_armed) {
            m_armed = false;
            QTimer::singleShot(0, this, [this] {
                XSync(m_display, False);
                m_elapsed = m_timer.nsecsElapsed();
                if (m_loop)
                    m_loop->quit();
            });
        }
        return false;
    }

private:
    Display* m_display;
    bool m_armed = false;
    QEventLoop* m_loop = nullptr;
    QElapsedTimer m_timer;
    qint64 m_elapsed = 0;
};

void settle(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts rofi and waits for a window to be mapped on the root; nanoseconds, or
// nothing when none came within ten seconds.
std::optional<qint64> rofiOpening(const QString& dir)
{
    Display* watch = XOpenDisplay(nullptr);
    if (!watch)
        return std::nullopt;
    XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
    XSync(watch, False);

    QProcess rofi;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/rofi-home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/rofi-home/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/rofi-home/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/xdg"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir + QStringLiteral("/xdg-none"));
    rofi.setProcessEnvironment(env);
    rofi.setStandardInputFile(QProcess::nullDevice());
    rofi.setStandardOutputFile(QProcess::nullDevice());
    rofi.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    rofi.start(QStringLiteral("rofi"),
               {QStringLiteral("-show"), QStringLiteral("drun"), QStringLiteral("-show-icons")});
    std::optional<qint64> mapped;
    while (!mapped && timer.elapsed() < 10000) {
        pollfd fd{ConnectionNumber(watch), POLLIN, 0};
        if (!XPending(watch))
            poll(&fd, 1, 100);
        while (XPending(watch)) {
            XEvent event;
            XNextEvent(watch, &event);
            if (event.type == MapNotify && !mapped)
                mapped = timer.nsecsElapsed();
        }
    }
    rofi.terminate();
    if (!rofi.waitForFinished(3000)) {
        rofi.kill();
        rofi.waitForFinished(3000);
    }
    XCloseDisplay(watch);
    return mapped;
}

int run(const QString& dir, int runs)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) {
        std::fprintf(stderr, "needs an X server (DISPLAY)\n");
        return 1;
    }
    Launchpad& lp = Launchpad::shared();
    LaunchpadPanel& panel = LaunchpadPanel::shared();
    QElapsedTimer first;
    first.start();
    panel.show();
    FrameWatch watch(panel.view()->grid(), x11->display());
    // The first opening decodes every icon; it is not what is measured.
    settle(400);
    std::printf("applications: %lld, first opening (icons decoded) about %.0f ms\n", qint64(lp.apps().size()),
                ms(first.nsecsElapsed()) - 400);
    panel.close();
    settle(300);

    std::printf("%-4s %10s %16s %10s %10s %8s\n", "run", "reload", "show() returned", "opening", "rofi", "ours/rofi");
    bool faster = true;
    for (int i = 1; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        lp.reload();
        const qint64 reload = timer.nsecsElapsed();
        const qint64 opening = watch.open(panel);
        settle(300);
        panel.close();
        settle(300);
        const auto rofi = rofiOpening(dir);
        if (!rofi) {
            std::fprintf(stderr, "rofi showed no window\n");
            return 1;
        }
        faster = faster && opening < *rofi;
        std::printf("%-4d %10.1f %16.1f %10.1f %10.1f %8.2f\n", i, ms(reload), ms(watch.shown), ms(opening), ms(*rofi),
                    double(opening) / *rofi);
        std::fflush(stdout);
    }
    std::printf("second opening faster than rofi on every run: %s\n", faster ? "yes" : "no");
    return 0;
}

int reloads(int rounds)
{
    Launchpad& lp = Launchpad::shared();
    lp.reload();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        lp.reload();
    std::printf("%lld applications, %.2f ms a reload\n", qint64(lp.apps().size()), ms(timer.nsecsElapsed()) / rounds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s generate DIR [COUNT] | run DIR [RUNS]\n", argv[0]);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const int number = argc > 3 ? std::atoi(argv[3]) : 0;
    QApplication app(argc, argv);
    if (command == QLatin1String("generate"))
        return generate(dir, number > 0 ? number : 300);
    if (command == QLatin1String("rofi")) {
        for (int i = 0; i < (number > 0 ? number : 5); ++i)
            std::printf("rofi %.1f ms\n", ms(rofiOpening(dir).value_or(-1)));
        return 0;
    }
    if (command == QLatin1String("reload"))
        return reloads(number > 0 ? number : 100);
    if (command == QLatin1String("run"))
        return run(dir, number > 0 ? number : 5);
    return 2;
}
