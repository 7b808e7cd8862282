#pragma once

// Processor time for the benchmarks that compare work done in this process with
// a run of another tool: ours from the process's own accounting, the tool's from
// the kernel's accounting of that one child.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace CpuTime {

inline double seconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

inline double self()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return seconds(r);
}

// Runs the program with its output sent to the null device; -1 when it cannot start.
inline double child(const char* path, const char* const* argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage r{};
    wait4(pid, &status, 0, &r);
    return seconds(r);
}

} // namespace CpuTime
