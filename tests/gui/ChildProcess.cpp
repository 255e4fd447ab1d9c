/*
 * Starts a program with posix_spawn, optionally collects its standard output through a pipe, and
 * reaps it. The constructor builds the environment and arguments, and a failed start leaves pid_
 * at -1, which the other methods take as nothing to wait for. Exit checks go through waitForExit,
 * which stores the status because a process can be reaped just once.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ostrel::test {

ChildProcess::ChildProcess(const std::string& program, const Options& options)
{
    std::vector<std::string> environment;
    // Inherited variables named in set are dropped here and appended below, so HOME appears once.
    // A name in both unset and set ends up set.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const auto name = variable.substr(0, variable.find('='));
        const bool replaced = std::any_of(options.set.begin(), options.set.end(),
                                          [&](const auto& assignment) { return assignment.first == name; });
        if (!replaced && std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end())
            environment.push_back(variable);
    }
    for (const auto& [name, value] : options.set)
        environment.push_back(name + "=" + value);

    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // These pointers borrow from the strings, so both string vectors must be complete before this
    // point.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps the raw pipe ends out of the program; the dup2 copy on standard output
    // lacks that flag and survives.
    if (options.captureOutput && pipe2(pipeFds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        outputFd_ = pipeFds[0];
    }
    if (!options.errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, output() would wait forever for the end of the pipe.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !hasExited()) {
        kill(pid_, SIGKILL);
        waitForExit(10.0);
    }
    if (outputFd_ >= 0)
        close(outputFd_);
}

bool ChildProcess::hasExited()
{
    return waitForExit(0.0).has_value();
}

std::optional<int> ChildProcess::waitForExit(double seconds)
{
    // A second waitpid on a reaped process would fail, so the stored status answers.
    if (status_ || pid_ <= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t result = waitpid(pid_, &status, WNOHANG);
        if (result == pid_) {
            // A program ended by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (result < 0 && errno != EINTR)
            return std::nullopt;
        // Checked after waitpid, so zero seconds still polls once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::output()
{
    std::string text;
    if (outputFd_ < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(outputFd_, buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    return text;
}

} // namespace ostrel::test
