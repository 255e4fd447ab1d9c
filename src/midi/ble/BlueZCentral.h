#pragma once

#include "midi/ble/BleCentral.h"
#include "platform/MainQueue.h"

#include <memory>
#include <string>

namespace ostrel {

// The computer's Bluetooth LE through BlueZ (bluetoothd) over D-Bus: adapter presence and power,
// discovery filtered on a service, org.bluez.Device1 Connect and Disconnect, GATT services and
// characteristics with notify and write, and the write length from the negotiated MTU. A thread of
// its own serves the bus; every report reaches the delegate on the main queue. Without a bus or
// without bluetoothd it reports Bluetooth as unavailable and refuses every request.
class BlueZCentral final : public BleCentral {
public:
    // The system bus, where bluetoothd lives.
    static std::shared_ptr<BlueZCentral> createOnSystemBus(MainQueue& queue);
    // The bus at a D-Bus address (a private bus in tests).
    static std::shared_ptr<BlueZCentral> createOnBus(MainQueue& queue, const std::string& address);

    ~BlueZCentral() override;

    void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) override;
    BluetoothState state() const override;
    std::optional<std::string> unavailableReason() const override;
    void scanForPeripherals(const std::string& serviceUUID) override;
    void stopScan() override;
    bool isScanning() const override;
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
    size_t maximumWriteValueLength(const std::string& identifier, BleWriteType type) const override;
    bool canSendWriteWithoutResponse(const std::string& identifier) const override;
    void writeValue(const std::string& identifier, const std::string& characteristicUUID,
                    const std::vector<uint8_t>& value, BleWriteType type) override;
    void openSystemDeviceList() override;
    void closeSystemDeviceList() override;
    std::vector<BleSystemDevice> systemDevices() const override;
    void connectSystemDevice(const std::string& identifier) override;
    std::optional<BleError> disconnectSystemDevice(const std::string& identifier) override;
    std::optional<BleError> activateSystemMIDI(const std::string& identifier) override;

    struct Impl;
    explicit BlueZCentral(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace ostrel
