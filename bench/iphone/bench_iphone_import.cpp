// An iPhone import into a folder that already holds many photos: how long the main
// thread stays away from its event loop while the import runs, and, for comparison, how long reading the
// folder's index takes when done in one go, as the import once did on the main
// thread.
//   bench_iphone_import WORK FILES PHOTOS
#include "EmulatedCameraStore.h"
#include "IPhoneManager.h"
#include "ImportIndex.h"
#include "MainThreadGap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Runs the event loop until `done` holds or a minute has passed.
bool await(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_iphone_import WORK FILES PHOTOS\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    const int files = std::atoi(argv[2]);
    const int photos = std::atoi(argv[3]);
    qputenv("HOME", QFile::encodeName(work + "/home"));
    qputenv("QUELDA_SYSTEM_ROOT", QFile::encodeName(work + "/root"));
    QCoreApplication app(argc, argv);

    const QString store = work + "/root/var/db/ImageCapture/Devices";
    const QString device = store + "/bench";
    QDir().mkpath(device);
    write(device + "/state.json", R"({"name": "Bench iPhone", "kind": "iPhone"})");
    for (int i = 0; i < photos; ++i)
        write(device + QStringLiteral("/NEW_%1.JPG").arg(i, 5, 10, QChar(u'0')), QByteArray(20000, char('a' + i % 26)));

    IPhoneManager::Services services;
    services.backends.push_back(std::make_unique<EmulatedCameraStore>(store));
    IPhoneManager manager(std::move(services));
    manager.start();
    if (!await([&] { return manager.photos().size() == photos; })) {
        std::fprintf(stderr, "the device's photos did not arrive\n");
        return 1;
    }
    const QString folder = manager.importDir();
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i)
        write(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QChar(u'0')), "x");

    QElapsedTimer readClock;
    readClock.start();
    const ImportIndex index = ImportIndex::read(folder);
    const qint64 readMs = readClock.elapsed();

    MainThreadGap gap;
    // The import ends with its message, then the folder is read again for the grid.
    bool reported = false, indexed = false;
    QObject::connect(&manager, &IPhoneManager::messageChanged, [&] { reported = true; });
    QObject::connect(&manager, &IPhoneManager::importedChanged, [&] { indexed = reported; });
    gap.start();
    QTimer::singleShot(20, [&] { manager.importPhotos(manager.photos()); });
    const bool finished = await([&] { return indexed; });
    const int arrived = int(QDir(folder).entryList(QDir::Files).size()) - files;
    std::printf("%d files in the folder, %d photos imported: longest main-thread gap %.1f ms (%.1f ms of it "
                "the main thread's own work); the folder's index read in one go %lld ms\n",
                files, arrived, gap.longestMs(), gap.longestBusyMs(), static_cast<long long>(readMs));
    return finished && arrived == photos && !index.isEmpty() ? 0 : 1;
}
