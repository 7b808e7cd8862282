#pragma once

#include "ProcessTable.h"

// Sending a signal to a process the user chose from a listing, with the program's
// own rights. A listing can be seconds old, and by then its process may have ended
// and its id gone to another one; the signal reaches only the process that still
// has the listed start time.
namespace ProcessSignal {

enum class Outcome {
    sent,
    gone,     // no process holds the id any more
    replaced, // another process holds the id now; nothing was sent
    refused,  // the process is not ours to signal
};

// Sends `signal` to the process of `listed` when it is still that process. The
// process is pinned (a pidfd) before its start time is compared, so it cannot be
// replaced between the check and the signal.
Outcome send(const ProcessIdentity& listed, int signal);

} // namespace ProcessSignal
