// The system Bluetooth MIDI route of the MD-BT01: BlueZ connects the adapter and bluetoothd's MIDI
// plugin publishes it as an ALSA port. The connector watches the system's device list the way a
// user would watch a Bluetooth settings window: a known MD-BT01 that is disconnected offers
// Connect, a connected one offers Disconnect.
#include "midi/ble/BLEMIDIAutoConnector.h"

#include "midi/ble/DeviceNameMatching.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <limits>

namespace ostrel {
namespace {

// Works as two polling loops over the system's device list, one step every half second. The
// connect loop presses Connect and gives up after about a minute; the reset loop moves from
// disconnecting to reconnecting and goes on until the route is ready or its token is replaced.
// Both read the list through findRowButton and share systemWindowIsOpen_, so a connect does not
// start while the list is in use. Each loop carries a token, and replacing the member token is how
// a running loop is stopped.
constexpr Seconds kStepInterval = 0.5;
constexpr Seconds kConnectPressSpacing = 4.0;

} // namespace

void BLEMIDIAutoConnector::openSystemWindow()
{
    // The flag keeps the calls paired: the list is opened only when closed, and closed only when
    // open, however often these two methods are called.
    if (!systemWindowIsOpen_)
        central_->openSystemDeviceList();
    systemWindowIsOpen_ = true;
}

void BLEMIDIAutoConnector::closeSystemWindow()
{
    if (systemWindowIsOpen_)
        central_->closeSystemDeviceList();
    systemWindowIsOpen_ = false;
}

void BLEMIDIAutoConnector::clearSystemRouteResetState()
{
    // A step already scheduled still holds the old token and returns when it runs.
    // systemRouteResetIsPending_ is not touched here.
    systemRouteResetToken_ = UUID::random();
    systemRouteResetStage_.reset();
    systemRouteDisconnectWasRequested_ = false;
    systemRouteConnectWasRequested_ = false;
    systemDriverDisconnectWasRequested_ = false;
    systemRecoveryPanelWasRevealed_ = false;
}

// Stops both loops, since the reset token and the connection token are each replaced before the
// list is closed.
void BLEMIDIAutoConnector::abandonSystemRouteReset()
{
    clearSystemRouteResetState();
    systemConnectionToken_ = UUID::random();
    closeSystemWindow();
}

// Returns the identifier of a device that offers the wanted action: a connected one for Disconnect
// (true), a disconnected one for Connect (false). With the list closed there is no answer,
// whatever the devices' state.
std::optional<std::string> BLEMIDIAutoConnector::findRowButton(bool disconnect) const
{
    if (!systemWindowIsOpen_)
        return std::nullopt;
    const auto devices = central_->systemDevices();
    const auto remembered = defaults_.stringValue(lastPeripheralIdentifierKey);
    auto offers = [&](const BleSystemDevice& d) { return d.connected == disconnect; };
    // The remembered adapter first, then any device whose name reads md-bt01.
    if (remembered && !remembered->empty()) {
        const auto known = std::find_if(devices.begin(), devices.end(), [&](const BleSystemDevice& d) {
            return equalsIgnoringCase(d.identifier, *remembered);
        });
        if (known != devices.end() && offers(*known))
            return known->identifier;
    }
    for (const auto& device : devices) {
        if (offers(device) && normalisedDeviceText(device.name).find("md-bt01") != std::string::npos)
            return device.identifier;
    }
    return std::nullopt;
}

// MARK: System connect

void BLEMIDIAutoConnector::beginSystemConnect()
{
    if (!isRunning_ || central_->state() != BluetoothState::poweredOn)
        return;
    // A route that is already usable needs no scan, so the device list is not opened.
    if (callbacks_.isMIDIRoutingReady()) {
        routeBecameReady();
        callbacks_.onActivated();
        return;
    }
    if (systemWindowIsOpen_)
        return; // a reset or a poll is using it
    systemConnectionToken_ = UUID::random();
    // Minus infinity makes the time since the last press infinite, so the first Connect need not
    // wait for the spacing.
    lastSystemConnectClick_ = -std::numeric_limits<Seconds>::infinity();
    openSystemWindow();
    callbacks_.onStatus("System Bluetooth MIDI scan is looking for MD-BT01…");
    pollSystemBluetoothWindow(systemConnectionToken_, 0);
}

void BLEMIDIAutoConnector::pollSystemBluetoothWindow(const UUID& token, int attempt)
{
    if (!isRunning_ || token != systemConnectionToken_ || !systemWindowIsOpen_)
        return;
    if (callbacks_.isMIDIRoutingReady()) {
        routeBecameReady();
        callbacks_.onActivated();
        return;
    }
    const auto connectable = findRowButton(false);
    // Steps come every 0.5 s but presses at least 4 s apart, so a device still listed as
    // disconnected just after a press is given time to connect.
    if (connectable && queue_.now() - lastSystemConnectClick_ >= kConnectPressSpacing) {
        lastSystemConnectClick_ = queue_.now();
        callbacks_.onStatus("MD-BT01 found · performing system Connect…");
        central_->connectSystemDevice(*connectable);
        callbacks_.onActivated();
    } else if (callbacks_.isMIDIRegistered()) {
        callbacks_.onStatus("MD-BT01 is Connected · waiting for ALSA input/output…");
    }
    // Attempts count from 0, so the step numbered 120 is the last: 120 waits of 0.5 s, about 60
    // seconds. The list is closed before the failure is reported, because beginSystemConnect does
    // nothing while it is open.
    if (attempt > 119) {
        closeSystemWindow();
        reportFailure("System Bluetooth MIDI did not find a usable MD-BT01 route.", false);
        return;
    }
    after(kStepInterval,
          [token, attempt](BLEMIDIAutoConnector& self) { self.pollSystemBluetoothWindow(token, attempt + 1); });
}

// MARK: System route reset

void BLEMIDIAutoConnector::beginSystemRouteReset()
{
    // The stage doubles as the sign that a reset is running, so a second request only repeats the
    // status and does not restart the work.
    if (systemRouteResetStage_) {
        callbacks_.onStatus("The MD-BT01 system route is unavailable or carries no VOR 91 reply; the Bluetooth MIDI "
                            "Disconnect -> Connect reset is already in progress.");
        return;
    }
    searchToken_ = UUID::random();
    central_->stopScan();
    // Stops a connect loop that is still running, which would otherwise press Connect during the
    // Disconnect stage.
    systemConnectionToken_ = UUID::random();
    closeSystemWindow();
    // Has to come before the stage is set, because it clears the stage. It also creates the token
    // that the first step is given.
    clearSystemRouteResetState();
    systemRouteResetStage_ = SystemRouteResetStage::disconnecting;
    lastSystemConnectClick_ = -std::numeric_limits<Seconds>::infinity();
    openSystemWindow();
    callbacks_.onStatus("The MD-BT01 system MIDI route is unavailable or did not answer the VOR 91 route probe. "
                        "Resetting Bluetooth MIDI (Disconnect -> Connect)…");
    advanceSystemRouteReset(systemRouteResetToken_, 0);
}

void BLEMIDIAutoConnector::advanceSystemRouteReset(const UUID& token, int attempt)
{
    if (!isRunning_ || token != systemRouteResetToken_ || !systemRouteResetStage_ || !systemWindowIsOpen_)
        return;
    const auto connectable = findRowButton(false);
    const auto disconnectable = findRowButton(true);

    if (*systemRouteResetStage_ == SystemRouteResetStage::disconnecting) {
        // A device offering Connect is already disconnected, so the stage is passed even if no
        // Disconnect was requested.
        bool confirmed = connectable.has_value();
        if (!confirmed && systemRouteDisconnectWasRequested_) {
            // After a request, the loss of the usable route is accepted as proof too, for a device
            // that has not shown up as connectable.
            confirmed = !callbacks_.isMIDIRoutingReady();
            // Asking re-reads the endpoints, which may complete or clear the reset.
            if (token != systemRouteResetToken_ || systemRouteResetStage_ != SystemRouteResetStage::disconnecting)
                return;
        }
        if (confirmed) {
            systemRouteResetStage_ = SystemRouteResetStage::reconnecting;
            callbacks_.onStatus("MD-BT01 system Disconnect confirmed · waiting for Connect…");
            // Runs the first reconnecting step at once, with the count back at 0. The stage has
            // changed, so the call cannot come back to this branch.
            advanceSystemRouteReset(token, 0);
            return;
        }
        if (!systemRouteDisconnectWasRequested_ && disconnectable) {
            systemRouteDisconnectWasRequested_ = true;
            callbacks_.onStatus("MD-BT01 route did not answer · performing system Disconnect…");
            central_->disconnectSystemDevice(*disconnectable);
            // Step 4 comes about two seconds into the stage. This branch also runs when a listed
            // Disconnect was requested earlier but has not been confirmed by then. It is tried
            // once per reset, and a failure shows the instructions while the polling goes on.
            callbacks_.onActivated();
        } else if (attempt >= 4 && !systemDriverDisconnectWasRequested_) {
            // The adapter is not listed as connected: ask BlueZ to disconnect the remembered one.
            systemDriverDisconnectWasRequested_ = true;
            const auto remembered = defaults_.stringValue(lastPeripheralIdentifierKey);
            if (!remembered || remembered->empty()) {
                revealSystemRecoveryPanel("The MD-BT01 Bluetooth identifier is unavailable.");
            } else if (const auto error = central_->disconnectSystemDevice(*remembered)) {
                revealSystemRecoveryPanel("BlueZ could not request Disconnect (" + error->description() + ").");
            } else {
                systemRouteDisconnectWasRequested_ = true;
                callbacks_.onStatus("MD-BT01 system Disconnect requested through BlueZ · waiting for confirmation…");
            }
        }
        finishResetStep(token, attempt);
        return;
    }

    // Success takes three things: Connect was requested by this reset, the device is listed as
    // connected, and the selected ports are usable. A connected device without its ports keeps the
    // loop waiting.
    if (systemRouteConnectWasRequested_ && disconnectable) {
        const bool ready = callbacks_.isMIDIRoutingReady();
        // Asking for readiness can lead back into the connector and end or restart the reset, so
        // the answer is used only if this reset is still in the same stage.
        if (token != systemRouteResetToken_ || systemRouteResetStage_ != SystemRouteResetStage::reconnecting)
            return;
        if (ready) {
            // The reset is closed before the endpoints are re-read, so that callback does not find
            // it still in progress.
            completeSystemRouteReset();
            callbacks_.onActivated();
            return;
        }
    } else if (!systemRouteConnectWasRequested_ && connectable &&
               queue_.now() - lastSystemConnectClick_ >= kConnectPressSpacing) {
        lastSystemConnectClick_ = queue_.now();
        // Connect is pressed once per reset; later steps only wait for the result.
        systemRouteConnectWasRequested_ = true;
        callbacks_.onStatus("MD-BT01 system Disconnect confirmed · performing Connect…");
        central_->connectSystemDevice(*connectable);
        callbacks_.onActivated();
    }
    finishResetStep(token, attempt);
}

void BLEMIDIAutoConnector::finishResetStep(const UUID& token, int attempt)
{
    // Step 20 is about ten seconds into a stage. The instructions appear at most once per reset
    // from here, and not if an earlier problem has already shown them.
    if (attempt >= 20 && !systemRecoveryPanelWasRevealed_)
        revealSystemRecoveryPanel("Automatic system Bluetooth MIDI reset has not completed.");
    // The polling has no end of its own, so the count stops at 10,000 to avoid overflow. That is
    // well above the thresholds of 4 and 20, which still hold.
    const int next = std::min(attempt + 1, 10'000);
    after(kStepInterval, [token, next](BLEMIDIAutoConnector& self) { self.advanceSystemRouteReset(token, next); });
}

void BLEMIDIAutoConnector::revealSystemRecoveryPanel(const std::string& reason)
{
    // There is no system window to bring forward: the user is sent to the desktop's own settings,
    // while the automatic steps go on reading the system's state, whoever changes it.
    systemRecoveryPanelWasRevealed_ = true;
    callbacks_.onStatus(reason + " In your desktop's Bluetooth settings, click Disconnect for MD-BT01, "
                                 "wait until Connect appears, then click Connect. The route will be "
                                 "reported as restored only after VOR 91 answers the verification probe.");
}

void BLEMIDIAutoConnector::completeSystemRouteReset()
{
    // Cleared first, so that the steps that follow see no reset running and any step still
    // scheduled is stale.
    clearSystemRouteResetState();
    finishSystemRouteHandoff();
    reconnectCoordinator().routeBound("ALSA endpoints rebound after system Disconnect and Connect");
}

} // namespace ostrel
