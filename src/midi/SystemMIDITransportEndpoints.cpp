/*
 * Keeps the endpoint lists, the selected pair and the route verifier in step as MIDI endpoints
 * come and go. refreshEndpoints rebuilds the lists, drops selections that vanished, tells the
 * Bluetooth connector about a lost MD-BT01, and then either takes the MD-BT01 pair or restores
 * saved choices. Both paths select through selectSource and selectDestination, which save the
 * choice and call syncRouteVerificationBinding. An explicit reconnect refreshes first, clears any
 * selection that is not the MD-BT01, invalidates the proof and hands over to the connector.
 */
#include "midi/SystemMIDITransport.h"

#include <fmt/format.h>

namespace ostrel {

namespace {
// Id and name are written and removed together. A name left behind on its own would let
// restoreSelection bring back an endpoint that had been deselected.
const char* const lastSourceIDKey = "pcm91LastMIDISourceID";
const char* const lastSourceNameKey = "pcm91LastMIDISourceName";
const char* const lastDestinationIDKey = "pcm91LastMIDIDestinationID";
const char* const lastDestinationNameKey = "pcm91LastMIDIDestinationName";
// Keeps the joined key unambiguous: without it, ids "a" and "bc" would give the same key as "ab"
// and "c".
const char unitSeparator = '\x1F';

// List order decides between several matches. The pointer refers into the list, so it is valid
// only while that list is unchanged; nullptr means no online entry matched.
const MIDIEndpointDescriptor* firstOnline(const std::vector<MIDIEndpointDescriptor>& list,
                                          const std::function<bool(const MIDIEndpointDescriptor&)>& matches)
{
    for (const auto& d : list)
        if (!d.isOffline && matches(d))
            return &d;
    return nullptr;
}

bool hasOnlineMDBT01(const std::vector<MIDIEndpointDescriptor>& list)
{
    return firstOnline(list, [](const auto& d) { return d.isYamahaMDBT01(); }) != nullptr;
}
} // namespace

// Both sides must be the MD-BT01. Offline entries count too, because the question is what is
// selected, not whether it can be used now.
bool SystemMIDITransport::isMDBT01RouteSelected() const
{
    const auto* source = findByID(sources_, selectedSourceID_, false);
    const auto* destination = findByID(destinations_, selectedDestinationID_, false);
    return source && source->isYamahaMDBT01() && destination && destination->isYamahaMDBT01();
}

void SystemMIDITransport::refreshEndpoints()
{
    // Must be read before the lists are replaced below, since the selected ids are looked up in
    // the current lists. Afterwards a vanished adapter could no longer be recognised as the one
    // that was selected.
    const bool wasMDBT01 = isMDBT01RouteSelected();
    const bool previousSourceDirect = selectedSourceIsDirect();
    if (wasMDBT01)
        lastKnownMDBT01RouteWasDirect_ = previousSourceDirect;
    const auto previousSourceID = *selectedSourceID_;
    const auto previousDestinationID = *selectedDestinationID_;

    std::vector<MIDIEndpointDescriptor> newSources;
    std::vector<MIDIEndpointDescriptor> newDestinations;
    // Without the output port the system contributes nothing, so only a direct Bluetooth route can
    // appear and any selected system endpoint is dropped further down.
    if (outputPortReady_) {
        for (const auto& p : system_->sources())
            newSources.push_back(makeEndpointDescriptor(p, MIDIEndpointDirection::source));
        for (const auto& p : system_->destinations())
            newDestinations.push_back(makeEndpointDescriptor(p, MIDIEndpointDirection::destination));
    }
    // The adapter is offered by one route at a time. When the system has both its input and output
    // online, the direct route is released; otherwise a ready direct connection adds its own pair.
    // One system side alone is not enough to give up the direct route.
    if (hasOnlineMDBT01(newSources) && hasOnlineMDBT01(newDestinations)) {
        if (bleConnector_)
            bleConnector_->releaseDirectRoute(); // the system offers the adapter itself
    } else if (bleConnector_ && bleConnector_->isDirectMIDIReady()) {
        newSources.push_back(directBluetoothEndpointDescriptor(MIDIEndpointDirection::source));
        newDestinations.push_back(directBluetoothEndpointDescriptor(MIDIEndpointDirection::destination));
    }
    sources_.setIfChanged(std::move(newSources));
    destinations_.setIfChanged(std::move(newDestinations));
    const bool mdbt01Present = hasOnlineMDBT01(sources_) && hasOnlineMDBT01(destinations_);

    // Only the live selection is dropped here. The saved id and name stay, so restoreSelection can
    // pick the endpoint again when it returns; selectSource(nullopt) would erase them.
    if (selectedSourceID_->has_value() && !findByID(sources_, selectedSourceID_, true)) {
        disconnectSource();
        selectedSourceID_ = std::nullopt;
        syncRouteVerificationBinding(false);
    }
    if (selectedDestinationID_->has_value() && !findByID(destinations_, selectedDestinationID_, true)) {
        selectedDestinationID_ = std::nullopt;
        syncRouteVerificationBinding(false);
    }

    // Runs once per loss: at least one selected side has just been cleared, so the next refresh
    // finds wasMDBT01 false.
    if (wasMDBT01 && !mdbt01Present) {
        mdBT01RouteRecoveryPending_ = true;
        const char* line = !bleAutoReconnectEnabled_
                               ? "MD-BT01 disappeared. Automatic BLE MIDI reconnection is off, so it is not being searched for."
                           : previousSourceDirect
                               ? "MD-BT01 disappeared. Automatic reconnection is searching for the adapter."
                               : "MD-BT01 disappeared. Automatic recovery is preparing a full Bluetooth MIDI route reset.";
        recordConnectionStatus(line);
        statusText_ = line;
        if (bleConnector_) {
            if (previousSourceDirect) {
                bleConnector_->adapterDisconnected(std::nullopt, false);
            } else {
                // The reset flag goes up before the connector is told of the loss, so it is
                // already set when adapterDisconnected runs.
                bleConnector_->setSystemRouteResetIsPending(true);
                bleConnector_->adapterDisconnected(std::nullopt, true);
            }
        }
    }

    const auto* s = firstOnline(sources_, [](const auto& d) { return d.isYamahaMDBT01(); });
    const auto* d = firstOnline(destinations_, [](const auto& e) { return e.isYamahaMDBT01(); });
    // With automatic reconnection on but only half of the pair online, restoreSelection still
    // considers nothing but the MD-BT01. With it off, both sides are restored independently.
    if (!(bleAutoReconnectEnabled_ && s && d)) {
        restoreSelection(MIDIEndpointDirection::source);
        restoreSelection(MIDIEndpointDirection::destination);
        syncRouteVerificationBinding(false);
        return;
    }

    // Take the MD-BT01 pair. Copies: a selection may publish new lists.
    const auto S = *s;
    const auto D = *d;
    std::optional<std::string> selectError;
    // An already selected source is left alone, because selectSource would disconnect it and raise
    // the input generation even for the same id. A failure is kept for the status line below
    // instead of ending the refresh.
    if (*selectedSourceID_ != S.id) {
        try {
            selectSource(S.id);
        } catch (const std::exception& error) {
            selectError = error.what();
        }
    }
    if (*selectedDestinationID_ != D.id)
        selectDestination(D.id);
    const bool direct = S.isDirectBluetooth || D.isDirectBluetooth;
    lastKnownMDBT01RouteWasDirect_ = direct;
    if (isRouteBound()) {
        syncRouteVerificationBinding(false);
        // The connector is asked only when the earlier proof went unanswered. If it reports true,
        // the same pair is bound under a new generation so that verification can start over.
        if (*routeVerificationState_ == MIDIRouteVerificationState::unresponsive && bleConnector_ &&
            bleConnector_->routeBecameReady())
            syncRouteVerificationBinding(true);
        if (*routeVerificationState_ == MIDIRouteVerificationState::awaitingRoundTrip) {
            const auto line = fmt::format("MD-BT01 {} are bound \u00B7 waiting for VOR 91 round-trip verification",
                                          direct ? "direct BLE input/output endpoints" : "ALSA input/output endpoints");
            recordConnectionStatus(line);
            // The journal gets the line on each refresh that is still waiting, but the status text
            // changes only for a new pair or a pending recovery. A refresh that finds the same two
            // ids and no recovery leaves the current status text in place.
            const bool pairChanged = previousSourceID != S.id || previousDestinationID != D.id;
            if (pairChanged || mdBT01RouteRecoveryPending_)
                statusText_ = line;
        }
        return;
    }
    // Reached when both endpoints are online but the route is still not bound. Recovery stays
    // pending and the connector is asked to schedule another attempt, with the line as its reason.
    mdBT01RouteRecoveryPending_ = true;
    std::string line = "MD-BT01 endpoints reappeared, but the MIDI route could not be bound";
    if (selectError)
        line += ": " + *selectError;
    line += ". Automatic reconnection will retry.";
    recordConnectionStatus(line);
    statusText_ = line;
    if (bleConnector_) {
        bleConnector_->setSystemRouteResetIsPending(true);
        bleConnector_->scheduleRecovery(line, true);
    }
}

// Candidates are tried in order: saved id, then saved name, then a fallback. With automatic
// reconnection on, a saved endpoint other than the MD-BT01 is discarded and only an online MD-BT01
// can replace it. With it off, the fallback is the first likely Bluetooth endpoint, then the first
// online one. Say the saved id is gone and the saved name is "Synth": an online "Synth" is taken
// when reconnection is off, but passed over when it is on.
void SystemMIDITransport::restoreSelection(MIDIEndpointDirection direction)
{
    const bool isSource = direction == MIDIEndpointDirection::source;
    if ((isSource ? *selectedSourceID_ : *selectedDestinationID_).has_value())
        return;
    // A copy, so that candidate keeps pointing at valid entries whatever is published meanwhile.
    const auto list = isSource ? *sources_ : *destinations_;
    const auto savedID = defaults_.stringValue(isSource ? lastSourceIDKey : lastDestinationIDKey);
    const auto savedName = defaults_.stringValue(isSource ? lastSourceNameKey : lastDestinationNameKey);
    const MIDIEndpointDescriptor* candidate = nullptr;
    if (savedID)
        candidate = firstOnline(list, [&](const auto& e) { return e.id == *savedID; });
    // An endpoint that came back under a new reference is found by its name.
    if (!candidate && savedName)
        candidate = firstOnline(list, [&](const auto& e) { return e.name == *savedName; });
    if (bleAutoReconnectEnabled_) {
        if (candidate && !candidate->isYamahaMDBT01())
            candidate = nullptr;
        if (!candidate)
            candidate = firstOnline(list, [](const auto& e) { return e.isYamahaMDBT01(); });
    } else if (!candidate) {
        candidate = firstOnline(list, [](const auto& e) { return e.isLikelyBluetooth(); });
        if (!candidate)
            candidate = firstOnline(list, [](const auto&) { return true; });
    }
    if (!candidate)
        return;
    const auto id = candidate->id;
    if (isSource) {
        // A failed attempt already leaves the source unselected, and swallowing the error lets the
        // refresh go on to the destination. A later refresh tries again.
        try {
            selectSource(id);
        } catch (const std::exception&) {
        }
    } else {
        selectDestination(id);
    }
}

// Binds the verifier when the route is bound and both ids are set, and unbinds it otherwise. Call
// it after any change to either id.
void SystemMIDITransport::syncRouteVerificationBinding(bool forceNewGeneration)
{
    if (isRouteBound() && selectedSourceID_->has_value() && selectedDestinationID_->has_value()) {
        const auto key = **selectedSourceID_ + unitSeparator + **selectedDestinationID_;
        // The input box moves to a new generation before the verifier binds, and the partial SysEx
        // state is cleared with it, so leftovers of earlier input do not carry over into the new
        // proof.
        if (forceNewGeneration) {
            inputBox_->raiseSourceGeneration();
            bufferedSysExByteCount_ = 0;
            mainActorIsReceivingSysEx_ = false;
        }
        auto& v = verifier();
        const auto previous = v.generation();
        const auto current = v.bind(**selectedSourceID_, **selectedDestinationID_, forceNewGeneration);
        routeVerificationBindingKey_ = key;
        // An equal generation means the pair was already bound. Staying silent then keeps repeated
        // calls from overwriting the status text or announcing the route to the connector again.
        if (current != previous) {
            const std::string line = "MIDI endpoints are bound \u00B7 waiting for VOR 91 round-trip verification";
            statusText_ = line;
            if (isMDBT01RouteSelected()) {
                recordConnectionStatus(line);
                if (bleConnector_)
                    bleConnector_->routeBecameReady();
            }
        }
        return;
    }
    // Either a remembered key or a verifier that is not unbound triggers the release, so a second
    // call on a released route does nothing.
    if (routeVerificationBindingKey_ || verifier().state() != MIDIRouteVerificationState::unbound) {
        routeVerificationBindingKey_.reset();
        verifier().unbind();
    }
}

void SystemMIDITransport::disconnectSource()
{
    // The input thread is told to accept nothing before the system connection is cut, so events
    // still on their way are refused. A direct Bluetooth source has no system connection and skips
    // this block, but the generation below is raised for it as well.
    if (connectedSource_) {
        acceptedSource_->store(-1);
        system_->disconnectSource(*connectedSource_);
        connectedSource_.reset();
    }
    inputBox_->raiseSourceGeneration();
    bufferedSysExByteCount_ = 0;
    mainActorIsReceivingSysEx_ = false;
}

// The old source is disconnected first, whatever happens next. The new id is set before it is
// looked up and connected, so each failure path takes it back and releases the verifier before
// throwing.
void SystemMIDITransport::selectSource(const std::optional<std::string>& id)
{
    disconnectSource();
    selectedSourceID_ = id;
    if (!id) {
        defaults_.remove(lastSourceIDKey);
        defaults_.remove(lastSourceNameKey);
        statusText_ = "MIDI input disconnected";
        syncRouteVerificationBinding(false);
        return;
    }
    const auto* found = findByID(sources_, id, true);
    if (!found) {
        selectedSourceID_ = std::nullopt;
        syncRouteVerificationBinding(false);
        throw MIDITransportError::sourceNotFound();
    }
    const auto entry = *found;
    // A direct Bluetooth source needs no sequencer connection, so connectedSource_ stays empty and
    // acceptedSource_ stays at -1.
    if (!entry.isDirectBluetooth) {
        if (auto error = outputPortReady_ ? system_->connectSource(entry.reference)
                                          : MidiStatus(MidiSystemError{-19, "No such device"})) {
            selectedSourceID_ = std::nullopt;
            syncRouteVerificationBinding(false);
            throw MIDITransportError::osStatus("MIDI input connection", error->code, error->description);
        }
        connectedSource_ = entry.reference;
        // Widened to 64 bits so that no reference can equal the -1 that means none: the largest
        // 32-bit value becomes 4294967295.
        acceptedSource_->store(int64_t(entry.reference));
    }
    // Saved only once the connection has succeeded, so a failed attempt does not replace the last
    // working choice.
    defaults_.set(lastSourceIDKey, entry.id);
    defaults_.set(lastSourceNameKey, entry.name);
    statusText_ = entry.isDirectBluetooth ? std::string("Listening directly to MD-BT01 over BLE")
                                          : "Listening to " + entry.name;
    syncRouteVerificationBinding(false);
}

// Nothing is connected here; the method records the id. Defaults and status text are updated only
// when the id belongs to an online entry.
void SystemMIDITransport::selectDestination(const std::optional<std::string>& id)
{
    selectedDestinationID_ = id;
    if (!id) {
        defaults_.remove(lastDestinationIDKey);
        defaults_.remove(lastDestinationNameKey);
    } else if (const auto* entry = findByID(destinations_, id, true)) {
        defaults_.set(lastDestinationIDKey, entry->id);
        defaults_.set(lastDestinationNameKey, entry->name);
        statusText_ = "Output set to " + entry->name;
    }
    syncRouteVerificationBinding(false);
}

// Erases the saved choice too, so a later restoreSelection cannot find the old destination by its
// id or name. Unlike selectDestination, it touches only the selection and defaults before syncing
// the verifier.
void SystemMIDITransport::clearDestinationSelection()
{
    selectedDestinationID_ = std::nullopt;
    defaults_.remove(lastDestinationIDKey);
    defaults_.remove(lastDestinationNameKey);
    syncRouteVerificationBinding(false);
}

void SystemMIDITransport::reconnectBluetoothMIDI()
{
    if (!bleAutoReconnectEnabled_) {
        recordConnectionStatus("Automatic BLE MIDI reconnection is off");
        return;
    }
    // A reconnection that cannot run leaves the route as it is, proven or not.
    if (const auto unavailable = bluetoothUnavailableReason()) {
        recordConnectionStatus("Reconnect MD-BT01 now cannot run: " + *unavailable);
        return;
    }
    // Brings the lists and selections up to date first, since everything below judges the route by
    // them. This may already select the MD-BT01 pair or notice its loss.
    refreshEndpoints();
    // If the pair is selected, its source tells whether the route is direct; if not, the last
    // known answer is used. After a direct route has dropped out, for example, this still yields
    // true, and reconnectNow gets that value.
    const bool direct = isMDBT01RouteSelected() ? selectedSourceIsDirect() : lastKnownMDBT01RouteWasDirect_;
    lastKnownMDBT01RouteWasDirect_ = direct;
    // Frees both sides from other endpoints, including their saved ids and names. Deselecting with
    // nullopt returns before the lookup in selectSource, so neither of its errors can be thrown
    // here.
    if (selectedSourceID_->has_value()) {
        const auto* source = findByID(sources_, selectedSourceID_, false);
        if (!source || !source->isYamahaMDBT01())
            selectSource(std::nullopt);
    }
    if (selectedDestinationID_->has_value()) {
        const auto* destination = findByID(destinations_, selectedDestinationID_, false);
        if (!destination || !destination->isYamahaMDBT01())
            clearDestinationSelection();
    }
    // Any earlier proof is withdrawn before the connector starts resetting, so the route does not
    // count as verified on the strength of the old connection.
    verifier().invalidateForExplicitRecovery();
    mdBT01RouteRecoveryPending_ = true;
    const std::string line = "Reconnect now requested \u00B7 resetting the MD-BT01 route before verification";
    statusText_ = line;
    recordConnectionStatus(line);
    if (bleConnector_)
        bleConnector_->reconnectNow(direct);
}

} // namespace ostrel
