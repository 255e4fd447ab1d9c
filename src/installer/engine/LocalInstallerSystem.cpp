/*
 * Answers the engine's questions about this machine and starts programs on its behalf. Process
 * names come from a walk over /proc, the running check asks the application's lock, and folder
 * rights are put to the kernel. run() and launch() share one spawn helper; the first waits for the
 * child and judges its exit status, the second returns as soon as the child exists. System errors
 * come back as false, an empty path or a shorter list.
 */
#include "installer/engine/LocalInstallerSystem.h"

#include "platform/SingleInstanceLock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// The result points into the caller's strings, so they must stay alive and unchanged until the
// spawn is over. The closing null marks the end of the vector for exec.
std::vector<char*> argumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts the program with its standard streams on /dev/null (all three, or only the input).
pid_t spawn(const std::vector<std::string>& arguments, bool quiet, bool ownSession)
{
    // Without this, argv[0] would be the closing null and there would be no program to look up.
    if (arguments.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (ownSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    auto argv = argumentVector(arguments);
    pid_t pid = -1;
    const int result = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns its error number, and pid counts only when that is 0.
    return result == 0 ? pid : -1;
}

// Arguments in cmdline are separated by null characters, so reading up to the first gives the
// program alone: "/usr/bin/reaper" becomes "reaper". A process with an empty command line, such as
// a kernel thread, gives an empty name, which the caller drops.
std::string programName(const fs::path& processFolder)
{
    std::ifstream in(processFolder / "cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    if (first.empty())
        return {};
    const auto slash = first.find_last_of('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

} // namespace

fs::path LocalInstallerSystem::installerPayloadFolder()
{
    std::error_code ec;
    const auto program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty())
        return {};
    return program.parent_path() / "Payload";
}

LocalInstallerSystem::LocalInstallerSystem(fs::path applicationLock) : applicationLock_(std::move(applicationLock)) {}

std::vector<std::string> LocalInstallerSystem::runningApplicationNames() const
{
    std::vector<std::pair<long, std::string>> processes;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long pid = 0;
        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must be a number: "412" is a process, "self" and "412x" are not.
        if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size())
            continue;
        struct stat st {};
        // A process can end between the listing and this call; it is then skipped like one of
        // another user.
        if (::stat(it->path().c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        if (auto program = programName(it->path()); !program.empty())
            processes.emplace_back(pid, std::move(program));
    }
    std::sort(processes.begin(), processes.end());
    std::vector<std::string> names;
    std::transform(processes.begin(), processes.end(), std::back_inserter(names),
                   [](auto& process) { return std::move(process.second); });
    return names;
}

bool LocalInstallerSystem::isApplicationRunning() const
{
    return SingleInstanceLock::isHeld(applicationLock_);
}

bool LocalInstallerSystem::isWritableFolder(const fs::path& folder) const
{
    // Creating or removing an entry takes both write and search permission on the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool LocalInstallerSystem::run(const std::vector<std::string>& arguments) const
{
    const pid_t pid = spawn(arguments, true, false);
    if (pid < 0)
        return false;
    int status = 0;
    // A signal may interrupt the wait while the child still runs, so that case waits again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True says only that the child was started; nobody waits for it, so a later failure of the
// program is not seen here.
bool LocalInstallerSystem::launch(const std::vector<std::string>& arguments) const
{
    // Its own session, so that it outlives the installer and its terminal.
    return spawn(arguments, false, true) > 0;
}

} // namespace ostrel
