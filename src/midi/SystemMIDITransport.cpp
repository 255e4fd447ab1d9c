/*
 * Connects the program to the system's MIDI ports and, for an MD-BT01, drives the Bluetooth
 * connector that restores its route. Input passes from the system's thread into a shared input box
 * and from there in batches to the main queue; endpoint changes take the same hop before the lists
 * are refreshed. The selected pair is usable only after the round-trip verifier has proved it, and
 * the verifier's outcome sets the status text and tells the connector whether to recover. The
 * connector is optional, so its users check for null.
 */
#include "midi/SystemMIDITransport.h"

#include "midi/AlsaSequencerMidiSystem.h"
#include "midi/ble/BLEMIDIConnector.h"

#include <fmt/format.h>

namespace ostrel {

namespace {
// Read in the constructor and written by the setter; with another key, a user's saved choice would
// no longer be found.
const char* const autoReconnectKey = "pcm91BLEAutoReconnect";

// What a user can do when the sequencer cannot be opened: the usual causes on a desktop are a
// missing kernel module and a device node the user may not open.
std::string systemMIDIProblem(const MIDITransportError& error)
{
    // The error's own text already ends in a full stop, so the advice follows as a new sentence.
    return "The system's MIDI (the ALSA sequencer) could not be opened: " + std::string(error.what()) +
           " Nothing can be sent to or received from the VOR 91. Load the sequencer module (sudo modprobe "
           "snd-seq), check that /dev/snd/seq exists and that your user may open it (add yourself to the audio "
           "group with sudo usermod -aG audio $USER and log in again), then start the program again.";
}
} // namespace

SystemMIDITransport::ConnectorFactory SystemMIDITransport::blueZConnectorFactory(MainQueue& queue,
                                                                                 UserDefaults& defaults)
{
    // Both references are kept in the returned function, so the queue and the defaults must
    // outlive it.
    return [&queue, &defaults](BLEMIDIConnecting::Callbacks callbacks) {
        return BLEMIDIConnector::makeWithBlueZ(queue, defaults, std::move(callbacks));
    };
}

std::shared_ptr<SystemMIDITransport> SystemMIDITransport::create(Environment environment)
{
    // Construction and start are separate steps because start calls weak_from_this, which yields
    // an empty pointer until a shared_ptr owns the object.
    std::shared_ptr<SystemMIDITransport> transport(new SystemMIDITransport(std::move(environment)));
    transport->start();
    return transport;
}

// The main queue and the defaults are dereferenced at once and kept, so both must be non-null and
// outlive the transport. A missing system or clock is replaced by the real one.
SystemMIDITransport::SystemMIDITransport(Environment environment)
    : queue_(*environment.mainQueue),
      defaults_(*environment.defaults),
      system_(environment.system ? std::move(environment.system) : std::make_unique<AlsaSequencerMidiSystem>()),
      makeConnector_(std::move(environment.makeConnector)),
      wallClock_(environment.wallClock ? std::move(environment.wallClock) : WallClock(systemNow)),
      developerEnvironment_(std::move(environment.developerEnvironment)),
      inputBox_(std::make_shared<MIDIInputBox>(std::move(environment.inputQueue)))
{
    // Without a saved choice, automatic reconnection is on.
    bleAutoReconnectEnabled_.set(defaults_.boolValue(autoReconnectKey).value_or(true));
}

SystemMIDITransport::~SystemMIDITransport()
{
    // Ports and client go first, so no input or hot-plug arrives for a transport being torn down.
    system_.reset();
}

void SystemMIDITransport::start()
{
    recordConnectionStatus(bleConnectionStatus_);

    std::weak_ptr<SystemMIDITransport> weakSelf = weak_from_this();
    std::weak_ptr<MIDIInputBox> weakBox = inputBox_;
    MainQueue* queue = &queue_;
    // The batch moves to the main queue with weak pointers only, so one still queued when the
    // transport goes away does not prolong its life. The queue itself is a plain pointer and must
    // last longer.
    inputBox_->setOnBatch([queue, weakSelf, weakBox](MIDIInputBox::Batch batch) {
        queue->async([batch = std::move(batch), weakSelf, weakBox]() mutable {
            deliverInputBatch(std::move(batch), weakSelf, weakBox);
        });
    });

    auto onEndpointsChanged = [queue, weakSelf] {
        queue->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->refreshEndpoints();
        });
    };
    // The input thread does no more than hand the connected source's bytes to the input box.
    auto onInput = [box = inputBox_, accepted = acceptedSource_](uint32_t source, std::span<const uint8_t> bytes,
                                                                int64_t packetCount) {
        if (accepted->load() != int64_t(source))
            return;
        // The span is only a view of the caller's bytes, so they are copied before being handed
        // over to another thread.
        box->enqueue(std::vector<uint8_t>(bytes.begin(), bytes.end()), packetCount);
    };
    struct Step {
        const char* operation;
        std::function<MidiStatus()> run;
    };
    // The order matters: the ports belong to the client. The first failure ends start, and the
    // later steps are not run.
    const Step steps[] = {
        {"MIDI client creation", [&] { return system_->createClient("Cantorel", onEndpointsChanged); }},
        {"MIDI input creation", [&] { return system_->createInputPort("VOR 91 Input", onInput); }},
        {"MIDI output creation", [&] { return system_->createOutputPort("VOR 91 Output"); }},
    };
    for (const auto& step : steps) {
        if (auto error = step.run()) {
            // From here on the transport exists without system MIDI: outputPortReady_ is not set,
            // no connector is made, and the stored problem is what bluetoothUnavailableReason
            // looks at first.
            creationError_ = MIDITransportError::osStatus(step.operation, error->code, error->description);
            systemMIDIProblem_ = systemMIDIProblem(*creationError_);
            statusText_ = creationError_->what();
            // The history says so too: without the system's MIDI no Bluetooth connector starts.
            recordConnectionStatus(*systemMIDIProblem_);
            return;
        }
    }
    // Set only after all three steps have succeeded.
    outputPortReady_ = true;

    refreshEndpoints();
    statusText_ = isRouteBound() ? "MIDI endpoints are bound \u00B7 waiting to verify the VOR 91 data path"
                                 : "Select VOR 91 MIDI endpoints";

    const auto verify = developerEnvironment_.find("PCM91_SESSION_VERIFY");
    // The first variable counts only with the value "1"; the second counts by being present, even
    // when empty. Either one leaves bleConnector_ null.
    if ((verify != developerEnvironment_.end() && verify->second == "1") ||
        developerEnvironment_.count("PCM91_GUIDE_CAPTURE_DIR")) {
        recordConnectionStatus("BLE MIDI disabled for headless verification");
        return;
    }
    createConnector();
    if (bleAutoReconnectEnabled_)
        applyAutomaticBLEReconnection();
    else
        recordConnectionStatus("Automatic BLE MIDI reconnection is off");
}

void SystemMIDITransport::createConnector()
{
    // An empty factory is a valid setup and means a transport without Bluetooth recovery.
    if (!makeConnector_)
        return;
    // The transport owns the connector and the connector receives these callbacks, so strong
    // pointers here would form a cycle and neither would be destroyed.
    std::weak_ptr<SystemMIDITransport> weak = weak_from_this();
    MainQueue* queue = &queue_;
    BLEMIDIConnecting::Callbacks callbacks;
    callbacks.onStatus = [weak](const std::string& message) {
        auto self = weak.lock();
        if (!self)
            return;
        self->recordConnectionStatus(message);
        // A verified route keeps its status text; news from the connector then goes only into the
        // connection status and its history.
        if (!(self->isRouteBound() && *self->routeVerificationState_ == MIDIRouteVerificationState::verified))
            self->statusText_ = message;
    };
    callbacks.onActivated = [weak, queue] {
        auto self = weak.lock();
        if (!self)
            return;
        // Looks at once for ports that are already there, before the delayed attempts.
        self->refreshEndpoints();
        // The system needs a moment to publish the adapter's ports; look again a few times.
        for (Seconds delay : {0.5, 1.5, 3.0})
            queue->asyncAfter(delay, [weak] {
                if (auto later = weak.lock())
                    later->refreshEndpoints();
            });
    };
    callbacks.onMIDIData = [weak](const std::vector<uint8_t>& bytes) {
        // Bytes read directly over Bluetooth join the same box as the system's input, so both take
        // one path to the main queue. Each call counts as one packet.
        if (auto self = weak.lock())
            self->inputBox_->enqueue(bytes, 1);
    };
    callbacks.isMIDIRegistered = [weak] {
        auto self = weak.lock();
        return self && self->isMIDIRegistered();
    };
    callbacks.isMIDIRoutingReady = [weak] {
        auto self = weak.lock();
        return self && self->isMIDIRoutingReady();
    };
    callbacks.automaticReconnectIsEnabled = [weak] {
        auto self = weak.lock();
        return self && *self->bleAutoReconnectEnabled_;
    };
    bleConnector_ = makeConnector_(std::move(callbacks));
    // Without a system bus the connector could never work: the transport goes on without one, and
    // says so once.
    if (bleConnector_)
        if (auto reason = bleConnector_->unavailableReason()) {
            // The reason is a separate copy and outlives the connector dropped here. It is stored
            // because there is no connector left to ask later.
            bleConnector_.reset();
            bluetoothUnavailable_ = *reason;
            recordConnectionStatus(*reason + " Nothing searches for the MD-BT01.");
        }
}

std::optional<std::string> SystemMIDITransport::bluetoothUnavailableReason() const
{
    // Checked first, since no connector is created when the system's MIDI failed to open. After
    // that comes the reason remembered from a dropped connector, then the answer of a live one.
    if (systemMIDIProblem_)
        return "Bluetooth MIDI needs the system's MIDI, which could not be opened.";
    if (bluetoothUnavailable_)
        return bluetoothUnavailable_;
    if (bleConnector_)
        return bleConnector_->unavailableReason();
    return std::nullopt;
}

bool SystemMIDITransport::isMIDIRegistered()
{
    refreshEndpoints();
    for (const auto& device : system_->devices()) {
        if (device.isOffline)
            continue;
        // The names are tested as one text, with spaces to keep them apart: "MD-BT01" and "Port 1"
        // become "MD-BT01 Port 1".
        std::string joined;
        for (const auto& name : device.names) {
            if (!joined.empty())
                joined += ' ';
            joined += name;
        }
        if (namesMentionMDBT01(joined))
            return true;
    }
    return false;
}

bool SystemMIDITransport::isMIDIRoutingReady()
{
    refreshEndpoints();
    // Direct Bluetooth entries do not count: the question is whether the system itself offers
    // online MD-BT01 ports, and it must do so for both input and output.
    auto usable = [](const std::vector<MIDIEndpointDescriptor>& list) {
        return std::any_of(list.begin(), list.end(), [](const auto& d) {
            return d.isYamahaMDBT01() && !d.isOffline && !d.isDirectBluetooth;
        });
    };
    return usable(sources_) && usable(destinations_);
}

void SystemMIDITransport::recordConnectionStatus(const std::string& message)
{
    bleConnectionStatus_ = message;
    // The current status changes on every call, but the published history is replaced only when
    // the journal reports that it took the entry.
    if (connectionStatusJournal_.record(message, wallClock_()))
        connectionStatusHistory_ = connectionStatusJournal_.entries();
}

void SystemMIDITransport::setBleAutoReconnectEnabled(bool enabled)
{
    // Set before the call below, because applyAutomaticBLEReconnection returns at once while the
    // setting is off.
    bleAutoReconnectEnabled_ = enabled;
    defaults_.set(autoReconnectKey, enabled);
    if (!enabled) {
        if (bleConnector_)
            bleConnector_->stop();
        recordConnectionStatus("Automatic BLE MIDI reconnection is off");
    } else {
        applyAutomaticBLEReconnection();
    }
}

// Brings selection and connector in line with the setting. A selected MD-BT01 route is watched if
// verified and otherwise recovered; without one, foreign endpoints are deselected and the
// connector starts looking for the adapter.
void SystemMIDITransport::applyAutomaticBLEReconnection()
{
    if (!bleAutoReconnectEnabled_)
        return;
    refreshEndpoints();
    if (isMDBT01RouteSelected()) {
        if (!bleConnector_)
            return;
        // A proven route is only monitored; starting a recovery could disturb a working
        // connection.
        if (*routeVerificationState_ == MIDIRouteVerificationState::verified) {
            bleConnector_->monitorVerifiedRoute();
        } else {
            bleConnector_->start();
            // The route may have failed before the connector was started, so it is told of the
            // failure now.
            if (*routeVerificationState_ == MIDIRouteVerificationState::unresponsive)
                bleConnector_->routeVerificationFailed(selectedSourceIsDirect());
        }
        return;
    }
    // While automatic reconnection is on, only an MD-BT01 route stays selected.
    if (selectedSourceID_->has_value()) {
        // Offline entries are included in the search, so an MD-BT01 that is away for the moment
        // keeps its selection.
        const auto* source = findByID(sources_, selectedSourceID_, false);
        if (!source || !source->isYamahaMDBT01()) {
            // selectSource may throw; the exception is dropped so that the destination check and
            // the connector start below still take place.
            try {
                selectSource(std::nullopt);
            } catch (const std::exception&) {
            }
        }
    }
    if (selectedDestinationID_->has_value()) {
        const auto* destination = findByID(destinations_, selectedDestinationID_, false);
        if (!destination || !destination->isYamahaMDBT01())
            clearDestinationSelection();
    }
    const auto unavailable = bluetoothUnavailableReason();
    statusText_ = unavailable ? "Waiting for MD-BT01 MIDI input/output endpoints \u00B7 " + *unavailable
                              : std::string("Waiting for MD-BT01 MIDI input/output endpoints");
    if (bleConnector_)
        bleConnector_->start();
}

// The result points into the given list and is valid only while that list is unchanged, so it must
// not be kept across a refresh. Null means no id or no match.
const MIDIEndpointDescriptor* SystemMIDITransport::findByID(const std::vector<MIDIEndpointDescriptor>& list,
                                                            const std::optional<std::string>& id,
                                                            bool onlineOnly) const
{
    if (!id)
        return nullptr;
    for (const auto& d : list)
        if (d.id == *id && (!onlineOnly || !d.isOffline))
            return &d;
    return nullptr;
}

bool SystemMIDITransport::selectedSourceIsDirect() const
{
    const auto* source = findByID(sources_, selectedSourceID_, false);
    return source && source->isDirectBluetooth;
}

bool SystemMIDITransport::isRouteBound() const
{
    // Both ends must be online. With automatic reconnection on, both must also be an MD-BT01: a
    // USB pair is bound when the setting is off and not bound when it is on.
    const auto* source = findByID(sources_, selectedSourceID_, true);
    const auto* destination = findByID(destinations_, selectedDestinationID_, true);
    if (!source || !destination)
        return false;
    if (!bleAutoReconnectEnabled_)
        return true;
    return source->isYamahaMDBT01() && destination->isYamahaMDBT01();
}

bool SystemMIDITransport::isRoutingReady() const
{
    // Bound says the endpoints exist; ready also needs the device's answer to the probe.
    return isRouteBound() && *routeVerificationState_ == MIDIRouteVerificationState::verified;
}

MIDIOutputLinkKind SystemMIDITransport::selectedDestinationLinkKind() const
{
    return linkKindOfSelection(destinations_, selectedDestinationID_);
}

bool SystemMIDITransport::isReceivingSysEx() const
{
    // Batches still on their way to the main queue count as reception, so input is not taken for
    // finished while bytes wait to be delivered.
    return mainActorIsReceivingSysEx_ || inputBox_->pendingMainHandoffCount() > 0;
}

std::string SystemMIDITransport::inputFramingDiagnostics() const
{
    const auto* source = findByID(sources_, selectedSourceID_, true);
    // Tested before the general Bluetooth case, because only this route has its framing decoded by
    // the connector.
    if (source && source->isDirectBluetooth)
        return bleConnector_ ? bleConnector_->directInputFramingDiagnostics()
                             : "route=direct-GATT; connector diagnostics unavailable";
    if (source && (source->isLikelyBluetooth() || source->isYamahaMDBT01()))
        return "route=ALSA-BLE; packet lists already contain decoded MIDI bytes";
    return "route=ALSA-wired/USB; packet lists contain decoded MIDI bytes";
}

// --- Route verification ---------------------------------------------------------------------------

MIDIRouteRoundTripVerifier& SystemMIDITransport::verifier() const
{
    // Made on first use rather than in the constructor, where weak_from_this would still be empty.
    // Const getters come through here too, so asking for the generation can create it.
    if (routeRoundTripVerifier_)
        return *routeRoundTripVerifier_;
    // The callbacks change the transport, so they need a non-const pointer even though this method
    // is const.
    auto* self = const_cast<SystemMIDITransport*>(this);
    std::weak_ptr<SystemMIDITransport> weak = self->weak_from_this();
    routeRoundTripVerifier_ = MIDIRouteRoundTripVerifier::create(
        routeProbeTimeout,
        [weak](std::vector<uint8_t> probe, MIDISendCompletion completion) {
            if (auto transport = weak.lock())
                transport->sendSysEx(std::move(probe), false, std::move(completion));
        },
        MIDIRouteRoundTripVerifier::mainQueueScheduler(self->queue_));
    // Mirrors the verifier's state. The verifier reports a state change before it calls onVerified
    // or onFailure, so both handlers below already find the new state here.
    routeRoundTripVerifier_->onStateChange = [weak](MIDIRouteVerificationState state) {
        if (auto transport = weak.lock())
            transport->routeVerificationState_ = state;
    };
    routeRoundTripVerifier_->onVerified = [weak](uint64_t) {
        if (auto transport = weak.lock())
            transport->routeProofSucceeded();
    };
    routeRoundTripVerifier_->onFailure = [weak](uint64_t, const MIDIRouteVerificationFailure& failure) {
        if (auto transport = weak.lock())
            transport->routeProofFailed(failure);
    };
    return *routeRoundTripVerifier_;
}

uint64_t SystemMIDITransport::routeVerificationGeneration() const
{
    return verifier().generation();
}

void SystemMIDITransport::routeProofSucceeded()
{
    // An endpoint may have gone offline between the probe and its reply; success is then not
    // announced.
    if (!isRouteBound())
        return;
    statusText_ = "MIDI route verified \u00B7 VOR 91 answered the read-only route probe";
    if (isMDBT01RouteSelected()) {
        mdBT01RouteRecoveryPending_ = false;
        if (bleConnector_)
            bleConnector_->routeVerificationSucceeded();
        recordConnectionStatus("MD-BT01 connection restored \u00B7 VOR 91 answered the read-only route probe");
    }
}

void SystemMIDITransport::routeProofFailed(const MIDIRouteVerificationFailure& failure)
{
    // A clause without capital or full stop, since it is set into the middle of the sentences
    // below.
    std::string reason;
    switch (failure.kind) {
    case MIDIRouteVerificationFailure::Kind::sendFailed:
        reason = "the read-only VOR 91 route probe could not be sent (" + failure.message + ")";
        break;
    case MIDIRouteVerificationFailure::Kind::timedOut:
        // One decimal is shown: a time-out of 3 reads "3.0 s".
        reason = fmt::format("VOR 91 returned no data within {:.1f} s after the read-only route probe", failure.seconds);
        break;
    case MIDIRouteVerificationFailure::Kind::confirmedRequestReturnedNoData:
        reason = "a confirmed VOR 91 request completed with exactly 0 MIDI bytes returned";
        break;
    }
    statusText_ = "MIDI endpoints exist, but " + reason + ". The route is not verified.";
    // Other routes get the status text only, as the connector has nothing to reset for them.
    if (!isMDBT01RouteSelected())
        return;
    // Stays set until a later probe on an MD-BT01 route succeeds, and is set even when automatic
    // recovery is off.
    mdBT01RouteRecoveryPending_ = true;
    if (!bleAutoReconnectEnabled_) {
        recordConnectionStatus("MD-BT01 endpoints exist, but " + reason + ". Automatic recovery is off.");
        return;
    }
    recordConnectionStatus("MD-BT01 endpoints exist, but " + reason +
                           ". Resetting the system Bluetooth MIDI route\u2026");
    if (bleConnector_)
        bleConnector_->routeVerificationFailed(selectedSourceIsDirect());
}

void SystemMIDITransport::beginRouteRoundTripVerification(uint8_t deviceID)
{
    // The verifier must know the current pair before start, which refuses to run without a
    // binding.
    syncRouteVerificationBinding(false);
    if (!isRouteBound())
        return;
    // Calling this again is harmless, as start sends at most one probe per generation. The state
    // is checked as well because the probe can fail or be answered during start, and the outcome's
    // text must not be replaced by "verifying".
    if (!verifier().start(deviceID) || *routeVerificationState_ != MIDIRouteVerificationState::awaitingRoundTrip)
        return;
    const std::string line = "MIDI endpoints are bound \u00B7 verifying the VOR 91 data path with one read-only request\u2026";
    statusText_ = line;
    if (isMDBT01RouteSelected())
        recordConnectionStatus(line);
}

void SystemMIDITransport::routeVerificationConfigurationDidChange(uint8_t deviceID)
{
    if (!isRouteBound())
        return;
    // An earlier proof says nothing about the new configuration, and start would refuse a second
    // probe in the same generation, so the binding is renewed first.
    syncRouteVerificationBinding(true);
    beginRouteRoundTripVerification(deviceID);
}

void SystemMIDITransport::reportConfirmedRouteRequestReturnedNoData(uint64_t generation)
{
    // The caller passes the generation its request belonged to; the verifier ignores the report if
    // the route has been rebound since or is not verified.
    if (isRouteBound())
        verifier().reportConfirmedRequestReturnedNoData(generation);
}

} // namespace ostrel
