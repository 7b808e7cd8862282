// CPU time of one `ps -axo pid=,user=,%cpu=,rss=,comm=` listing answered by the
// emulation from this machine's real /proc, against the CPU time of one run of
// procps' ps with the same arguments (whose %cpu and comm mean other things, but
// which reads the same files for the same rows).
#include "CpuTime.h"
#include "ProcessStatus.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const QStringList args{QStringLiteral("-axo"), QStringLiteral("pid=,user=,%cpu=,rss=,comm=")};
    qsizetype rows = 0;
    const double start = CpuTime::self();
    for (int i = 0; i < rounds; ++i)
        rows = ProcessStatus::run(args).out.count('\n');
    const double ours = (CpuTime::self() - start) / rounds;
    double theirs = 0;
    const char* procps[] = {"ps", "-axo", "pid=,user=,%cpu=,rss=,comm=", nullptr};
    for (int i = 0; i < rounds; ++i)
        theirs += CpuTime::child("/bin/ps", procps);
    theirs /= rounds;
    std::printf("processes: %lld\nemulation: %.3f ms CPU per listing\nprocps ps: %.3f ms CPU per run\nratio: %.2f\n",
                static_cast<long long>(rows), ours * 1000, theirs * 1000, theirs > 0 ? ours / theirs : 0.0);
    return 0;
}
