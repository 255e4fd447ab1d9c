/*
 * Lets a later launch wake the running one through a Unix stream socket. listen() prepares the
 * socket file and a wake pipe, and the constructor starts a thread in run(), which polls both and
 * hands one connection at a time to serve(). requestActivation() is the client's side: it
 * connects, sends the fixed line and leaves without waiting for a reply. The destructor writes to
 * the pipe, joins the thread and only then closes the descriptors that thread was using.
 */
#include "platform/InstanceActivationSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

// The array includes its terminating zero, so `sizeof request` is 10 while 9 bytes travel; hence
// the `- 1` wherever it is sent or received.
constexpr char request[] = "activate\n";
constexpr int requestTimeoutMilliseconds = 1000;

bool addressFor(const std::filesystem::path& file, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto& text = file.native();
    // The path must leave room for a terminating zero, which the memset has already put there. An
    // empty path would leave a leading zero byte, which Linux does not treat as a file name.
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::filesystem::path InstanceActivationSocket::defaultPath(const AppPaths& paths)
{
    return paths.runtimeDir / ("ostrel91-" + std::to_string(::geteuid()) + ".socket");
}

std::unique_ptr<InstanceActivationSocket> InstanceActivationSocket::listen(const std::filesystem::path& file,
                                                                           std::function<void()> activated)
{
    sockaddr_un address;
    if (!addressFor(file, address))
        return nullptr;
    // Only a socket may be replaced: a file of another kind at that place is not ours to delete.
    struct stat st {};
    // lstat judges a symbolic link as itself, so a link at this place is refused and not followed.
    // The old socket has to go because bind fails while the file exists, even when nobody listens
    // on it.
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return nullptr;
        ::unlink(file.c_str());
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return nullptr;
    // Created without access for others, so no other user can even connect. The socket file takes
    // its mode from the socket (less the umask), so the process-wide umask, which other threads
    // may be using while they make folders, is left alone; the chmod covers kernels that differ.
    const bool bound = ::fchmod(listener, 0600) == 0
        && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // bind has created the file by now, so each failure from here on must remove it as well as
    // close the listener.
    if (bound && ::chmod(file.c_str(), 0600) != 0) {
        ::unlink(file.c_str());
        closeQuietly(listener);
        return nullptr;
    }
    int wake[2] = {-1, -1};
    // The steps stop at the first failure. pipe2 comes last, so there are no pipe ends to close in
    // this branch.
    if (!bound || ::listen(listener, 4) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        if (bound)
            ::unlink(file.c_str());
        closeQuietly(listener);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. The new object takes over the
    // three descriptors and the file.
    return std::unique_ptr<InstanceActivationSocket>(
        new InstanceActivationSocket(file, listener, wake[0], wake[1], std::move(activated)));
}

InstanceActivationSocket::InstanceActivationSocket(std::filesystem::path file, int listener, int wakeRead,
                                                   int wakeWrite, std::function<void()> activated)
    : file_(std::move(file)), listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite),
      activated_(std::move(activated))
{
    // Started in the body, when the members run() reads have been set.
    thread_ = std::thread([this] { run(); });
}

// Must not run on the socket's own thread, for instance from inside `activated_`: a thread cannot
// join itself.
InstanceActivationSocket::~InstanceActivationSocket()
{
    const char stop = 0;
    // The byte is never read, so the pipe stays readable. If serve() sees it first and returns,
    // run() sees it again on its next poll and ends.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &stop, 1);
    if (thread_.joinable())
        thread_.join();
    ::unlink(file_.c_str());
    closeQuietly(listener_);
    closeQuietly(wakeRead_);
    closeQuietly(wakeWrite_);
}

void InstanceActivationSocket::run()
{
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listener, so quitting wins over a connection that arrived at the same
        // moment.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                serve(connection);
                ::close(connection);
            }
        }
    }
}

void InstanceActivationSocket::serve(int connection)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    // The kernel fills in the peer's user id, so the check does not depend on anything the peer
    // sends.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
        return;
    // One short line within a second in all; a peer that sends anything else, or nothing, or
    // trickles its bytes, is dropped. Quitting wakes the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(requestTimeoutMilliseconds);
    std::string received;
    while (received.size() < sizeof request - 1) {
        // Worked out anew on each round, so a peer that sends one byte at a time cannot extend the
        // second it was given.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, int(left.count())) <= 0 || fds[1].revents != 0)
            return;
        char buffer[sizeof request];
        // Asks only for what is missing: after "acti" that is 9 - 4 = 5 bytes. `received`
        // therefore never grows past the length of the request, and bytes beyond it stay unread.
        const auto count = ::read(connection, buffer, sizeof request - 1 - received.size());
        if (count <= 0)
            return;
        received.append(buffer, size_t(count));
    }
    if (received == request && activated_)
        activated_();
}

bool InstanceActivationSocket::requestActivation(const std::filesystem::path& file)
{
    sockaddr_un address;
    if (!addressFor(file, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // MSG_NOSIGNAL turns a listener that has gone away into a failed send; without it SIGPIPE
    // could end this process. True means the line was handed to the socket, not that it was acted
    // on.
    if (sent)
        sent = ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1);
    ::close(fd);
    return sent;
}

} // namespace ostrel
