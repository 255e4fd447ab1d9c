#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ostrel {

// Independent pieces of one task, done a few at a time: the calling thread takes the jobs in the
// order they were added, and up to `threads - 1` more threads take them as well once they are
// running. On a machine whose cores are all busy a new thread may start only milliseconds later;
// the caller then does the work alone and never waits for a thread that has not begun a job.
// run() returns when every job begun has ended. A job that throws stops the jobs not yet begun,
// and run() then throws what the earliest-added job that threw threw: every job added before it
// has run by then, so the caller sees the failure that running them one after another would give.
class ConcurrentJobs {
public:
    void add(std::function<void()> job) { jobs_.push_back(std::move(job)); }
    size_t size() const { return jobs_.size(); }

    // Runs the jobs and forgets them.
    void run(size_t threads);

    // `wanted` threads, or fewer on a machine with fewer cores.
    static size_t threadsFor(size_t wanted);

private:
    std::vector<std::function<void()>> jobs_;
};

} // namespace ostrel
