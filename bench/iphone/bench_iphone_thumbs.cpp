// The photo grid's thumbnails: every file of a folder decoded at 240 pixels on the
// thread pool, as the manager does for tiles coming into view. Prints the
// milliseconds taken.
//   bench_iphone_thumbs make FOLDER COUNT   writes COUNT 4000 × 3000 JPEGs
//   bench_iphone_thumbs decode FOLDER THREADS
#include "CameraThumbnails.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString folder = args[2];
    if (args[1] == QLatin1String("make")) {
        QDir().mkpath(folder);
        const int count = args[3].toInt();
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i) {
            // Gradients and noise, so the encoder has a photo's work to do.
            QPainter p(&image);
            QLinearGradient g(0, 0, 4000, 3000);
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
            g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 120, 90));
            p.fillRect(image.rect(), g);
            p.end();
            for (int k = 0; k < 20000; ++k)
                image.setPixel((k * 7919 + i) % 4000, (k * 104729 + i) % 3000, qRgb(k % 256, (k * 3) % 256, i % 256));
            image.save(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 4, 10, QChar(u'0')), "JPEG", 90);
        }
        return 0;
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    QThreadPool::globalInstance()->setMaxThreadCount(args[3].toInt());
    std::atomic<int> made{0};
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : files) {
        QThreadPool::globalInstance()->start([&made, path = folder + u'/' + name] {
            if (!CameraThumbnails::decodeFile(path, 240).isNull())
                ++made;
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    return made == files.size() ? 0 : 1;
}
