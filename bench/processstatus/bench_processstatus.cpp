// The processes page's listing (`ps -axo pid=,user=,%cpu=,rss=,comm=`) answered by
// the emulation from this machine's real /proc, as a process of its own, for the
// whole-process comparison with procps' ps in run.sh:
//   bench_processstatus [LISTINGS [INTERVAL_MS]]
// lists LISTINGS times (1 unless given), INTERVAL_MS apart (0 unless given), as
// the page does every few seconds, and prints the last listing.
#include "ProcessStatus.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int listings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const int interval = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const QStringList args{QStringLiteral("-axo"), QStringLiteral("pid=,user=,%cpu=,rss=,comm=")};
    QByteArray out;
    for (int i = 0; i < listings; ++i) {
        if (i > 0 && interval > 0)
            QThread::msleep(ulong(interval));
        out = ProcessStatus::run(args).out;
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
