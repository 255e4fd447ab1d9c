/*
 * Starts a dbus-daemon with a configuration and socket in a fresh temporary folder, and learns its
 * address from the daemon's standard output through a pipe. The constructor reports trouble
 * through error_ instead of throwing, and the destructor cleans up as much as was reached.
 * SystemBusOverride separately swaps the environment variable that names the system bus.
 */
#include "bluetooth/PrivateBus.h"

#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel {

PrivateBus::PrivateBus()
{
    // mkdtemp writes the final name over the X characters, so the text has to be a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "no temporary folder";
        return;
    }
    // Set only once the folder exists; the destructor takes an empty path to mean that there is
    // nothing to remove.
    folder_ = pattern;
    const auto config = folder_ / "bus.conf";
    {
        // The block closes the stream, so the whole configuration is on disk before the daemon
        // reads it.
        std::ofstream out(config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << (folder_ / "socket").string()
            << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Held in a variable because argv keeps a pointer into it until the spawn.
    const std::string configArgument = "--config-file=" + config.string();
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArgument.c_str()),
                    const_cast<char*>("--print-address"), const_cast<char*>("--nofork"), nullptr};
    const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end; otherwise the read below would not see the end of the
    // pipe when the daemon exits early.
    close(pipeFds[1]);
    if (spawned != 0) {
        pid_ = -1;
        error_ = "dbus-daemon could not be started (is the package dbus-daemon installed?)";
        close(pipeFds[0]);
        return;
    }
    // The daemon prints its address once it listens.
    std::string line;
    char c = 0;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // Stops at the newline, at the end of the pipe or after 10 s of silence. The 10 s start anew
    // with each byte.
    while (poll(&readable, 1, 10'000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeFds[0]);
    if (line.empty())
        error_ = "dbus-daemon printed no address";
    address_ = line;
}

PrivateBus::~PrivateBus()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // The daemon has to be gone before its socket folder is removed.
        waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

SystemBusOverride::SystemBusOverride(const std::string& address)
{
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (const char* current = getenv("DBUS_SYSTEM_BUS_ADDRESS"))
        previous_ = current;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
}

SystemBusOverride::~SystemBusOverride()
{
    // An optional tells a variable that was unset from one set to empty text.
    if (previous_)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_->c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace ostrel
