#pragma once

#include "Process.h"

#include <QStringList>

// The system's process status tool, "/bin/ps", answered from /proc (through the
// system root, so tests list a fixture tree). It takes the macOS tool's arguments
// and prints its format, so every caller parses one kind of output:
//
//   -a        processes of every user, not only this user's
//   -x        processes without a controlling terminal too
//   -A        both of the above
//   -c        the comm column holds the bare command name
//   -o LIST   the columns, comma-separated keywords, each optionally "=HEADER";
//             the header line is left out when every header is empty
//
// Flags may be grouped ("-axo", "-axco"); the column list follows "o" in the same
// argument or comes as the next one. Keywords:
//
//   pid       process id
//   uid       effective user id (the owner the kernel gives /proc/PID)
//   user      that user's login name, the id when the name could not be printed
//   %cpu      share of one core in percent (pcpu is the same); see below
//   rss       resident size in KiB
//   comm      the executable's full path (the kernel's link to it, else an absolute
//             argv[0], else the kernel's command name); with -c the bare name: the
//             base name of argv[0], else the kernel's command name
//
// Kernel threads (marked so by the kernel, or children of kthreadd) are left out:
// they run no program, and the tool lists only programs. Rows come in process-id
// order. Control characters in names are printed as "?", so a process cannot forge
// a line of the listing by its name.
//
// %cpu is measured over a window, not over the process's whole life as Linux's own
// ps does, so a long-lived process that starts spinning shows it at once: each
// caller gets the share since its own previous listing, and on its first listing
// (or for a process that started since) the share since the process started. A
// caller is known by its argument vector; the callers of this program each list
// with their own columns, so a page that lists every few seconds never shortens the
// window of another that lists once a minute. Time is the system's uptime
// (/proc/uptime), so the window is the same on the real system and in a fixture.
//
// Any other flag or keyword is refused as the tool refuses it: a message on
// standard error, exit status 1 and no output.
namespace ProcessStatus {

Process::Result run(const QStringList& args);

// What does not change for the life of a process (its owner, its executable's
// path and command name) is read once per process id and start time, and kept
// while the process lives.
//
// Forgets every caller's previous listing and every kept process (tests).
void resetBaselines();

} // namespace ProcessStatus
