#include "platform/ConcurrentJobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace ostrel {

namespace {

// Shared with the helper threads, which may start after run() has returned: they then find every
// job taken and end without touching anything of the caller's.
struct Work {
    std::vector<std::function<void()>> jobs;
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::condition_variable idle;
    size_t running = 0; // jobs begun and not yet ended; under `lock`
    size_t failedJob = SIZE_MAX;
    std::exception_ptr failure;

    // Takes and runs jobs until none is left; false when this thread should stop.
    void takeJobs()
    {
        for (;;) {
            size_t index = 0;
            {
                const std::lock_guard guard(lock);
                index = next.fetch_add(1);
                if (index >= jobs.size())
                    return;
                ++running;
            }
            try {
                jobs[index]();
            } catch (...) {
                const std::lock_guard guard(lock);
                next = jobs.size();
                if (index < failedJob) {
                    failedJob = index;
                    failure = std::current_exception();
                }
            }
            const std::lock_guard guard(lock);
            if (--running == 0)
                idle.notify_all();
        }
    }
};

} // namespace

size_t ConcurrentJobs::threadsFor(size_t wanted)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min(wanted, cores));
}

void ConcurrentJobs::run(size_t threads)
{
    auto work = std::make_shared<Work>();
    work->jobs = std::move(jobs_);
    jobs_.clear();
    const size_t helpers = std::min(threads, work->jobs.size()) - (work->jobs.empty() ? 0 : 1);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            std::thread([work] { work->takeJobs(); }).detach();
        } catch (const std::system_error&) {
            break; // the caller and the threads already started share the jobs
        }
    }
    work->takeJobs();
    std::unique_lock guard(work->lock);
    work->next = work->jobs.size(); // a helper that starts from now on finds nothing to do
    work->idle.wait(guard, [&] { return work->running == 0; });
    // The jobs hold the caller's references: none may run, or be destroyed, on a helper later.
    auto jobs = std::move(work->jobs);
    work->jobs.clear();
    guard.unlock();
    if (work->failure)
        std::rethrow_exception(work->failure);
}

} // namespace ostrel
