#pragma once

#include <QSemaphore>

#include <functional>

// The helper threads of work that a task splits up: folder sizes, the junk scan's
// measurements, duplicate hashing, thumbnail decodes. The whole process shares one
// budget of helpers, one fewer than the cores this process may run on (taskset
// narrows them; at most seven), because the task that splits its work keeps its
// own thread and does its share there. A helper is granted only when one is free
// at that moment and nobody waits for one, so parallel work nested in parallel
// work (a scan that sizes folders, each sizing in parallel) runs on the threads
// already taken instead of multiplying them.
// Tasks themselves (a scan, a tool run) are started on Pools::tasks().
namespace Workers {

// The number of helpers the budget holds.
int capacity();

// Runs copies of `loop` on up to `helpers` helpers that are free now; the copies
// share out the work themselves (typically by taking the next index from an atomic
// counter). Destroying the team waits for every copy it started.
class Team {
public:
    Team(int helpers, std::function<void()> loop);
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // How many copies run on helpers.
    int size() const { return m_started; }

private:
    std::function<void()> m_loop;
    QSemaphore m_done;
    int m_started = 0;
};

// Starts `task` on one helper if one is free now, and gives the helper back to the
// budget as soon as the task returns; false when none is free. For work that takes
// helpers as it grows (a walk that finds more folders than its threads): the task
// must keep alive what it uses, as nobody waits for it here.
bool startOne(std::function<void()> task);

// Runs `loop` on the calling thread and on up to `helpers` free helpers, and
// returns when every copy has returned.
void run(int helpers, const std::function<void()>& loop);

} // namespace Workers
