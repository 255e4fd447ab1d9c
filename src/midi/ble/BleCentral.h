#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The adapter's Bluetooth as the computer sees it.
enum class BluetoothState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

// This program's own connection to one peripheral.
enum class BlePeripheralState { disconnected, connecting, connected, disconnecting };

enum class BleWriteType { withResponse, withoutResponse };

// An error reported by the Bluetooth stack: its D-Bus name and the text it gave.
class BleError : public std::exception {
public:
    BleError(std::string name, std::string message) : name_(std::move(name)), message_(std::move(message)) {}
    const std::string& name() const { return name_; }
    // The stack's own text, or its error name when it gave none.
    const std::string& description() const { return message_.empty() ? name_ : message_; }
    const char* what() const noexcept override { return description().c_str(); }
    friend bool operator==(const BleError& a, const BleError& b)
    {
        return a.name_ == b.name_ && a.message_ == b.message_;
    }

private:
    std::string name_;
    std::string message_;
};

// One advertising (or already connected) peripheral offering the scanned-for service.
struct BlePeripheralInfo {
    std::string identifier;                    // the device address, "AA:BB:CC:DD:EE:FF"
    std::optional<std::string> advertisedName; // the name it advertises, when it gives one
    std::optional<std::string> name;           // the name the system knows it by, when any
    friend bool operator==(const BlePeripheralInfo&, const BlePeripheralInfo&) = default;
};

struct BleCharacteristic {
    std::string uuid;
    bool canWrite = false;
    bool canWriteWithoutResponse = false;
    bool canNotify = false;
    friend bool operator==(const BleCharacteristic&, const BleCharacteristic&) = default;
};

// A device the system's Bluetooth knows, with its connection as the system sees it: what a
// Bluetooth settings window lists, one row per device with a Connect or Disconnect button.
struct BleSystemDevice {
    std::string identifier;
    std::string name; // the device's name and alias as the system shows them
    bool connected = false;
    friend bool operator==(const BleSystemDevice&, const BleSystemDevice&) = default;
};

// Reports of the central, always on the main thread. Peripheral reports concern only connections
// that this program made itself and has not let go of.
class BleCentralDelegate {
public:
    virtual ~BleCentralDelegate() = default;
    virtual void centralDidUpdateState(BluetoothState state) = 0;
    virtual void centralDidDiscover(const BlePeripheralInfo& peripheral) = 0;
    virtual void centralDidConnect(const std::string& identifier) = 0;
    virtual void centralDidFailToConnect(const std::string& identifier, const std::optional<BleError>& error) = 0;
    virtual void centralDidDisconnect(const std::string& identifier, const std::optional<BleError>& error) = 0;
    virtual void peripheralDidDiscoverServices(const std::string& identifier, const std::optional<BleError>& error) = 0;
    virtual void peripheralDidDiscoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                                      const std::optional<BleError>& error) = 0;
    virtual void peripheralDidUpdateNotificationState(const std::string& identifier,
                                                      const std::string& characteristicUUID,
                                                      const std::optional<BleError>& error) = 0;
    virtual void peripheralDidUpdateValue(const std::string& identifier, const std::string& characteristicUUID,
                                          const std::vector<uint8_t>& value, const std::optional<BleError>& error) = 0;
    virtual void peripheralDidWriteValue(const std::string& identifier, const std::string& characteristicUUID,
                                         const std::optional<BleError>& error) = 0;
    virtual void peripheralIsReadyToSendWriteWithoutResponse(const std::string& identifier) = 0;
};

// What the MD-BT01 connector needs of the computer's Bluetooth LE: BlueZ over D-Bus in the
// programs (BlueZCentral), an in-memory fake in tests. Called on the main thread only; reports come
// back through the delegate on the main thread, never from inside a call.
class BleCentral {
public:
    virtual ~BleCentral() = default;

    virtual void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) = 0;
    virtual BluetoothState state() const = 0;
    // Why Bluetooth LE cannot be used on this computer at all (no system bus, no Bluetooth service,
    // no adapter, access refused), as a sentence for the user; none while it can be.
    virtual std::optional<std::string> unavailableReason() const { return std::nullopt; }

    // This program's scan for peripherals offering one service. Peripherals already connected to
    // the computer that offer it are reported too: a connected adapter no longer advertises.
    virtual void scanForPeripherals(const std::string& serviceUUID) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;

    // This program's connection to a peripheral.
    virtual BlePeripheralState peripheralState(const std::string& identifier) const = 0;
    virtual void connect(const std::string& identifier) = 0;
    // Drops the link; the disconnection is reported.
    virtual void cancelConnection(const std::string& identifier) = 0;
    // Lets go of the peripheral without dropping the link, which the system's own MIDI route keeps
    // using (there is only one link to a device); reported as a disconnection of this program's
    // connection.
    virtual void releaseConnection(const std::string& identifier) = 0;

    virtual void discoverServices(const std::string& identifier, const std::string& serviceUUID) = 0;
    virtual std::vector<std::string> services(const std::string& identifier) const = 0;
    virtual void discoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                         const std::string& characteristicUUID) = 0;
    virtual std::vector<BleCharacteristic> characteristics(const std::string& identifier,
                                                           const std::string& serviceUUID) const = 0;
    virtual void setNotifyValue(const std::string& identifier, const std::string& characteristicUUID, bool enabled) = 0;
    virtual bool isNotifying(const std::string& identifier, const std::string& characteristicUUID) const = 0;
    // The longest value one write can carry, from the link's negotiated MTU.
    virtual size_t maximumWriteValueLength(const std::string& identifier, BleWriteType type) const = 0;
    virtual bool canSendWriteWithoutResponse(const std::string& identifier) const = 0;
    virtual void writeValue(const std::string& identifier, const std::string& characteristicUUID,
                            const std::vector<uint8_t>& value, BleWriteType type) = 0;

    // The system's Bluetooth MIDI route: the system connects a device it knows, and bluetoothd's
    // MIDI plugin then publishes the connected adapter as an ALSA sequencer port. Opening the list
    // lets the system look for devices in range until it is closed.
    virtual void openSystemDeviceList() = 0;
    virtual void closeSystemDeviceList() = 0;
    virtual std::vector<BleSystemDevice> systemDevices() const = 0;
    virtual void connectSystemDevice(const std::string& identifier) = 0;
    // Asks the system to disconnect the device; an error when the request cannot be made.
    virtual std::optional<BleError> disconnectSystemDevice(const std::string& identifier) = 0;
    // Asks the system to bring up every profile of a connected device, its MIDI port among them.
    virtual std::optional<BleError> activateSystemMIDI(const std::string& identifier) = 0;
};

} // namespace ostrel
