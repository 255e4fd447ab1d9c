#pragma once

#include <filesystem>
#include <optional>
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

// Makes `address` this process's system bus (DBUS_SYSTEM_BUS_ADDRESS, which BlueZ's clients read)
// while the object lives, then puts back what was there. Set it before threads that read it start.
class SystemBusOverride {
public:
    explicit SystemBusOverride(const std::string& address);
    ~SystemBusOverride();
    SystemBusOverride(const SystemBusOverride&) = delete;
    SystemBusOverride& operator=(const SystemBusOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace ostrel
