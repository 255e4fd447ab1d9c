/*
 * Requests change the in-memory peripheral records at once, and those that have an answer queue a
 * report for the delegate, so by the time a report runs the state it speaks of can already be read
 * back. connect() differs: it only marks the peripheral as connecting and settles the outcome in a
 * queued step. Writes are recorded without any answer until the test calls
 * completeWriteWithResponse() or grantWriteCredits(). Requests about system devices take effect
 * immediately and post nothing.
 */
#include "FakeBleCentral.h"

#include <algorithm>

namespace ostrel {

// The delegate is picked when the report is posted, not when it runs: one set afterwards does not
// get reports already waiting. The queued work holds no pointer to this object.
template <class F> void FakeBleCentral::post(F report)
{
    queue_.async([weak = delegate_, report = std::move(report)] {
        // A delegate destroyed before its turn is skipped; one still alive is held until the
        // report has returned.
        if (auto delegate = weak.lock())
            report(*delegate);
    });
}

void FakeBleCentral::setState(BluetoothState state)
{
    state_ = state;
    post([state](BleCentralDelegate& d) { d.centralDidUpdateState(state); });
}

FakeBleCentral::Peripheral& FakeBleCentral::addPeripheral(BlePeripheralInfo info)
{
    // Copied before info is moved away, as the map key is needed after that.
    const std::string id = info.identifier;
    Peripheral p;
    p.info = std::move(info);
    // An identifier that is already present gets a fresh record, so its state and outcomes return
    // to the defaults. The returned reference lets the test adjust them before connecting.
    return peripherals_[id] = std::move(p);
}

void FakeBleCentral::advertise(const std::string& identifier)
{
    // An advertisement outside a scan is lost, not saved for the next one.
    if (!scanning_)
        return;
    const BlePeripheralInfo info = peripherals_.at(identifier).info;
    post([info](BleCentralDelegate& d) { d.centralDidDiscover(info); });
}

// Unlike cancelConnection(), this reports a disconnect whatever the state was. If a connect is
// still waiting, its queued step finds the state changed and reports nothing.
void FakeBleCentral::dropLink(const std::string& identifier, std::optional<BleError> error)
{
    auto& p = peripherals_.at(identifier);
    p.state = BlePeripheralState::disconnected;
    p.notifying = false;
    post([identifier, error](BleCentralDelegate& d) { d.centralDidDisconnect(identifier, error); });
}

void FakeBleCentral::notify(const std::string& identifier, std::vector<uint8_t> value)
{
    // Neither the link nor the notifying flag is consulted, so a test can also deliver a value to
    // a connector that has not subscribed.
    post([identifier, value = std::move(value)](BleCentralDelegate& d) {
        d.peripheralDidUpdateValue(identifier, "7772E5DB-3868-4112-A1A9-F2669D106BF3", value, std::nullopt);
    });
}

void FakeBleCentral::completeWriteWithResponse(std::optional<BleError> error)
{
    // The report names the peripheral of the latest write of either type: after writes to A and
    // then B it is B. With no write recorded the identifier is empty.
    const std::string identifier = writes.empty() ? std::string() : writes.back().identifier;
    post([identifier, error](BleCentralDelegate& d) {
        d.peripheralDidWriteValue(identifier, "7772E5DB-3868-4112-A1A9-F2669D106BF3", error);
    });
}

void FakeBleCentral::grantWriteCredits(int credits)
{
    // Credits add up: 2 left and 3 granted make 5.
    writeCredits += credits;
    const std::string identifier = writes.empty() ? std::string() : writes.back().identifier;
    post([identifier](BleCentralDelegate& d) { d.peripheralIsReadyToSendWriteWithoutResponse(identifier); });
}

BleSystemDevice& FakeBleCentral::addSystemDevice(BleSystemDevice device)
{
    systemDevices_.push_back(std::move(device));
    // The reference holds only until the next addSystemDevice(), which may move the vector's
    // elements.
    return systemDevices_.back();
}

void FakeBleCentral::setSystemConnected(const std::string& identifier, bool connected)
{
    for (auto& d : systemDevices_)
        if (d.identifier == identifier)
            d.connected = connected;
}

void FakeBleCentral::scanForPeripherals(const std::string& serviceUUID)
{
    calls.push_back("scan " + serviceUUID);
    scanning_ = true;
}

void FakeBleCentral::stopScan()
{
    scanning_ = false;
}

BlePeripheralState FakeBleCentral::peripheralState(const std::string& identifier) const
{
    // An unknown identifier reads as disconnected here, whereas connect() and cancelConnection()
    // throw std::out_of_range for it.
    const auto it = peripherals_.find(identifier);
    return it == peripherals_.end() ? BlePeripheralState::disconnected : it->second.state;
}

void FakeBleCentral::connect(const std::string& identifier)
{
    calls.push_back("connect " + identifier);
    auto& p = peripherals_.at(identifier);
    p.state = BlePeripheralState::connecting;
    // Nothing is queued, so the peripheral stays connecting until cancelConnection(),
    // releaseConnection() or dropLink() ends it.
    if (p.connectOutcome == ConnectOutcome::hang)
        return;
    // The step works on this object's records, so the fake must outlive whatever is queued.
    queue_.async([this, identifier] {
        auto& peripheral = peripherals_.at(identifier);
        // connect() followed by cancelConnection() before the queue runs ends here, and the
        // delegate hears only the disconnect. Two connects in a row queue two steps; the first
        // settles the state and the second stops here, giving one report.
        if (peripheral.state != BlePeripheralState::connecting)
            return;
        // Looked up when the step runs, and the state moves on even if no delegate is left.
        auto delegate = delegate_.lock();
        if (peripheral.connectOutcome == ConnectOutcome::succeed) {
            peripheral.state = BlePeripheralState::connected;
            if (delegate)
                delegate->centralDidConnect(identifier);
        } else {
            peripheral.state = BlePeripheralState::disconnected;
            if (delegate)
                delegate->centralDidFailToConnect(identifier, peripheral.connectError);
        }
    });
}

void FakeBleCentral::cancelConnection(const std::string& identifier)
{
    calls.push_back("cancel " + identifier);
    auto& p = peripherals_.at(identifier);
    // The request is logged, but without a link or an attempt there is nothing to report.
    if (p.state == BlePeripheralState::disconnected)
        return;
    p.state = BlePeripheralState::disconnected;
    p.notifying = false;
    post([identifier](BleCentralDelegate& d) { d.centralDidDisconnect(identifier, std::nullopt); });
}

void FakeBleCentral::releaseConnection(const std::string& identifier)
{
    calls.push_back("release " + identifier);
    auto& p = peripherals_.at(identifier);
    if (p.state == BlePeripheralState::disconnected)
        return;
    p.state = BlePeripheralState::disconnected; // for this program; the link itself stays up
    p.notifying = false;
    post([identifier](BleCentralDelegate& d) { d.centralDidDisconnect(identifier, std::nullopt); });
}

void FakeBleCentral::discoverServices(const std::string& identifier, const std::string&)
{
    post([identifier](BleCentralDelegate& d) { d.peripheralDidDiscoverServices(identifier, std::nullopt); });
}

std::vector<std::string> FakeBleCentral::services(const std::string& identifier) const
{
    return peripherals_.at(identifier).services;
}

void FakeBleCentral::discoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                             const std::string&)
{
    post([identifier, serviceUUID](BleCentralDelegate& d) {
        d.peripheralDidDiscoverCharacteristics(identifier, serviceUUID, std::nullopt);
    });
}

std::vector<BleCharacteristic> FakeBleCentral::characteristics(const std::string& identifier, const std::string&) const
{
    return peripherals_.at(identifier).characteristics;
}

void FakeBleCentral::setNotifyValue(const std::string& identifier, const std::string& characteristicUUID, bool enabled)
{
    calls.push_back(std::string(enabled ? "notify on " : "notify off ") + identifier);
    auto& p = peripherals_.at(identifier);
    // A refused request leaves notifying as it was. The error is copied now, so a test may clear
    // notifyError for a retry without altering the report already queued.
    const auto error = p.notifyError;
    if (!error)
        p.notifying = enabled;
    post([identifier, characteristicUUID, error](BleCentralDelegate& d) {
        d.peripheralDidUpdateNotificationState(identifier, characteristicUUID, error);
    });
}

bool FakeBleCentral::isNotifying(const std::string& identifier, const std::string&) const
{
    const auto it = peripherals_.find(identifier);
    return it != peripherals_.end() && it->second.notifying;
}

void FakeBleCentral::writeValue(const std::string& identifier, const std::string&, const std::vector<uint8_t>& value,
                                BleWriteType type)
{
    writes.push_back({identifier, value, type});
    // Only writes without response use credit. Starting from 1, one such write leaves 0 and
    // canSendWriteWithoutResponse() turns false until more is granted.
    if (type == BleWriteType::withoutResponse)
        --writeCredits;
}

void FakeBleCentral::openSystemDeviceList()
{
    calls.push_back("open system list");
    ++systemListOpenCount;
}

void FakeBleCentral::closeSystemDeviceList()
{
    calls.push_back("close system list");
    --systemListOpenCount;
}

void FakeBleCentral::connectSystemDevice(const std::string& identifier)
{
    calls.push_back("systemConnect " + identifier);
    if (systemConnectConnects)
        setSystemConnected(identifier, true);
}

std::optional<BleError> FakeBleCentral::disconnectSystemDevice(const std::string& identifier)
{
    calls.push_back("systemDisconnect " + identifier);
    // A refusal leaves the device connected, so the caller still finds it so in systemDevices().
    if (systemDisconnectError)
        return systemDisconnectError;
    setSystemConnected(identifier, false);
    return std::nullopt;
}

std::optional<BleError> FakeBleCentral::activateSystemMIDI(const std::string& identifier)
{
    calls.push_back("activate " + identifier);
    // Counted whether or not activationError makes the attempt fail.
    ++activations;
    return activationError;
}

} // namespace ostrel
