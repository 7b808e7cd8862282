#pragma once

#include <QThreadPool>

#include <functional>

// The threads that run phone tools (adb, the archive tool, the iPhone information
// tool). They spend their time waiting on a child process, not computing, so they
// are kept apart from the process-wide worker budget and have no thread limit: a
// long photo import never delays the two-second device poll, and every command
// starts at once, as the pages expect (commands are neither queued nor serialised).
namespace PhoneTools {

QThreadPool& pool();

// Runs the job on a phone-tool thread.
void start(std::function<void()> job);

} // namespace PhoneTools
