/*
 * Carries a read of the device's buffer through its stages on behalf of the reading side.
 * prepareForRead clears competing work, readOnceQuiet queues a request with the quiescence object,
 * and the methods taking a PendingPresetReadQuiescence check, format, start or expire such a
 * request. Arming, failure and expiry are then reported to the owner concerned, found by owner
 * kind, token or load generation. Transport queries show whether data is arriving and which route
 * verification is current. The state lives in the session and its parts, so the order of calls
 * matters more than anything held here.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// Any proof result other than the PCM 90 gives false, so false does not mean that a different
// product was proven.
bool EditorSessionReadingHost::routeIsProvenPCM90() const
{
    return parts_.link.productProof().provenProduct() == PCMProductID::pcm90;
}

// Stops whatever could compete with the new read: the read that follows a program selection, the
// library preset load and the bank read. Other competing requests are paused last.
void EditorSessionReadingHost::prepareForRead()
{
    auto& s = session_;
    // The quarantine is lifted only while the ingress is not busy; otherwise the rest of a message
    // already being decoded could pass as input for the new read. If it is busy, the quarantine
    // stays and the remaining steps still run.
    if (s.parts().link.ingress().quarantinesExpiredRead() && !s.parts().link.ingress().isBusy()) {
        s.parts().link.ingress().liftQuarantine();
        s.parts().context.eventLog().log("Cleared expired ingress quarantine at a confirmed decoder-idle boundary");
    }
    parts_.link.programSelection().cancelFollowRead();
    s.parts().library.presetLoads().supersede();
    parts_.library.bankReads().end();
    s.pauseCompetingRequestsForRead();
}

void EditorSessionReadingHost::setReading(bool reading)
{
    session_.setIsReadingCurrentBuffer(reading);
}

uint64_t EditorSessionReadingHost::routeVerificationGeneration() const
{
    return session_.transport().routeVerificationGeneration();
}

// The caller supplies the generation. Looking up the current one here could blame a newer
// verification for a request that belonged to an older one.
void EditorSessionReadingHost::reportRouteReturnedNoData(uint64_t generation)
{
    session_.transport().reportConfirmedRouteRequestReturnedNoData(generation);
}

bool EditorSessionReadingHost::dumpIsArriving() const
{
    // Either sign is enough: a message being received with 0 bytes buffered counts, and so does a
    // single buffered byte when nothing is being received.
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() >= 1;
}

int64_t EditorSessionReadingHost::bufferedSysExBytes() const
{
    return session_.transport().bufferedSysExByteCount();
}

bool EditorSessionReadingHost::discardStalledInput(Seconds silence)
{
    return parts_.link.ingress().discardStalledMessage(silence);
}

bool EditorSessionReadingHost::failStartupActions(const UUID& token, const std::string& reason)
{
    return parts_.reading.actionStateReads().failed(token, reason);
}

// The action can be identified by read token, by load generation or by both. recoverCreativeLoad
// uses the same recovery with a generation only.
bool EditorSessionReadingHost::recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                                     const std::string& reason)
{
    return parts_.creative.actions().recoverAfterReadFailure(token, generation, reason);
}

// Drops the register store's copy as well as the pending library load. dropPendingLibraryLoad does
// only the second half.
void EditorSessionReadingHost::dropReadWaiters()
{
    parts_.library.store().forgetCopy();
    session_.dropPendingLibraryLoad();
}

// Queues a request known by its owner and action ID. It sets no preset, so it must not end up in
// readLoadedPreset, which needs one.
void EditorSessionReadingHost::readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID)
{
    PendingPresetReadQuiescence request;
    request.owner = owner;
    request.ownerID = actionID;
    parts_.reading.quiescence().begin(std::move(request));
}

// Asks about the snapshot morph alone; scalarMayBeSending covers every sender of the scalar fades.
bool EditorSessionReadingHost::morphMaySend() const
{
    return parts_.transitions.scalarFades().mayBeSending(ScalarFades::Sender::snapshotMorph);
}

bool EditorSessionReadingHost::programChangeOnItsWay() const
{
    return parts_.link.programSelection().hasSendsInFlight();
}

// The read has no token at this point, so the creative actions can match it by generation only
// until loadReadArmed supplies one.
void EditorSessionReadingHost::expectLoadRead(uint64_t generation)
{
    parts_.creative.actions().expectRead(generation, std::nullopt);
}

void EditorSessionReadingHost::holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.library.presetLoads().awaitBuffer(preset, std::move(completion));
}

// Ends the read's generation as well as clearing the flag. setReading(false) would clear the flag
// and leave the generation open.
void EditorSessionReadingHost::readGaveWay()
{
    parts_.reading.generations().readEnded();
    session_.setIsReadingCurrentBuffer(false);
}

std::optional<std::string> EditorSessionReadingHost::staleReason(const PendingPresetReadQuiescence& record) const
{
    return parts_.reading.quietReadOwners().staleReason(record);
}

bool EditorSessionReadingHost::recoverCreativeLoad(uint64_t generation, const std::string& reason)
{
    return parts_.creative.actions().recoverAfterReadFailure(std::nullopt, generation, reason);
}

void EditorSessionReadingHost::failLoad(uint64_t generation)
{
    // A recall the device took is disarmed with the cancel, naming the program it plays.
    const bool committed = parts_.reading.generations().committedRecall().has_value();
    // The recall has to be looked up before this call. Afterwards a committed recall would already
    // be gone, and the branch below would run for it too.
    parts_.reading.devicePresetLoads().cancelRead(generation, true);
    // With no committed recall, the cancel has named no program, so the identity is disarmed
    // separately.
    if (!committed)
        parts_.reading.devicePresetLoads().disarmIdentityAfterFailedRead();
}

QuietReadFormat EditorSessionReadingHost::readFormat(const PendingPresetReadQuiescence& record) const
{
    return parts_.reading.quietReadOwners().readFormat(record);
}

void EditorSessionReadingHost::readLoadedPreset(const PendingPresetReadQuiescence& record,
                                                const QuietReadFormat& format)
{
    // Only a generated load passes its generation on. A record owned by followSelection gives an
    // empty value even if its loadGeneration holds 7, so its read can't be mistaken for generated
    // load 7.
    const auto generation =
        record.owner == PresetReadQuiescenceOwner::generatedLoad ? std::optional(record.loadGeneration) : std::nullopt;
    // The record must contain a preset, because it is dereferenced here. Product, device ID and
    // the retry choice come from the format, not from the record.
    parts_.reading.devicePresetLoads().readLoadedPreset(*record.preset, generation, record.completion, format.product,
                                                        format.deviceID, format.retriesQualifiedFollowOnce);
}

void EditorSessionReadingHost::dropPendingLibraryLoad()
{
    session_.dropPendingLibraryLoad();
}

void EditorSessionReadingHost::readArmed(PresetReadQuiescenceOwner owner, const UUID& token)
{
    parts_.reading.quietReadOwners().readArmed(owner, token);
}

void EditorSessionReadingHost::expired(const PendingPresetReadQuiescence& record, bool incomplete,
                                       const std::string& reason)
{
    parts_.reading.quietReadOwners().expired(record, incomplete, reason);
}

void EditorSessionReadingHost::stopped(PresetReadQuiescenceOwner owner)
{
    parts_.reading.quietReadOwners().stopped(owner);
}

// Empty means that no creative transaction exists. One in any phase other than loadingPreset is
// still returned, with its first member false, so callers must check that member before treating
// it as an awaited load.
std::optional<CreativeLoadAwaited> EditorSessionReadingHost::creativeLoadAwaited() const
{
    const auto& transaction = parts_.creative.actions().transaction();
    if (!transaction)
        return std::nullopt;
    // Filled by position, so a change to the member order of CreativeLoadAwaited has to be
    // repeated here.
    return CreativeLoadAwaited{transaction->phase == CreativeRandomPhase::loadingPreset,
                               transaction->expectedPresetID,
                               transaction->expectedLoadGeneration,
                               transaction->expectedReadToken,
                               transaction->selectedWireBank,
                               transaction->expectedDeviceID};
}

bool EditorSessionReadingHost::libraryLoadAwaitsBuffer() const
{
    return parts_.library.presetLoads().awaitsBuffer();
}

bool EditorSessionReadingHost::creativeStartWaitsFor(const UUID& token) const
{
    return parts_.creative.actions().waitsForStartupRead(token);
}

bool EditorSessionReadingHost::creativeStartReadFailed(const UUID& token, const std::string& reason)
{
    return parts_.creative.actions().startupReadFailed(token, reason);
}

bool EditorSessionReadingHost::randomParametersReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                                          const std::string& reason)
{
    return parts_.creative.randomParameters().stateReadFailed(token, generation, reason);
}

} // namespace ostrel
