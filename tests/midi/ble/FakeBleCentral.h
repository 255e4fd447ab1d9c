/*
 * Gives a test both sides of a Bluetooth central: it sets outcomes and raises events through the
 * control methods and public fields, while the connector uses the BleCentral overrides. Both work
 * on the same records, so queries answer from the current state without waiting. Reports travel
 * through the MainQueue, so a test has to let the queue run before it expects the delegate to have
 * heard anything.
 */
#pragma once

#include "midi/ble/BleCentral.h"
#include "platform/MainQueue.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// An in-memory Bluetooth central: peripherals and system devices that the test sets up, reports
// posted on the main queue like the real one, and a log of every request the connector made.
class FakeBleCentral final : public BleCentral {
public:
    // With hang, a connection attempt gets no answer of its own, which lets a test exercise the
    // caller's timeout or cancellation.
    enum class ConnectOutcome { succeed, fail, hang };

    struct Peripheral {
        BlePeripheralInfo info;
        BlePeripheralState state = BlePeripheralState::disconnected;
        // hang has to be chosen before connect() is called, since that is when it is checked;
        // succeed or fail is read later, in the queued step.
        ConnectOutcome connectOutcome = ConnectOutcome::succeed;
        // Passed on only when the outcome is fail; left unset, the failure is reported without an
        // error.
        std::optional<BleError> connectError;
        // The defaults offer the BLE-MIDI service and its characteristic, so an untouched
        // peripheral passes discovery. Empty or change the lists to play a device that lacks them.
        std::vector<std::string> services{"03B80E5A-EDE8-4B33-A751-6CE34EC4C700"};
        std::vector<BleCharacteristic> characteristics{{"7772E5DB-3868-4112-A1A9-F2669D106BF3", true, true, true}};
        // While set, requests to turn notifications on and off both fail with it.
        std::optional<BleError> notifyError;
        bool notifying = false;
    };

    struct Write {
        std::string identifier;
        std::vector<uint8_t> value;
        BleWriteType type;
        friend bool operator==(const Write&, const Write&) = default;
    };

    // The queue is held by reference and must outlive the fake.
    explicit FakeBleCentral(MainQueue& queue) : queue_(queue) {}

    // Test control
    void setState(BluetoothState state);
    Peripheral& addPeripheral(BlePeripheralInfo info);
    // Throws std::out_of_range for an identifier that was not added; hasPeripheral() asks without
    // throwing.
    Peripheral& peripheral(const std::string& identifier) { return peripherals_.at(identifier); }
    bool hasPeripheral(const std::string& identifier) const { return peripherals_.count(identifier) > 0; }
    // Reports the peripheral's advertisement while a scan runs.
    void advertise(const std::string& identifier);
    // The link drops without this program asking.
    void dropLink(const std::string& identifier, std::optional<BleError> error = std::nullopt);
    void notify(const std::string& identifier, std::vector<uint8_t> value);
    void completeWriteWithResponse(std::optional<BleError> error = std::nullopt);
    void grantWriteCredits(int credits);
    BleSystemDevice& addSystemDevice(BleSystemDevice device);
    void setSystemConnected(const std::string& identifier, bool connected);

    std::vector<std::string> calls; // requests in order, e.g. "connect AA:..", "systemDisconnect AA:.."
    // Holds writes of both types in order. The last entry also supplies the identifier for
    // completeWriteWithResponse() and grantWriteCredits(), so clearing the list between steps
    // leaves those reports with an empty one.
    std::vector<Write> writes;
    int activations = 0;
    std::optional<BleError> activationError;
    std::optional<BleError> systemDisconnectError;
    bool systemConnectConnects = true; // the system's Connect brings the device up at once
    size_t maximumWriteLength = 20;
    // One pool shared by all peripherals, not a budget for each.
    int writeCredits = 1000;
    // Opens minus closes: 0 means that every open has been matched by a close.
    int systemListOpenCount = 0;

    // BleCentral
    void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) override { delegate_ = std::move(delegate); }
    BluetoothState state() const override { return state_; }
    void scanForPeripherals(const std::string& serviceUUID) override;
    void stopScan() override;
    bool isScanning() const override { return scanning_; }
    BlePeripheralState peripheralState(const std::string& identifier) const override;
    void connect(const std::string& identifier) override;
    void cancelConnection(const std::string& identifier) override;
    void releaseConnection(const std::string& identifier) override;
    void discoverServices(const std::string& identifier, const std::string& serviceUUID) override;
    std::vector<std::string> services(const std::string& identifier) const override;
    void discoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                 const std::string& characteristicUUID) override;
    std::vector<BleCharacteristic> characteristics(const std::string& identifier,
                                                   const std::string& serviceUUID) const override;
    void setNotifyValue(const std::string& identifier, const std::string& characteristicUUID, bool enabled) override;
    bool isNotifying(const std::string& identifier, const std::string& characteristicUUID) const override;
    size_t maximumWriteValueLength(const std::string&, BleWriteType) const override { return maximumWriteLength; }
    bool canSendWriteWithoutResponse(const std::string&) const override { return writeCredits > 0; }
    void writeValue(const std::string& identifier, const std::string& characteristicUUID,
                    const std::vector<uint8_t>& value, BleWriteType type) override;
    void openSystemDeviceList() override;
    void closeSystemDeviceList() override;
    std::vector<BleSystemDevice> systemDevices() const override { return systemDevices_; }
    void connectSystemDevice(const std::string& identifier) override;
    std::optional<BleError> disconnectSystemDevice(const std::string& identifier) override;
    std::optional<BleError> activateSystemMIDI(const std::string& identifier) override;

private:
    // Defined in the .cpp, so it can be used only from there.
    template <class F> void post(F report);

    MainQueue& queue_;
    // Weak, so the fake does not keep the connector alive.
    std::weak_ptr<BleCentralDelegate> delegate_;
    BluetoothState state_ = BluetoothState::poweredOn;
    bool scanning_ = false;
    // Map entries stay in place when others are added, so references from addPeripheral() and
    // peripheral() remain usable.
    std::map<std::string, Peripheral> peripherals_;
    std::vector<BleSystemDevice> systemDevices_;
};

} // namespace ostrel
