#include "app/Ostrel91SignalWatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The pipe's ends; a signal handler may only touch what is async-signal-safe.
int pipeRead = -1;
int pipeWrite = -1;
constexpr char signalled = 's';
constexpr char stopping = 'x';

extern "C" void onTerminationSignal(int)
{
    const int saved = errno;
    [[maybe_unused]] const auto written = ::write(pipeWrite, &signalled, 1);
    errno = saved;
}

} // namespace

Ostrel91SignalWatch::Ostrel91SignalWatch(std::function<void()> requested) : requested_(std::move(requested))
{
    int ends[2];
    if (pipeWrite >= 0 || ::pipe2(ends, O_CLOEXEC) != 0)
        return;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    thread_ = std::thread([this] { run(); });
}

Ostrel91SignalWatch::~Ostrel91SignalWatch()
{
    if (!thread_.joinable())
        return;
    // From here on a signal ends the process the default way.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    [[maybe_unused]] const auto written = ::write(pipeWrite, &stopping, 1);
    thread_.join();
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

void Ostrel91SignalWatch::run()
{
    bool requestedOnce = false;
    for (;;) {
        pollfd fd{pipeRead, POLLIN, 0};
        const int ready = ::poll(&fd, 1, requestedOnce ? graceMilliseconds : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        char byte = 0;
        const auto count = ready > 0 ? ::read(pipeRead, &byte, 1) : 0;
        if (count < 0 && errno == EINTR)
            continue;
        if (byte == stopping || (ready != 0 && count <= 0))
            return;
        if (requestedOnce) {
            // No orderly quit came of the first signal: end the way an unhandled SIGTERM does.
            ::signal(SIGTERM, SIG_DFL);
            ::kill(::getpid(), SIGTERM);
            return;
        }
        requestedOnce = true;
        if (requested_)
            requested_();
    }
}

} // namespace ostrel
