#pragma once

#include "midi/ble/BLEMIDIAutoReconnectCoordinator.h"
#include "midi/ble/BLEMIDIDirectError.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"
#include "midi/ble/BleCentral.h"
#include "midi/ble/DirectBLEIngressCapture.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class UserDefaults;

// Told once when a send on the direct route is over: no error for success.
using BLEMIDIDirectCompletion = std::function<void(const std::optional<BLEMIDIDirectError>&)>;

// What the connector asks of the transport that owns it. Each callback may re-read the endpoints,
// and so call back into the connector before it returns.
struct BLEMIDIConnectorCallbacks {
    std::function<void(const std::string&)> onStatus;            // a Bluetooth status line for the user
    std::function<void()> onActivated;                           // re-read the MIDI endpoints now
    std::function<void(const std::vector<uint8_t>&)> onMIDIData; // bytes received on the direct route
    std::function<bool()> isMIDIRegistered;                      // ALSA offers MD-BT01 ports now
    std::function<bool()> isMIDIRoutingReady;                    // the selected pair is usable MD-BT01 ALSA ports
    std::function<bool()> automaticReconnectIsEnabled;           // the user's automatic reconnection setting
};

// Brings the Yamaha MD-BT01 Bluetooth LE MIDI adapter into a state in which the transport can talk
// through it, and brings it back when it is lost. Three ways lead there:
//  1. the system route: BlueZ connects the adapter and bluetoothd's MIDI plugin publishes it as an
//     ALSA sequencer port (what start() tries first);
//  2. its own scan and connection, after which it waits for that ALSA port and then lets go of the
//     adapter, leaving the one BlueZ link to the port (the recovery operation discoverAdapter);
//  3. the direct route: where no ALSA port appears (bluetoothd without its MIDI plugin), it reads
//     and writes the BLE-MIDI characteristic of its own connection itself.
// A system route that does not answer the VOR 91 is repaired by a Disconnect -> Connect reset (the
// recovery operation resetSystemRoute). Main thread only.
class BLEMIDIAutoConnector : public BleCentralDelegate, public std::enable_shared_from_this<BLEMIDIAutoConnector> {
public:
    static constexpr const char* midiServiceUUID = "03B80E5A-EDE8-4B33-A751-6CE34EC4C700";
    static constexpr const char* midiCharacteristicUUID = "7772E5DB-3868-4112-A1A9-F2669D106BF3";
    // The remembered adapter: its Bluetooth address, and its name beside it.
    static constexpr const char* lastPeripheralIdentifierKey = "pcm91LastBLEMIDIPeripheralUUID";
    static constexpr const char* lastPeripheralNameKey = "pcm91LastBLEMIDIPeripheralName";

    static std::shared_ptr<BLEMIDIAutoConnector> create(MainQueue& queue, UserDefaults& defaults,
                                                        std::shared_ptr<BleCentral> central,
                                                        BLEMIDIConnectorCallbacks callbacks);

    // What the transport calls.
    void start();
    void stop();
    void monitorVerifiedRoute();
    bool routeBecameReady();
    void routeVerificationSucceeded();
    void routeVerificationFailed(bool isDirect);
    void reconnectNow(bool isDirect);
    void sendDirect(std::vector<uint8_t> bytes, BLEMIDIDirectCompletion completion);
    void releaseDirectRoute();
    std::string directInputFramingDiagnostics() const;
    bool isDirectMIDIReady() const { return isDirectMIDIReady_; }
    BLEMIDIAutoReconnectCoordinator& reconnectCoordinator();
    bool systemRouteResetIsPending() const { return systemRouteResetIsPending_; }
    void setSystemRouteResetIsPending(bool pending) { systemRouteResetIsPending_ = pending; }
    bool isRunning() const { return isRunning_; }
    // Why this computer's Bluetooth cannot be used at all; none while it can.
    std::optional<std::string> bluetoothUnavailableReason() const { return central_->unavailableReason(); }

    // Bluetooth's reports.
    void centralDidUpdateState(BluetoothState state) override;
    void centralDidDiscover(const BlePeripheralInfo& peripheral) override;
    void centralDidConnect(const std::string& identifier) override;
    void peripheralDidDiscoverServices(const std::string& identifier, const std::optional<BleError>& error) override;
    void peripheralDidDiscoverCharacteristics(const std::string& identifier, const std::string& serviceUUID,
                                              const std::optional<BleError>& error) override;
    void peripheralDidUpdateNotificationState(const std::string& identifier, const std::string& characteristicUUID,
                                              const std::optional<BleError>& error) override;
    void peripheralDidUpdateValue(const std::string& identifier, const std::string& characteristicUUID,
                                  const std::vector<uint8_t>& value, const std::optional<BleError>& error) override;
    void peripheralDidWriteValue(const std::string& identifier, const std::string& characteristicUUID,
                                 const std::optional<BleError>& error) override;
    void peripheralIsReadyToSendWriteWithoutResponse(const std::string& identifier) override;
    void centralDidFailToConnect(const std::string& identifier, const std::optional<BleError>& error) override;
    void centralDidDisconnect(const std::string& identifier, const std::optional<BleError>& error) override;

    BLEMIDIAutoConnector(MainQueue& queue, UserDefaults& defaults, std::shared_ptr<BleCentral> central,
                         BLEMIDIConnectorCallbacks callbacks);

private:
    enum class SystemRouteResetStage { disconnecting, reconnecting };

    struct WriteRequest {
        std::deque<std::vector<uint8_t>> packets;
        BLEMIDIDirectCompletion completion;
    };

    // Connection (this file's core)
    void publishBluetoothState(BluetoothState state);
    void scanForAdapter();
    void scanTimedOut(const UUID& token);
    bool isMDBT01Candidate(const BlePeripheralInfo& peripheral) const;
    void connect(const std::string& identifier, const std::string& name);
    void connectionTimedOut(const std::string& identifier, const UUID& token);
    void failConnection(const std::string& identifier, const std::string& message);
    void activateSystemDriver(const std::string& identifier);
    void awaitSystemEndpoints(const std::string& identifier, int attempt);
    void releaseScannerConnection(const std::string& identifier);
    void finishSystemRouteHandoff();
    void rememberAdapter(const std::string& identifier);
    void reportFailure(const std::string& message, bool requiresRouteReset);
    void dropDirectRouteForRecovery();
    // Fails the pending sends, ends the direct route and drops this program's connection.
    void dropOwnConnection();
    bool isActive(const std::string& identifier) const;
    bool isConnectingOrConnected(const std::string& identifier) const;
    // Runs work on the main queue after the delay, while the connector still exists.
    void after(Seconds delay, std::function<void(BLEMIDIAutoConnector&)> work);

    // System route
    void beginSystemConnect();
    void pollSystemBluetoothWindow(const UUID& token, int attempt);
    void beginSystemRouteReset();
    void advanceSystemRouteReset(const UUID& token, int attempt);
    void finishResetStep(const UUID& token, int attempt);
    void revealSystemRecoveryPanel(const std::string& reason);
    void completeSystemRouteReset();
    std::optional<std::string> findRowButton(bool disconnect) const;
    void openSystemWindow();
    void closeSystemWindow();
    void clearSystemRouteResetState();
    void abandonSystemRouteReset();

    // Direct route
    void beginDirectStabilization(const std::string& identifier);
    void finishDirectStabilization(const std::string& identifier, const UUID& token);
    void recordDirectIngress(const std::vector<uint8_t>& raw, const std::vector<uint8_t>& decoded);
    void pumpWrites();
    void finishActiveWrite(const std::optional<BLEMIDIDirectError>& result);
    void failPendingWrites(const BLEMIDIDirectError& error);
    static bool isEditBufferRequest(const std::vector<uint8_t>& bytes);

    MainQueue& queue_;
    UserDefaults& defaults_;
    BLEMIDIConnectorCallbacks callbacks_;
    std::shared_ptr<BleCentral> central_;
    std::optional<std::string> activePeripheral_;
    std::optional<BleCharacteristic> midiCharacteristic_;
    std::map<std::string, std::string> retainedPeripherals_; // identifier -> display name
    std::set<std::string> handedOffIdentifiers_;
    UUID searchToken_ = UUID::random();
    int driverActivationCount_ = 0;
    BLEMIDIReceiveDecoder receiveDecoder_;
    std::optional<DirectBLEIngressCapture> activeDirectIngressCapture_;
    std::optional<DirectBLEIngressCapture> lastCompletedDirectIngressCapture_;
    std::optional<DirectBLEIngressCapture> lastSubstantialDirectIngressCapture_;
    int64_t directReadCaptureGeneration_ = 0;
    std::vector<uint8_t> lastDirectRawNotification_;
    std::vector<uint8_t> lastDirectDecodedPacket_;
    std::deque<std::shared_ptr<WriteRequest>> writeRequests_;
    std::shared_ptr<WriteRequest> activeWriteRequest_;
    bool waitingForWriteResponse_ = false;
    bool isDirectMIDIReady_ = false;
    UUID directReadinessToken_ = UUID::random();
    UUID systemConnectionToken_ = UUID::random();
    bool systemWindowIsOpen_ = false; // the system device list is being watched
    Seconds lastSystemConnectClick_;
    UUID systemRouteResetToken_ = UUID::random();
    std::optional<SystemRouteResetStage> systemRouteResetStage_;
    bool systemRouteDisconnectWasRequested_ = false;
    bool systemRouteConnectWasRequested_ = false;
    bool systemDriverDisconnectWasRequested_ = false;
    bool systemRecoveryPanelWasRevealed_ = false;
    bool systemRouteResetIsPending_ = false;
    bool isRunning_ = false;
    std::shared_ptr<BLEMIDIAutoReconnectCoordinator> reconnectCoordinator_;
};

} // namespace ostrel
