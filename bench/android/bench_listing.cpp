// Reading a phone folder's listing: parse and sort the "ls -la" answer of a camera
// folder as the file tab does.
//   bench_listing write N LISTING NAMES   writes a listing of N generated entries and
//                                         the same names, one a line
//   bench_listing parse LISTING           parses and sorts it; prints milliseconds
//   bench_listing answer N LISTING        writes the answer of a folder of N entries
//                                         with short rows, so that the largest the
//                                         bounds allow (999,999 entries and the
//                                         "total" line) stays within 64 MB
#include "AndroidManager.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Names as a phone's camera and download folders hold them: runs of digits of
// every length, and upper and lower case mixed.
QString nameOf(int i)
{
    switch (i % 6) {
    case 0: return QString::asprintf("IMG_2024%04d_%06d.jpg", i % 1231, (i * 7919) % 1000000);
    case 1: return QString::asprintf("img%d.jpg", i);
    case 2: return QString::asprintf("Img%d.JPG", i * 3);
    case 3: return QString::asprintf("VID_%d_%d.mp4", i % 97, i);
    case 4:
        return QString::asprintf("Screenshot_2024-01-%02d-10-20-%02d-%d_com.App%d.jpg", 1 + i % 28, i % 60, i, i % 13);
    default: return QString::asprintf("Folder %d", i);
    }
}

bool write(const char* path, const QByteArray& bytes)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && !std::strcmp(argv[1], "write")) {
        const int n = std::atoi(argv[2]);
        QByteArray listing = "total 123456\n";
        QByteArray names;
        for (int i = 0; i < n; ++i) {
            const QString name = nameOf(i);
            const bool dir = name.startsWith(QLatin1String("Folder"));
            listing += (dir ? "drwxrwx--x 2 u0_a123 media_rw 3452 " : "-rw-rw---- 1 u0_a123 media_rw ")
                + (dir ? QByteArray() : QByteArray::number(1000 + i * 37) + ' ') + "2024-01-05 10:20 " + name.toUtf8()
                + '\n';
            names += name.toUtf8() + '\n';
        }
        return write(argv[3], listing) && write(argv[4], names) ? 0 : 1;
    }
    if (argc == 4 && !std::strcmp(argv[1], "answer")) {
        const int n = std::atoi(argv[2]);
        QByteArray listing = "total 123456\n";
        listing.reserve(qsizetype(n) * 64);
        for (int i = 0; i < n; ++i) {
            // The same mix of names as above, shorter: digit runs of every length,
            // both cases, a folder in six.
            QByteArray name;
            switch (i % 6) {
            case 0: name = "IMG_" + QByteArray::number((i * 7919) % 1000000) + ".jpg"; break;
            case 1: name = "img" + QByteArray::number(i) + ".jpg"; break;
            case 2: name = "Img" + QByteArray::number(i * 3) + ".JPG"; break;
            case 3: name = "VID_" + QByteArray::number(i % 97) + '_' + QByteArray::number(i) + ".mp4"; break;
            case 4: name = "Shot-" + QByteArray::number(i) + ".png"; break;
            default: name = "Dir " + QByteArray::number(i); break;
            }
            const bool dir = i % 6 == 5;
            listing += (dir ? "drwxrwx--x 2 root root 3452 " : "-rw-rw---- 1 root root ")
                + (dir ? QByteArray() : QByteArray::number(1000 + i % 90000) + ' ') + "2024-01-05 10:20 " + name + '\n';
        }
        return write(argv[3], listing) ? 0 : 1;
    }
    if (argc == 3 && !std::strcmp(argv[1], "parse")) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        QElapsedTimer timer;
        timer.start();
        // As the file tab receives it: the tool's bytes, decoded, parsed and sorted.
        const QList<AndroidFile> files = AndroidManager::parseLS(QString::fromUtf8(bytes));
        const qint64 ms = timer.elapsed();
        if (files.isEmpty())
            return 1;
        std::printf("%lld\n", static_cast<long long>(ms));
        return 0;
    }
    std::fprintf(stderr, "usage: bench_listing write N LISTING NAMES | answer N LISTING | parse LISTING\n");
    return 2;
}
