#pragma once

#include "bluetooth/PrivateBus.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sdbus {
class IConnection;
}

namespace ostrel {

// bluetoothd as python-dbusmock's bluez5 template plays it, on a private bus of the test's own that
// this process takes for its system bus (DBUS_SYSTEM_BUS_ADDRESS) while the object lives. The
// template knows adapters and devices with Device1 Connect and Disconnect, but no GATT: enough for
// the system Bluetooth MIDI route, whose ALSA ports a test publishes itself as bluetoothd's MIDI
// plugin would. Calls are synchronous, from the test's thread.
class MockBlueZ {
public:
    MockBlueZ();
    ~MockBlueZ();
    MockBlueZ(const MockBlueZ&) = delete;
    MockBlueZ& operator=(const MockBlueZ&) = delete;

    bool isRunning() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& address() const { return bus_.address(); }

    // A powered adapter; its object path.
    std::string addAdapter(const std::string& name = "hci0");
    // A device the adapter knows, not connected; its object path. `advertisesMIDI` lists the
    // BLE-MIDI service among its UUIDs, as an advertising adapter does.
    std::string addDevice(const std::string& address, const std::string& name, bool advertisesMIDI = true,
                          const std::string& adapter = "hci0");
    void removeDevice(const std::string& devicePath, const std::string& adapter = "hci0");
    // Whether the device is connected, as its Connect and Disconnect calls left it; false when it is gone.
    bool isConnected(const std::string& devicePath);
    // The methods called on the object, oldest first ("Connect", "Disconnect", "StartDiscovery", …).
    std::vector<std::string> calls(const std::string& objectPath);

private:
    PrivateBus bus_;
    std::optional<SystemBusOverride> systemBus_;
    pid_t mock_ = -1;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::string error_;
};

} // namespace ostrel
