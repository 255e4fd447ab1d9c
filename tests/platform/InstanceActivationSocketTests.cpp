#include "devicemap/ScratchFolder.h"
#include "platform/InstanceActivationSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(InstanceActivationSocket, ALaterLaunchAsksTheRunningCopyAndOnlyTheExactRequestCounts)
{
    const testsupport::ScratchFolder folder{"door"};
    const auto file = folder / "door.socket";
    EXPECT_FALSE(InstanceActivationSocket::requestActivation(file)); // nobody listens yet

    // A socket left by a copy that ended is replaced.
    {
        auto first = InstanceActivationSocket::listen(file, [] {});
        ASSERT_TRUE(first);
    }
    std::atomic<int> activations{0};
    auto door = InstanceActivationSocket::listen(file, [&] { ++activations; });
    ASSERT_TRUE(door);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);

    EXPECT_TRUE(InstanceActivationSocket::requestActivation(file));
    ASSERT_TRUE(waitFor([&] { return activations == 1; }));

    // Something else on the line is not a request.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, file.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, "activatX\n", 9), 9);
    ::close(fd);
    EXPECT_TRUE(InstanceActivationSocket::requestActivation(file));
    ASSERT_TRUE(waitFor([&] { return activations == 2; }));
    EXPECT_EQ(activations, 2);

    door.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The socket gets its mode without the process-wide umask changing under other threads.
TEST(InstanceActivationSocket, TheSocketIsTheUsersAloneAndTheUmaskIsLeftAlone)
{
    const testsupport::ScratchFolder folder{"door"};
    const auto file = folder / "door.socket";
    const mode_t usual = ::umask(022);
    auto door = InstanceActivationSocket::listen(file, [] {});
    const mode_t during = ::umask(usual);
    ASSERT_TRUE(door);
    EXPECT_EQ(during, mode_t(022));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A peer that trickles its request one byte at a time is dropped at the deadline, and quitting
// does not wait for it at all.
TEST(InstanceActivationSocket, APeerThatTricklesNeitherActivatesNorHoldsUpQuitting)
{
    const testsupport::ScratchFolder folder{"door"};
    const auto file = folder / "door.socket";
    std::atomic<int> activations{0};
    auto door = InstanceActivationSocket::listen(file, [&] { ++activations; });
    ASSERT_TRUE(door);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, file.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread peer([&] {
        // "activate\n" a byte every 0.4 s: 3.6 s for the whole line.
        for (const char c : std::string("activate\n")) {
            if (stop || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                return;
            ++sent;
            for (int i = 0; i < 40 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The copy is inside the read of this request by now.
    EXPECT_TRUE(waitFor([&] { return sent >= 2; }));
    const auto start = std::chrono::steady_clock::now();
    door.reset();
    const auto quitting = std::chrono::steady_clock::now() - start;
    stop = true;
    peer.join();
    ::close(fd);
    EXPECT_LT(quitting, std::chrono::seconds(1)) << "quitting waited for the peer";
    EXPECT_EQ(activations, 0);
}

TEST(InstanceActivationSocket, AnOrdinaryFileAtTheSocketsPlaceIsNeverDeleted)
{
    const testsupport::ScratchFolder folder{"door"};
    const auto file = folder / "door.socket";
    std::ofstream(file) << "not a socket";
    EXPECT_FALSE(InstanceActivationSocket::listen(file, [] {}));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

} // namespace
} // namespace ostrel
