// The photo grid's thumbnails as a whole process, to set beside vipsthumbnail:
// every JPEG of a folder decoded at 240 pixels on the thread pool, as the manager
// does for tiles coming into view, and written as a JPEG file the way vipsthumbnail
// writes its output, so both sides do the same work.
//   bench_iphone_thumbs make FOLDER COUNT          writes COUNT 4000 × 3000 JPEGs
//   bench_iphone_thumbs thumbs FOLDER OUT THREADS  writes OUT/<name>.jpg for each
//   bench_iphone_thumbs sizes FOLDER               prints "name width×height" per file
#include "CameraThumbnails.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <cstdio>

namespace {

void make(const QString& folder, int count)
{
    QDir().mkpath(folder);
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
}

int thumbs(const QString& folder, const QString& out, int threads)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    QDir().mkpath(out);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    std::atomic<int> made{0};
    for (const QString& name : files) {
        QThreadPool::globalInstance()->start([&made, path = folder + u'/' + name, target = out + u'/' + name + ".jpg"] {
            const QByteArray jpeg = CameraThumbnails::encode(CameraThumbnails::decodeFile(path, 240));
            QFile file(target);
            if (!jpeg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size())
                ++made;
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    return made == files.size() ? 0 : 1;
}

void sizes(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QSize size = QImageReader(folder + u'/' + name).size();
        std::printf("%s %dx%d\n", qPrintable(name), size.width(), size.height());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("make")) {
        make(args[2], args[3].toInt());
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("thumbs"))
        return thumbs(args[2], args[3], args[4].toInt());
    if (args.size() == 3 && args[1] == QLatin1String("sizes")) {
        sizes(args[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: bench_iphone_thumbs make FOLDER COUNT | thumbs FOLDER OUT THREADS | sizes FOLDER\n");
    return 2;
}
