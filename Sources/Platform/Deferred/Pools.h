#pragma once

class QThreadPool;

// The thread pools of the process: Qt's global pool and the pools made here, which
// live as long as the process. The end of the program, and of every test, waits for
// all of them, so no thread of ours is still running, or ending, while the process
// exits: such a thread races the C library's exit work, the thread-local state of
// the libraries it used and the sanitizers' last checks.
namespace Pools {

// Gives the global pool the name of the pools made here, which its threads carry,
// so that drain() can tell when they have gone. First thing in main, before any
// work starts; drain() names it too, for the threads that come after.
void nameGlobalPool();

// A new pool for the life of the process, running at most `maxThreads` jobs at once.
QThreadPool& make(int maxThreads);

// The pool the application's own tasks run on: a scan, a tool run, a load, a write.
// Qt's global pool is left to Qt: its raster engine shares out the filling of a large
// area, and image conversions, over that pool while the main thread waits for them,
// so a task holding one of its threads would stall a paint.
QThreadPool& tasks();

// The kernel's count of the process's threads, those still ending included; -1 when
// it cannot be read.
int threadCount();

// Whether every pool is idle: no job running or waiting.
bool idle();

// Waits until the global pool and every pool made here have finished their work,
// including work that this work started on another pool, and until their threads
// have ended. False when `timeoutMs` (-1: no limit) ran out first. Main thread; nothing
// the pools still run may wait for the main thread.
bool drain(int timeoutMs = -1);

} // namespace Pools
