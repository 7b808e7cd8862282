// Prints FS::size of a folder in bytes: one sizing per process, so that the
// process as a whole can be set beside another tool's (bench/size/run.sh).
#include "FS.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(FS::size(QString::fromLocal8Bit(argv[1]))));
    return 0;
}
