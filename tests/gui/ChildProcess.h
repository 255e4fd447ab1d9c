#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace ostrel::test {

// A program started by a test. It is killed and reaped if it still runs when the object goes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;
        // Variables removed from the program's environment (e.g. DISPLAY).
        std::vector<std::string> unset;
        // Variables set in the program's environment, replacing inherited ones ("HOME", "/tmp/x").
        std::vector<std::pair<std::string, std::string>> set;
        // Capture standard output for output(); otherwise it goes to the test's own.
        bool captureOutput = false;
        // A file that takes the program's standard error; otherwise it goes to the test's own.
        std::string errorFile;
    };

    ChildProcess(const std::string& program, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit status once the program has ended (128 + signal number when a signal ended it);
    // none while it still runs after `seconds`.
    std::optional<int> waitForExit(double seconds);
    bool hasExited();

    // Everything the program wrote to standard output; reads until the program closes it.
    std::string output();

private:
    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> status_;
};

} // namespace ostrel::test
