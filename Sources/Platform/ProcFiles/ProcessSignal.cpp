/*
 * Signals a process only if it is still the one that was listed, since a pid can be reused. Start
 * times are compared to tell the two apart, and a process descriptor, where the kernel has them,
 * ties the check to the signal.
 */
#include "ProcessSignal.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessSignal {

namespace {

Outcome fromErrno(int err)
{
    return err == ESRCH ? Outcome::gone : Outcome::refused;
}

// Here Outcome::sent means only that the start times match; nothing has been signalled yet.
Outcome compare(const ProcessIdentity& listed)
{
    const std::optional<ProcessIdentity> now = ProcessTable::identity(listed.pid);
    if (!now)
        return Outcome::gone;
    return now->start == listed.start ? Outcome::sent : Outcome::replaced;
}

} // namespace

Outcome send(const ProcessIdentity& listed, int signal)
{
    // To kill(), zero and negative pids mean process groups or many processes.
    if (listed.pid <= 0)
        return Outcome::gone;
    const int pidfd = int(::syscall(SYS_pidfd_open, listed.pid, 0));
    if (pidfd < 0) {
        if (errno != ENOSYS)
            return fromErrno(errno);
        // A kernel without process descriptors: the check and the signal are as
        // close together as they can be.
        const Outcome same = compare(listed);
        if (same != Outcome::sent)
            return same;
        return ::kill(listed.pid, signal) == 0 ? Outcome::sent : fromErrno(errno);
    }
    // The descriptor is opened before this check, so if the pid is reused afterwards, the signal
    // cannot reach the newcomer.
    Outcome outcome = compare(listed);
    if (outcome == Outcome::sent && ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) != 0)
        outcome = fromErrno(errno);
    ::close(pidfd);
    return outcome;
}

} // namespace ProcessSignal
