#pragma once

#include "midi/ble/DBusEventLoop.h"

#include <sdbus-c++/sdbus-c++.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// A stand-in for bluetoothd on a test's private bus: the object tree under /org/bluez with one
// adapter, devices that appear when discovery starts, Device1 Connect and Disconnect that bring up
// a BLE-MIDI service and characteristic, and the characteristic's notify and write. It serves the
// bus on its own thread; run() executes test code there and waits for it.
class FakeBlueZ {
public:
    struct FakeDevice {
        std::string address;
        std::string name;
        std::vector<std::string> uuids;
        bool connected = false;
        bool servicesResolved = false;
        bool notifying = false;
        std::vector<uint8_t> value;
        std::unique_ptr<sdbus::IObject> object;
        std::unique_ptr<sdbus::IObject> service;
        std::unique_ptr<sdbus::IObject> characteristic;
    };
    struct Write {
        std::vector<uint8_t> value;
        std::string type;
    };

    explicit FakeBlueZ(const std::string& busAddress);
    ~FakeBlueZ();

    template <class F> auto run(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        loop_->post([&task] { task(); });
        return result.get();
    }

    // On the bus thread (inside run()):
    // A BLE-MIDI device that is heard advertising once discovery starts.
    void advertiseOnDiscovery(const std::string& address, const std::string& name);
    void notify(const std::string& address, std::vector<uint8_t> value);
    FakeDevice& device(const std::string& address) { return *devices_.at(address); }
    std::vector<std::string> calls; // "Connect AA:..", "Disconnect AA:..", "StartDiscovery", …
    std::vector<Write> writes;
    uint16_t mtu = 23;

private:
    static std::string pathOf(const std::string& address);
    void addDevice(const std::string& address, const std::string& name);
    void connectDevice(FakeDevice& device);

    std::unique_ptr<DBusEventLoop> loop_;
    std::unique_ptr<sdbus::IObject> root_;
    std::unique_ptr<sdbus::IObject> adapter_;
    bool discovering_ = false;
    std::vector<std::pair<std::string, std::string>> pendingAdvertisements_;
    std::map<std::string, std::unique_ptr<FakeDevice>> devices_;
};

} // namespace ostrel
