#pragma once

#include "editor/session/reading/QuietReadHost.h"
#include "editor/session/reading/ReplyIntakeHost.h"
#include "editor/session/reading/SoundAdoptionHost.h"
#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/reading/ReadingRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMSysExHeader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// Everything the reading classes (the Current Edit Buffer reads and their replies, the quiet wait,
// the start-up read, the reply intakes, the loads into the device and the adoption of a reply) ask
// of the rest of the session. The device's own state is asked of the DeviceLink beside it, and the
// device side (the ingress, program selection) is handed to them by the Link; this is the
// session's states and the other concerns. Implemented once by the session's wiring; the folder's
// tests fake it. A class that needs only one part of it takes that part: the reply intakes
// (ReplyIntakeHost), the quiet wait (QuietReadHost), the baseline (SoundAdoptionHost).
class ReadingHost : public ReplyIntakeHost, public QuietReadHost, public SoundAdoptionHost {
public:
    ~ReadingHost() override = default;

    // ---- The route, the transport and its input
    // The selected route answered as a PCM 90 when its product was proven.
    virtual bool routeIsProvenPCM90() const = 0;
    // The route's verification round and the report that a confirmed request brought nothing back.
    virtual uint64_t routeVerificationGeneration() const = 0;
    virtual void reportRouteReturnedNoData(uint64_t generation) = 0;
    // A SysEx message is arriving or buffered (any byte of one), and how many bytes are buffered.
    virtual bool dumpIsArriving() const = 0;
    virtual int64_t bufferedSysExBytes() const = 0;
    // Drops a message that stopped arriving mid-way once no byte has come for `silence` seconds
    // (logged); true when one was dropped.
    virtual bool discardStalledInput(Seconds silence) = 0;
    // The selected source and destination are bound; bound and verified.
    virtual bool routeIsBound() const = 0;
    virtual bool routeIsReady() const = 0;
    // The route's round trip is proven again with the configured Device ID.
    virtual void verifyRoute() = 0;
    virtual void refreshEndpoints() = 0;
    // A product proof kept for another route goes to the selected one.
    virtual void handOffProductProof() = 0;
    // `changed` runs one turn after each change the transport announces, while the session exists.
    virtual Subscription observeTransport(std::function<void()> changed) = 0;
    // The rest of a route change: a Creative probe or parked start, the live metadata's route.
    virtual void routeChanged() = 0;
    // The verbose-mode restores owed to the selected destination go out.
    virtual void flushVerboseRestores() = 0;
    // The route selected now, as its product proof names it.
    virtual std::optional<std::string> selectedRouteKey() const = 0;

    // ---- The published reading flag and what a read crosses
    virtual bool isReading() const = 0;
    virtual void setReading(bool reading) = 0;
    // Ends what would cross a new read: a Follow read waiting, a Library preset request, a bank
    // read, paused metadata work; clears an ingress quarantine that has expired.
    virtual void prepareForRead() = 0;
    virtual void dropReadWaiters() = 0;
    // `owner`'s read for `actionID` waits for the input to fall quiet, then goes.
    virtual void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) = 0;

    // ---- The Library and its loads
    // A Library preset load waits for the Current Edit Buffer the read brings.
    virtual bool libraryLoadAwaitsBuffer() const = 0;
    // A register is first asked for its current name: true while it is, and `load` runs with
    // the slot as named once it has answered.
    virtual bool probeRegisterName(const PCMLibraryPreset& preset,
                                   std::function<void(const PCMLibraryPreset&)> load) = 0;
    // The register copy waiting for this read, taken off its lane: called with the sound read,
    // it writes the copy; none when no copy waits.
    virtual std::function<void(const PCMEffect&)> takeRegisterCopy() = 0;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    // The Creative Random transaction's load, when a transaction runs; the action as a reply sees it.
    virtual std::optional<CreativeLoadAwaited> creativeLoadAwaited() const = 0;
    // A failed read that start-up actions or a Creative action take over: true when taken.
    virtual bool failStartupActions(const UUID& token, const std::string& reason) = 0;
    // The Creative start-up question and Random Parameters waiting for the device's state end.
    virtual void cancelStartupActions(const std::string& reason) = 0;
    // Random Parameters waiting for the device's state, with no read of its own, takes `token`'s.
    virtual void offerReadToRandomParameters(const std::optional<UUID>& token) = 0;
    // The read of `generation`'s preset is armed with `token`: a Creative load expects it.
    virtual void loadReadArmed(uint64_t generation, const UUID& token) = 0;
    // A Creative start waits for the read `token`.
    virtual bool creativeStartWaitsFor(const UUID& token) const = 0;
    // The read `token` failed: the Creative start, then Random Parameters, may take it back
    // (true when one did).
    virtual bool creativeStartReadFailed(const UUID& token, const std::string& reason) = 0;
    virtual bool randomParametersReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                            const std::string& reason) = 0;

    // ---- The whole session's preset operations
    // The same for the start-up read: the start-up actions stay.
    virtual void supersedeForStartupRead() = 0;

    // ---- Offline mode, the device map and the edited sound's source
    // Offline mode opens the slot without MIDI; a sound loaded from the device is no longer
    // the editor's own; the sound is the editor's own, or not.
    virtual void openOffline(const PCMLibraryPreset& preset) = 0;
    virtual void soundIsNoLongerEditorOnly() = 0;
    // The edited sound with its baseline and where it came from; none without both.
    virtual std::optional<KeptEdit> editToKeep() const = 0;
    // The changes of an offline sound the device has not received, when they wait to be compared
    // with the device (taken once).
    virtual std::optional<KeptEdit> takeOfflineChangesToCompare() = 0;
    // The device map's factory content of a slot, and its adoption as the read's reply.
    virtual std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const = 0;
    virtual void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) = 0;

    // ---- The edit history
    // Whether the device can be put back into a state exactly, and the undo step kept for the load
    // of `generation`.
    virtual bool canRestoreExactly(const EditorHistoryState& state) const = 0;
    virtual void rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state, const std::string& label) = 0;
    virtual void forgetBeforeLoad() = 0;
    // The editor as it was before the load `generation`, taken: the call that records the
    // load as one undoable step up to the editor as it is then; none when none was kept.
    virtual std::function<void()> takeLoadHistory(uint64_t generation) = 0;

    // ---- The edited sound and its identity
    virtual void forgetLoadedLibraryPreset() = 0;
    virtual void forgetFactoryBase() = 0;

    // ---- The live metadata
    // A metadata discovery still asking the device about the preset it plays ends, its late
    // replies held back and `line` logged then.
    virtual void endRunningMetadataDiscovery(const std::string& line) = 0;
    // The display texts taken from the device are no longer its own.
    virtual void forgetDeviceDisplayValues() = 0;
};

} // namespace ostrel
