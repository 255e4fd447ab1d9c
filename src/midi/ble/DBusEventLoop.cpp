/*
 * Serves one D-Bus connection on its own thread, alternating between posted work, pending bus
 * messages and a poll that sleeps until either has more. Work and the stop flag share one mutex,
 * and an eventfd breaks the poll when another thread changes them. An exception from the
 * connection does not end the loop, which goes on running posted work until stopped.
 */
#include "midi/ble/DBusEventLoop.h"

#include "platform/Logger.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ostrel {
namespace {

const Logger& log()
{
    static const Logger logger("BlueZ");
    return logger;
}

} // namespace

DBusEventLoop::DBusEventLoop(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    thread_ = std::thread([this] { run(); });
}

DBusEventLoop::~DBusEventLoop()
{
    // The thread polls the eventfd, so it must have ended before the descriptor is closed.
    stop();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void DBusEventLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        // Once stopping is set, new work is dropped without running.
        if (stopping_)
            return;
        work_.push_back(std::move(work));
    }
    wake();
}

void DBusEventLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
}

void DBusEventLoop::wake()
{
    const uint64_t one = 1;
    // EAGAIN means the counter is full, so the eventfd is already readable and the wake is not
    // lost.
    if (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0 && errno != EAGAIN)
        log().error("could not wake the D-Bus thread");
}

void DBusEventLoop::run()
{
    for (;;) {
        std::vector<std::function<void()>> work;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            // Swapping lets items run without the mutex, so they may call post() themselves.
            // Reading the flag under the same lock puts all work accepted before stop() in this
            // batch or an earlier one.
            work.swap(work_);
            stopping = stopping_;
        }
        for (auto& item : work) {
            try {
                item();
            } catch (const std::exception& e) {
                log().error(std::string("D-Bus work failed: ") + e.what());
            }
        }
        if (stopping)
            return;
        try {
            // Messages already queued inside the connection would not make its descriptor
            // readable, so they are drained before the poll.
            while (connection_->processPendingRequest()) {
            }
            const auto pollData = connection_->getEventLoopPollData();
            pollfd fds[2] = {{pollData.fd, pollData.events, 0}, {wakeFd_, POLLIN, 0}};
            if (poll(fds, 2, pollData.getPollTimeout()) < 0 && errno != EINTR) {
                log().error("D-Bus poll failed");
                return;
            }
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                (void)!read(wakeFd_, &count, sizeof count);
            }
        } catch (const std::exception& e) {
            // The bus went away: nothing more will arrive, but posted work still runs and fails
            // cleanly, so the thread waits for it until stopped.
            log().error(std::string("D-Bus connection failed: ") + e.what());
            pollfd wakeOnly{wakeFd_, POLLIN, 0};
            poll(&wakeOnly, 1, -1);
            uint64_t count = 0;
            (void)!read(wakeFd_, &count, sizeof count);
        }
    }
}

} // namespace ostrel
