/*
 * Finds the MD-BT01 adapter over Bluetooth LE, checks that it offers MIDI and hands its link to
 * the system's ALSA route, or carries MIDI directly when no port appears. Control moves through
 * the central's reports: discovery, connection, services, characteristics, then driver activation
 * and a poll for endpoints. Delayed work is not cancelled, so renewed tokens and state checks make
 * outdated timers do nothing. Failures go to the reconnect coordinator, which calls back to scan
 * again or to reset the system route. Connectors must be made with create, because timers and
 * callbacks hold weak references to a shared owner.
 */
#include "midi/ble/BLEMIDIAutoConnector.h"

#include "midi/ble/DeviceNameMatching.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ostrel {

// The delegate is set here and not in the constructor, because a shared pointer to the connector
// exists only once construction is complete.
std::shared_ptr<BLEMIDIAutoConnector> BLEMIDIAutoConnector::create(MainQueue& queue, UserDefaults& defaults,
                                                                   std::shared_ptr<BleCentral> central,
                                                                   BLEMIDIConnectorCallbacks callbacks)
{
    auto connector = std::make_shared<BLEMIDIAutoConnector>(queue, defaults, central, std::move(callbacks));
    central->setDelegate(connector);
    return connector;
}

// Minus infinity makes the last click infinitely long ago, so no elapsed-time check can mistake a
// new connector for one that has just clicked.
BLEMIDIAutoConnector::BLEMIDIAutoConnector(MainQueue& queue, UserDefaults& defaults,
                                           std::shared_ptr<BleCentral> central, BLEMIDIConnectorCallbacks callbacks)
    : queue_(queue), defaults_(defaults), callbacks_(std::move(callbacks)), central_(std::move(central)),
      lastSystemConnectClick_(-std::numeric_limits<Seconds>::infinity())
{
}

// Runs the work on the main queue if the connector still exists by then. Nothing cancels it, so
// work that can become outdated must carry a token or check the state itself.
void BLEMIDIAutoConnector::after(Seconds delay, std::function<void(BLEMIDIAutoConnector&)> work)
{
    std::weak_ptr<BLEMIDIAutoConnector> weak = weak_from_this();
    queue_.asyncAfter(delay, [weak, work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

// Built on first use, because weak_from_this gives an empty reference while the constructor is
// running. The callbacks hold the connector weakly, so owning the coordinator does not form a
// cycle.
BLEMIDIAutoReconnectCoordinator& BLEMIDIAutoConnector::reconnectCoordinator()
{
    if (!reconnectCoordinator_) {
        std::weak_ptr<BLEMIDIAutoConnector> weak = weak_from_this();
        reconnectCoordinator_ = BLEMIDIAutoReconnectCoordinator::create(
            [weak] {
                auto self = weak.lock();
                // Recovery needs both the user's setting and a running connector, so stop() turns
                // this off without touching the setting.
                return self && self->callbacks_.automaticReconnectIsEnabled() && self->isRunning_;
            },
            [weak](const std::string& status) {
                if (auto self = weak.lock())
                    self->callbacks_.onStatus(status);
            },
            [weak](BLEMIDIRecoveryOperation operation) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (operation == BLEMIDIRecoveryOperation::discoverAdapter) {
                    self->scanForAdapter();
                } else {
                    // The owed reset starts now. Leaving the flag set would make routeBecameReady
                    // refuse the route even after the reset had finished.
                    self->systemRouteResetIsPending_ = false;
                    self->beginSystemRouteReset();
                }
            },
            BLEMIDIAutoReconnectCoordinator::defaultRetryDelays(),
            BLEMIDIAutoReconnectCoordinator::mainQueueScheduler(queue_));
    }
    return *reconnectCoordinator_;
}

// The flag tells the coordinator whether a plain search is enough or the system's own Bluetooth
// route must be reset first.
void BLEMIDIAutoConnector::reportFailure(const std::string& message, bool requiresRouteReset)
{
    reconnectCoordinator().scheduleRecovery(message, requiresRouteReset);
}

// Identifiers are compared without regard to case, so a remembered or reported address may differ
// in letter case. With no active peripheral the answer is false.
bool BLEMIDIAutoConnector::isActive(const std::string& identifier) const
{
    return activePeripheral_ && equalsIgnoringCase(*activePeripheral_, identifier);
}

bool BLEMIDIAutoConnector::isConnectingOrConnected(const std::string& identifier) const
{
    const auto state = central_->peripheralState(identifier);
    return state == BlePeripheralState::connecting || state == BlePeripheralState::connected;
}

void BLEMIDIAutoConnector::rememberAdapter(const std::string& identifier)
{
    const auto known = retainedPeripherals_.find(identifier);
    // An adapter with no recorded name, or an empty one, is stored under the model name.
    const std::string name = known != retainedPeripherals_.end() && !known->second.empty() ? known->second : "MD-BT01";
    defaults_.set(lastPeripheralIdentifierKey, identifier);
    defaults_.set(lastPeripheralNameKey, name);
}

// MARK: Bluetooth state

void BLEMIDIAutoConnector::publishBluetoothState(BluetoothState state)
{
    switch (state) {
    case BluetoothState::unknown: callbacks_.onStatus("Waiting for Bluetooth…"); break;
    case BluetoothState::resetting: callbacks_.onStatus("Bluetooth is restarting…"); break;
    case BluetoothState::unsupported: callbacks_.onStatus("Bluetooth LE is unavailable on this computer"); break;
    case BluetoothState::unauthorized: callbacks_.onStatus("Bluetooth permission is required for MD-BT01"); break;
    case BluetoothState::poweredOff: callbacks_.onStatus("Bluetooth is off"); break;
    case BluetoothState::poweredOn: callbacks_.onStatus("Bluetooth is ready"); break;
    default: callbacks_.onStatus("Bluetooth state is unavailable"); break;
    }
}

void BLEMIDIAutoConnector::centralDidUpdateState(BluetoothState state)
{
    if (state == BluetoothState::poweredOn) {
        // Bluetooth may come on while the connector is stopped; that alone must not start any
        // work.
        if (isRunning_)
            beginSystemConnect();
        return;
    }
    publishBluetoothState(state);
}

// MARK: Start, stop, monitoring

void BLEMIDIAutoConnector::start()
{
    // Makes a repeated start harmless: a scan or connection in progress keeps its timers and
    // recovery state. A connector that is running but idle starts afresh.
    if (isRunning_ && (central_->isScanning() || (activePeripheral_ && isConnectingOrConnected(*activePeripheral_))))
        return;
    reconnectCoordinator().resetRecovery();
    isRunning_ = true;
    driverActivationCount_ = 0;
    const BluetoothState state = central_->state();
    if (state == BluetoothState::poweredOn)
        beginSystemConnect();
    else
        publishBluetoothState(state); // the report that Bluetooth is on starts the work
}

void BLEMIDIAutoConnector::stop()
{
    // Cleared first, so that recovery is already disabled while the rest is torn down.
    isRunning_ = false;
    reconnectCoordinator().resetRecovery();
    // Scan and connection timers still queued hold the old token and will return without acting.
    searchToken_ = UUID::random();
    driverActivationCount_ = 0;
    systemConnectionToken_ = UUID::random();
    clearSystemRouteResetState();
    systemRouteResetIsPending_ = false;
    closeSystemWindow();
    central_->stopScan();
    // Comes before onActivated, so that the transport looks at its endpoints again with our own
    // connection already gone.
    dropOwnConnection();
    callbacks_.onActivated();
}

void BLEMIDIAutoConnector::monitorVerifiedRoute()
{
    if (!callbacks_.automaticReconnectIsEnabled()) {
        reconnectCoordinator().automaticReconnectWasDisabled();
        return;
    }
    // The route may have been bound without start() being called, yet recovery is allowed only
    // while this is set.
    isRunning_ = true;
    reconnectCoordinator().monitorVerifiedRoute();
}

// MARK: Scanning and choosing the adapter

void BLEMIDIAutoConnector::scanForAdapter()
{
    if (!isRunning_ || !callbacks_.automaticReconnectIsEnabled()) {
        reconnectCoordinator().automaticReconnectWasDisabled();
        return;
    }
    const BluetoothState state = central_->state();
    // A scan cannot start now. Only the status is published, and no retry is scheduled, since a
    // report that Bluetooth is on starts the work again.
    if (state != BluetoothState::poweredOn) {
        publishBluetoothState(state);
        return;
    }
    if (activePeripheral_ && isConnectingOrConnected(*activePeripheral_))
        return;
    // Ties the 15-second timeout to this scan alone. If a second scan starts at 10 s, the first
    // timer fires at 15 s, finds another token and leaves the new scan to run until 25 s.
    searchToken_ = UUID::random();
    callbacks_.onStatus("Scanning for Yamaha MD-BT01…");
    central_->scanForPeripherals(midiServiceUUID);
    after(15.0, [token = searchToken_](BLEMIDIAutoConnector& self) { self.scanTimedOut(token); });
}

void BLEMIDIAutoConnector::scanTimedOut(const UUID& token)
{
    if (token != searchToken_)
        return; // connecting to a found adapter renewed the token
    // The system may have bound the adapter by itself during the scan, in which case finding
    // nothing is no failure.
    if (callbacks_.isMIDIRoutingReady()) {
        routeBecameReady();
        callbacks_.onActivated();
        return;
    }
    central_->stopScan();
    if (activePeripheral_ && central_->peripheralState(*activePeripheral_) == BlePeripheralState::connecting) {
        central_->cancelConnection(*activePeripheral_);
        activePeripheral_.reset();
    }
    reportFailure("MD-BT01 was not found during the scan.", false);
}

bool BLEMIDIAutoConnector::isMDBT01Candidate(const BlePeripheralInfo& peripheral) const
{
    // The remembered address wins over any name.
    if (const auto remembered = defaults_.stringValue(lastPeripheralIdentifierKey);
        remembered && equalsIgnoringCase(*remembered, peripheral.identifier))
        return true;
    // The advertised name is preferred to the cached one, and a device with neither gives an empty
    // text that matches nothing. The search texts are lower case, so the match depends on how
    // normalisedDeviceText folds its input.
    const std::string name = normalisedDeviceText(peripheral.advertisedName.value_or(peripheral.name.value_or("")));
    return name.find("md-bt01") != std::string::npos || name.find("md bt01") != std::string::npos;
}

void BLEMIDIAutoConnector::centralDidDiscover(const BlePeripheralInfo& peripheral)
{
    if (!isMDBT01Candidate(peripheral))
        return;
    const std::string name = peripheral.advertisedName.value_or(peripheral.name.value_or("MD-BT01"));
    // Stored before connecting, because rememberAdapter later looks the name up by identifier.
    retainedPeripherals_[peripheral.identifier] = name;
    connect(peripheral.identifier, name);
}

// MARK: Connection

void BLEMIDIAutoConnector::connect(const std::string& identifier, const std::string& name)
{
    // An adapter can be discovered several times in one scan; repeats must not restart the attempt
    // or its timeout.
    if (isActive(identifier) && central_->peripheralState(identifier) != BlePeripheralState::disconnected)
        return; // an attempt is under way
    // One renewal does two jobs: it voids the scan's timeout and marks the connection timeout set
    // below.
    searchToken_ = UUID::random();
    central_->stopScan();
    // A mark left from an earlier hand-off would make a loss of this new connection look like a
    // deliberate release, and no search would follow.
    handedOffIdentifiers_.erase(identifier);
    activePeripheral_ = identifier;
    // What the last connection left behind is cleared, so a half-decoded message or an old
    // characteristic cannot carry over into this one.
    midiCharacteristic_.reset();
    directReadinessToken_ = UUID::random();
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    callbacks_.onStatus("Connecting to " + name + "…");
    central_->connect(identifier);
    after(15.0, [identifier, token = searchToken_](BLEMIDIAutoConnector& self) {
        self.connectionTimedOut(identifier, token);
    });
}

void BLEMIDIAutoConnector::connectionTimedOut(const std::string& identifier, const UUID& token)
{
    // The token rules out a later attempt, and the state rules out one that has already connected:
    // connecting does not renew the token, so the timer still fires for a successful link.
    if (token != searchToken_ || central_->peripheralState(identifier) != BlePeripheralState::connecting)
        return;
    central_->cancelConnection(identifier);
    activePeripheral_.reset();
    midiCharacteristic_.reset();
    reportFailure("MD-BT01 connection timed out.", false);
}

void BLEMIDIAutoConnector::centralDidConnect(const std::string& identifier)
{
    activePeripheral_ = identifier;
    // Keeps the name found at discovery and fills in the model name only for an adapter that has
    // no entry yet.
    retainedPeripherals_.try_emplace(identifier, "MD-BT01");
    callbacks_.onStatus("MD-BT01 connected · verifying BLE MIDI service…");
    central_->discoverServices(identifier, midiServiceUUID);
}

void BLEMIDIAutoConnector::peripheralDidDiscoverServices(const std::string& identifier,
                                                         const std::optional<BleError>& error)
{
    // Reports can arrive late for a peripheral that has been dropped or replaced; acting on them
    // would fail the current connection.
    if (!isActive(identifier))
        return;
    if (error) {
        failConnection(identifier, "MD-BT01 service discovery failed: " + error->description());
        return;
    }
    const auto services = central_->services(identifier);
    const bool offersMIDI = std::any_of(services.begin(), services.end(), [](const std::string& uuid) {
        return equalsIgnoringCase(uuid, midiServiceUUID);
    });
    if (!offersMIDI) {
        failConnection(identifier, "MD-BT01 does not expose the BLE MIDI service.");
        return;
    }
    callbacks_.onStatus("MD-BT01 MIDI service found · checking MIDI I/O…");
    central_->discoverCharacteristics(identifier, midiServiceUUID, midiCharacteristicUUID);
}

void BLEMIDIAutoConnector::peripheralDidDiscoverCharacteristics(const std::string& identifier,
                                                                const std::string& serviceUUID,
                                                                const std::optional<BleError>& error)
{
    if (!isActive(identifier) || !equalsIgnoringCase(serviceUUID, midiServiceUUID))
        return;
    if (error) {
        failConnection(identifier, "MD-BT01 MIDI I/O discovery failed: " + error->description());
        return;
    }
    const auto characteristics = central_->characteristics(identifier, midiServiceUUID);
    const auto io = std::find_if(characteristics.begin(), characteristics.end(), [](const BleCharacteristic& c) {
        return equalsIgnoringCase(c.uuid, midiCharacteristicUUID);
    });
    if (io == characteristics.end()) {
        failConnection(identifier, "MD-BT01 BLE MIDI I/O characteristic was not found.");
        return;
    }
    // Kept for awaitSystemEndpoints, which needs to know whether the characteristic can notify if
    // it has to fall back to direct MIDI.
    midiCharacteristic_ = *io;
    callbacks_.onStatus("MD-BT01 MIDI I/O confirmed · activating ALSA…");
    // Notification is not turned on here: bluetoothd's MIDI plugin reads the characteristic for the
    // ALSA port, and a second reader would double every message.
    activateSystemDriver(identifier);
}

void BLEMIDIAutoConnector::failConnection(const std::string& identifier, const std::string& message)
{
    // Direct readiness is withdrawn before the link is cancelled, so that nothing treats the route
    // as usable during the teardown.
    directReadinessToken_ = UUID::random();
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    midiCharacteristic_.reset();
    if (isConnectingOrConnected(identifier))
        central_->cancelConnection(identifier);
    // Compared first, so that failing one peripheral does not clear another that has become
    // active.
    if (isActive(identifier))
        activePeripheral_.reset();
    reportFailure(message, false);
    callbacks_.onActivated();
}

// MARK: Hand-off to the system route

void BLEMIDIAutoConnector::activateSystemDriver(const std::string& identifier)
{
    searchToken_ = UUID::random();
    central_->stopScan();
    activePeripheral_ = identifier;
    ++driverActivationCount_;
    if (const auto error = central_->activateSystemMIDI(identifier)) {
        central_->cancelConnection(identifier);
        activePeripheral_.reset();
        midiCharacteristic_.reset();
        // Set before the failure is reported, since the recovery callback clears it when the reset
        // begins. Until then routeBecameReady turns down endpoints that appear.
        systemRouteResetIsPending_ = true;
        reportFailure("BlueZ could not activate MD-BT01 (" + error->description() + ").", true);
        return;
    }
    // Remembered only after BlueZ has accepted the request, so an adapter that failed earlier does
    // not become the preferred address.
    rememberAdapter(identifier);
    callbacks_.onStatus("BLE link ready · asking BlueZ for MIDI endpoints…");
    awaitSystemEndpoints(identifier, 0);
}

// Polls every half second. Together with the request from activateSystemDriver, attempts 2 and 4
// make three requests, at about 0, 1 and 2 s; attempt 6, at about 3 s, gives up on ALSA.
void BLEMIDIAutoConnector::awaitSystemEndpoints(const std::string& identifier, int attempt)
{
    if (!isActive(identifier) || central_->peripheralState(identifier) != BlePeripheralState::connected)
        return; // a disconnection is handled by its own report
    // Called before the check below, so that the transport has re-read its endpoints by the time
    // it is asked whether the MIDI port is registered.
    callbacks_.onActivated();
    if (callbacks_.isMIDIRegistered()) {
        // Marked before the release, so that the disconnection it may cause is recognised as our
        // own.
        handedOffIdentifiers_.insert(identifier);
        callbacks_.onStatus("MD-BT01 registered with ALSA · releasing scanner connection…");
        after(0.1, [identifier](BLEMIDIAutoConnector& self) { self.releaseScannerConnection(identifier); });
        return;
    }
    if (!isActive(identifier))
        return; // the transport let go of it while re-reading its endpoints
    if (attempt > 5) {
        // No ALSA port after three requests: this bluetoothd has no MIDI plugin, so nobody else
        // reads the characteristic and the connector carries the MIDI itself. The direct route
        // begins when BlueZ reports notification on.
        if (midiCharacteristic_ && midiCharacteristic_->canNotify) {
            // The connection is kept and polling ends here, because the direct route uses this
            // same link.
            callbacks_.onStatus("No ALSA port appeared for MD-BT01 · starting direct BLE MIDI…");
            central_->setNotifyValue(identifier, midiCharacteristicUUID, true);
            return;
        }
        central_->cancelConnection(identifier);
        activePeripheral_.reset();
        midiCharacteristic_.reset();
        systemRouteResetIsPending_ = true;
        reportFailure("ALSA did not create MD-BT01 input/output after three activation requests.", true);
        callbacks_.onActivated();
        return;
    }
    if (attempt == 2 || attempt == 4) {
        ++driverActivationCount_;
        // A failed repeat only changes the status; polling goes on, since the port may still come
        // from an earlier request.
        if (const auto error = central_->activateSystemMIDI(identifier))
            callbacks_.onStatus("BlueZ BLE-MIDI activation attempt " + std::to_string(driverActivationCount_) +
                                " failed (" + error->description() + ")");
        else
            callbacks_.onStatus("Creating MD-BT01 MIDI endpoints… attempt " + std::to_string(driverActivationCount_));
    }
    after(0.5,
          [identifier, attempt](BLEMIDIAutoConnector& self) { self.awaitSystemEndpoints(identifier, attempt + 1); });
}

void BLEMIDIAutoConnector::releaseScannerConnection(const std::string& identifier)
{
    // Let go without dropping the link: the ALSA port lives on it.
    if (central_->peripheralState(identifier) == BlePeripheralState::connected)
        central_->releaseConnection(identifier);
    // Another adapter may have become active during the short delay, so only this one is cleared.
    if (isActive(identifier))
        activePeripheral_.reset();
    callbacks_.onActivated();
}

void BLEMIDIAutoConnector::finishSystemRouteHandoff()
{
    // Pending scan and connection timeouts must not report a failure now that a route exists.
    searchToken_ = UUID::random();
    central_->stopScan();
    systemConnectionToken_ = UUID::random(); // ends the system connect poll
    closeSystemWindow();
    // All three conditions matter: there must be a connection of ours, it must not be carrying
    // MIDI, and it must still be up or coming up.
    if (activePeripheral_ && !isDirectMIDIReady_ && isConnectingOrConnected(*activePeripheral_)) {
        // A direct route in use is left alone; any other connection of ours is handed to ALSA.
        handedOffIdentifiers_.insert(*activePeripheral_);
        central_->releaseConnection(*activePeripheral_);
        activePeripheral_.reset();
        midiCharacteristic_.reset();
    }
}

// MARK: Failures and disconnections

void BLEMIDIAutoConnector::centralDidFailToConnect(const std::string& /*identifier*/,
                                                   const std::optional<BleError>& error)
{
    directReadinessToken_ = UUID::random();
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    // Writes still waiting can no longer complete, so their senders are told now, with the cause
    // if there is one.
    failPendingWrites(error ? BLEMIDIDirectError::connectionFailed(error->description())
                            : BLEMIDIDirectError::disconnected());
    activePeripheral_.reset();
    midiCharacteristic_.reset();
    callbacks_.onActivated();
    // Reported last, when the active peripheral and its characteristic are gone, so that a
    // recovery started from here sees no old attempt.
    reportFailure("MD-BT01 connection failed" + (error ? ": " + error->description() : std::string()) + ".", false);
}

void BLEMIDIAutoConnector::centralDidDisconnect(const std::string& identifier, const std::optional<BleError>& error)
{
    directReadinessToken_ = UUID::random();
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    failPendingWrites(BLEMIDIDirectError::disconnected());
    // Erasing tests the mark and uses it up in one step: the first disconnection after a hand-off
    // is taken as intended, and a second one counts as a loss and starts recovery.
    if (handedOffIdentifiers_.erase(identifier) > 0) {
        // The connector let go of it itself: no search starts.
        if (callbacks_.isMIDIRoutingReady())
            routeBecameReady();
        else
            reconnectCoordinator().scannerHandedOff();
    } else {
        if (isActive(identifier))
            activePeripheral_.reset();
        midiCharacteristic_.reset();
        reconnectCoordinator().adapterDisconnected(error ? std::optional(error->description()) : std::nullopt, false);
    }
    callbacks_.onActivated();
}

// MARK: Route readiness, verification, reconnect now

bool BLEMIDIAutoConnector::routeBecameReady()
{
    if (systemRouteResetIsPending_)
        return false; // a reset is owed and will run
    if (!systemRouteResetStage_) {
        finishSystemRouteHandoff();
        reconnectCoordinator().routeBound("ALSA input/output endpoints");
        return true;
    }
    // Endpoints seen at this stage may be the ones about to disappear, so they prove nothing about
    // the new connection.
    if (*systemRouteResetStage_ == SystemRouteResetStage::disconnecting)
        return false;
    // Both are needed: Connect must have been requested, and the row must show the button that
    // findRowButton(true) looks for. Either alone leaves the reset unfinished.
    if (systemRouteConnectWasRequested_ && findRowButton(true)) {
        completeSystemRouteReset();
        return true;
    }
    return false;
}

void BLEMIDIAutoConnector::routeVerificationSucceeded()
{
    // The device answered through endpoints that came back after the reset's Connect, before
    // BlueZ's word that the adapter is connected reached us: the reset did its work.
    if (systemRouteResetStage_ == SystemRouteResetStage::reconnecting && systemRouteConnectWasRequested_)
        completeSystemRouteReset();
    // Clears whatever stage is left, as a verified round trip outranks any reset that is still
    // open or owed.
    clearSystemRouteResetState();
    systemRouteResetIsPending_ = false;
    systemConnectionToken_ = UUID::random();
    closeSystemWindow();
    reconnectCoordinator().connectionRestored("VOR 91 round-trip verified");
}

void BLEMIDIAutoConnector::dropDirectRouteForRecovery()
{
    // dropOwnConnection leaves this token alone, so it is renewed here to keep an old scan or
    // connection timeout from interfering with the recovery.
    searchToken_ = UUID::random();
    dropOwnConnection();
}

void BLEMIDIAutoConnector::dropOwnConnection()
{
    // Waiting senders get their failure before the link and its state are taken away.
    failPendingWrites(BLEMIDIDirectError::disconnected());
    directReadinessToken_ = UUID::random();
    isDirectMIDIReady_ = false;
    receiveDecoder_.reset();
    // The link is cancelled while its identifier is still known; clearing activePeripheral_ first
    // would leave the connection open.
    if (activePeripheral_ && isConnectingOrConnected(*activePeripheral_))
        central_->cancelConnection(*activePeripheral_);
    activePeripheral_.reset();
    midiCharacteristic_.reset();
}

// A system route that does not answer needs a reset of the system's connection, while a direct one
// is our own link, so dropping it and searching again is enough.
void BLEMIDIAutoConnector::routeVerificationFailed(bool isDirect)
{
    if (!isRunning_)
        return;
    if (!callbacks_.automaticReconnectIsEnabled()) {
        reconnectCoordinator().automaticReconnectWasDisabled();
        return;
    }
    if (!isDirect) {
        abandonSystemRouteReset();
        // Follows the abandoned reset, so the flag stands for the new one, and comes before the
        // report that may start it.
        systemRouteResetIsPending_ = true;
        reportFailure("MD-BT01 endpoints were bound, but VOR 91 did not answer the verification probe.", true);
        return;
    }
    dropDirectRouteForRecovery();
    reportFailure("The direct MD-BT01 route was bound, but VOR 91 did not answer its verification probe.", false);
}

void BLEMIDIAutoConnector::reconnectNow(bool isDirect)
{
    if (!callbacks_.automaticReconnectIsEnabled()) {
        reconnectCoordinator().automaticReconnectWasDisabled();
        return;
    }
    // An explicit request also revives a stopped connector; without this the coordinator's check
    // would refuse the recovery.
    isRunning_ = true;
    if (isDirect) {
        dropDirectRouteForRecovery();
    } else {
        // A second request must not restart a reset halfway through its Disconnect and Connect
        // steps, so it only changes the status.
        if (systemRouteResetStage_) {
            callbacks_.onStatus("Reconnect now was requested; the system Bluetooth MIDI Disconnect -> Connect reset is "
                                "already in progress.");
            return;
        }
        abandonSystemRouteReset();
    }
    // Must be set before recoverNow: the recovery callback clears the flag when the reset begins,
    // and a later write could mark a reset as owed that has already started.
    systemRouteResetIsPending_ = !isDirect;
    reconnectCoordinator().recoverNow("Reconnect now was requested for MD-BT01.", !isDirect);
    callbacks_.onActivated();
}

} // namespace ostrel
