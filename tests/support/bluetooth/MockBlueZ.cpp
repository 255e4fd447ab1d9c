/*
 * Runs python-dbusmock's bluez5 template as a child process on a private bus and drives it over
 * D-Bus. The constructor starts the bus, points the system bus variable at it, spawns the template
 * and waits until org.bluez has an owner; a failure along the way is left as text in error_. The
 * other methods go through the one connection opened there, so they need a successful start. The
 * destructor closes the connection and stops the child before the members take down the variable
 * and the bus.
 */
#include "bluetooth/MockBlueZ.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ostrel {
namespace {

const char* const kBlueZ = "org.bluez";
const char* const kMock = "org.bluez.Mock";
const char* const kDBusMock = "org.freedesktop.DBus.Mock";
const char* const kDevice = "org.bluez.Device1";
const char* const kMIDIService = "03b80e5a-ede8-4b33-a751-6ce34ec4c700";

} // namespace

MockBlueZ::MockBlueZ()
{
    if (!bus_.isRunning()) {
        error_ = bus_.error();
        return;
    }
    // The child receives this process's environ, so the variable must be set before the spawn for
    // the template to find the private bus.
    systemBus_.emplace(bus_.address());

    // Debian's python3-dbusmock lives beside the system's own Python, which the first python3 on
    // PATH need not be.
    char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>("-m"), const_cast<char*>("dbusmock"),
                    const_cast<char*>("--template"), const_cast<char*>("bluez5"), nullptr};
    // It reports every call on its output; the test reads them through GetCalls instead.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only standard output is silenced; Python's error messages still reach the test's log.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&mock_, "/usr/bin/python3", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    // posix_spawn returns its error number. The pid is unspecified after a failure, so it is set
    // back to -1 to keep the destructor from signalling some other process.
    if (spawned != 0) {
        mock_ = -1;
        error_ = "python-dbusmock could not be started (is the package python3-dbusmock installed?)";
        return;
    }
    try {
        connection_ = sdbus::createSessionBusConnectionWithAddress(bus_.address());
    } catch (const sdbus::Error& e) {
        error_ = "the private bus cannot be reached: " + e.getMessage();
        return;
    }
    // The template is ready once it owns org.bluez.
    auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    // The steady clock keeps the limit at 20 s even if the wall clock is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        bool owned = false;
        bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(std::string(kBlueZ)).storeResultsTo(owned);
        if (owned)
            return;
        int status = 0;
        // WNOHANG makes this return 0 while the child runs. Once it returns the pid the child has
        // been reaped, and the number may be given to another process, so it must be forgotten.
        if (waitpid(mock_, &status, WNOHANG) == mock_) {
            mock_ = -1;
            error_ = "python-dbusmock ended before it served org.bluez (is python3-dbusmock installed?)";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child may still be running here; mock_ keeps its pid so that the destructor ends it.
    error_ = "python-dbusmock did not serve org.bluez within 20 s";
}

MockBlueZ::~MockBlueZ()
{
    connection_.reset();
    if (mock_ > 0) {
        kill(mock_, SIGTERM);
        int status = 0;
        // Waiting leaves no zombie and makes sure the template has gone before bus_ stops its
        // daemon.
        waitpid(mock_, &status, 0);
    }
}

std::string MockBlueZ::addAdapter(const std::string& name)
{
    auto root = sdbus::createProxy(*connection_, kBlueZ, "/");
    std::string path;
    root->callMethod("AddAdapter").onInterface(kMock).withArguments(name, std::string("Ostrel test")).storeResultsTo(path);
    return path;
}

std::string MockBlueZ::addDevice(const std::string& address, const std::string& name, bool advertisesMIDI,
                                 const std::string& adapter)
{
    auto root = sdbus::createProxy(*connection_, kBlueZ, "/");
    std::string path;
    // The template takes the adapter first, unlike this method. All three are strings, so the
    // compiler would not notice a wrong order.
    root->callMethod("AddDevice").onInterface(kMock).withArguments(adapter, address, name).storeResultsTo(path);
    if (advertisesMIDI) {
        auto device = sdbus::createProxy(*connection_, kBlueZ, path);
        std::map<std::string, sdbus::Variant> properties;
        // AddDevice takes no service list, so the UUIDs are set afterwards through the mock's own
        // interface on the new device.
        properties["UUIDs"] = sdbus::Variant(std::vector<std::string>{kMIDIService});
        device->callMethod("UpdateProperties").onInterface(kDBusMock).withArguments(std::string(kDevice), properties);
    }
    return path;
}

void MockBlueZ::removeDevice(const std::string& devicePath, const std::string& adapter)
{
    auto proxy = sdbus::createProxy(*connection_, kBlueZ, "/org/bluez/" + adapter);
    // This is BlueZ's regular adapter call, not one of the mock's. It expects a D-Bus object path,
    // which has another signature than a plain string.
    proxy->callMethod("RemoveDevice").onInterface("org.bluez.Adapter1").withArguments(sdbus::ObjectPath(devicePath));
}

bool MockBlueZ::isConnected(const std::string& devicePath)
{
    // The template announces a connection change but keeps its Connected property as it was
    // made, so the device's own calls tell: connected after a Connect, until a Disconnect.
    try {
        const auto methods = calls(devicePath);
        // Searches from the newest call back, as the last of the two decides: Connect, Disconnect,
        // Connect gives true. A device with neither call counts as not connected.
        for (auto it = methods.rbegin(); it != methods.rend(); ++it)
            if (*it == "Connect" || *it == "Disconnect")
                return *it == "Connect";
        return false;
    } catch (const sdbus::Error&) {
        return false; // the device is gone
    }
}

std::vector<std::string> MockBlueZ::calls(const std::string& objectPath)
{
    auto proxy = sdbus::createProxy(*connection_, kBlueZ, objectPath);
    // The type must match the reply's signature: a timestamp, the method name and the arguments
    // for each call. Only the name is kept.
    std::vector<sdbus::Struct<uint64_t, std::string, std::vector<sdbus::Variant>>> log;
    proxy->callMethod("GetCalls").onInterface(kDBusMock).storeResultsTo(log);
    std::vector<std::string> methods;
    for (const auto& call : log)
        methods.push_back(std::get<1>(call));
    return methods;
}

} // namespace ostrel
