#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace ostrel {

// A D-Bus daemon of the test's own, on a socket in a fresh folder, with a configuration that lets
// anyone own any name; stopped (and its folder removed) when the object goes.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::string address_;
    std::string error_;
};

} // namespace ostrel
