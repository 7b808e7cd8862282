// The phone-tool runner (AndroidManager::run) on its two hot paths: many tiny
// children, and one child writing much to both streams.
//   bench_phone_run runs N              N runs of /bin/true; prints milliseconds
//   bench_phone_run large OUT ERR       one run of this program as `child`; prints milliseconds
//   bench_phone_run child OUT ERR       writes OUT bytes to standard output, ERR to standard error
#include "AndroidManager.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void pour(int fd, long long count)
{
    static char block[1 << 16];
    std::memset(block, 'x', sizeof block);
    while (count > 0) {
        const ssize_t put =
            ::write(fd, block, size_t(count < (long long)sizeof block ? count : (long long)sizeof block));
        if (put <= 0)
            std::exit(1);
        count -= put;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "child")) {
        // Interleaved, so neither stream can be read to its end first.
        const long long out = std::atoll(argv[2]), err = std::atoll(argv[3]);
        const long long rounds = 64;
        for (long long i = 0; i < rounds; ++i) {
            pour(1, out / rounds);
            pour(2, err / rounds);
        }
        return 0;
    }
    QElapsedTimer clock;
    if (argc == 3 && !std::strcmp(argv[1], "runs")) {
        const int n = std::atoi(argv[2]);
        clock.start();
        for (int i = 0; i < n; ++i) {
            if (AndroidManager::run(QStringLiteral("/bin/true"), {QString::number(i)}).status != 0)
                return 1;
        }
        std::printf("%lld\n", clock.elapsed());
        return 0;
    }
    if (argc == 4 && !std::strcmp(argv[1], "large")) {
        clock.start();
        const auto r =
            AndroidManager::run(QString::fromLocal8Bit(argv[0][0] == '/' ? argv[0] : realpath(argv[0], nullptr)),
                                {QStringLiteral("child"), QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3])});
        const long long ms = clock.elapsed();
        if (r.status != 0 || r.data.size() != std::atoll(argv[2]) || r.errData.size() != std::atoll(argv[3]))
            return 1;
        std::printf("%lld\n", ms);
        return 0;
    }
    std::fprintf(stderr, "usage: bench_phone_run runs N | large OUT ERR | child OUT ERR\n");
    return 2;
}
