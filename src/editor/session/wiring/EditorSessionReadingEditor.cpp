/*
 * Lets the reads of the edit buffer and the wait for a quiet wire act on the rest of the session.
 * A read clears the field with prepareForRead, is marked as running, and later ends, fails or
 * gives way. A read that must wait becomes a record in readQuiescence; the methods that take such
 * a record check it, choose its format, start it or report its expiry. Decisions that depend on
 * the record's owner go on to quietReadOwners.
 */
#include "editor/session/wiring/EditorSessionReadingEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

bool EditorSessionReadingEditor::routeIsProvenPCM90() const
{
    return parts_.productProof.provenProduct() == PCMProductID::pcm90;
}

void EditorSessionReadingEditor::prepareForRead()
{
    auto& s = session_;
    // The quarantine is lifted only while the ingress is idle. If it is busy, the quarantine
    // stays, because bytes of the expired read could still be coming in and be taken for the new
    // one.
    if (s.parts().sysExIngress.quarantinesExpiredRead() && !s.parts().sysExIngress.isBusy()) {
        s.parts().sysExIngress.liftQuarantine();
        s.parts().eventLog.log("Cleared expired ingress quarantine at a confirmed decoder-idle boundary");
    }
    // The follow read, a Library load and a bank read are ended outright, while the remaining
    // competing requests are only paused.
    parts_.programSelection.cancelFollowRead();
    s.parts().library.presetLoads().supersede();
    parts_.library.bankReads().end();
    s.pauseCompetingRequestsForRead();
}

void EditorSessionReadingEditor::setReading(bool reading)
{
    session_.setIsReadingCurrentBuffer(reading);
}

void EditorSessionReadingEditor::readEnded()
{
    // Only the metadata reply lane is resumed here; the reading flag is cleared separately through
    // setReading.
    parts_.metadata.replyLane().resumeAfterUnkeyedRequest();
}

uint64_t EditorSessionReadingEditor::routeVerificationGeneration() const
{
    return session_.transport().routeVerificationGeneration();
}

void EditorSessionReadingEditor::reportRouteReturnedNoData(uint64_t generation)
{
    session_.transport().reportConfirmedRouteRequestReturnedNoData(generation);
}

bool EditorSessionReadingEditor::dumpIsArriving() const
{
    // Either sign is enough: with 1 byte buffered the answer is yes even if the transport reports
    // no reception, and with 0 bytes it rests on that report.
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() >= 1;
}

int64_t EditorSessionReadingEditor::bufferedSysExBytes() const
{
    return session_.transport().bufferedSysExByteCount();
}

std::optional<uint64_t> EditorSessionReadingEditor::presetReadGeneration() const
{
    return parts_.presetLoadGenerations.read();
}

bool EditorSessionReadingEditor::failStartupActions(const UUID& token, const std::string& reason)
{
    return parts_.actionStateReads.failed(token, reason);
}

bool EditorSessionReadingEditor::recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                                       const std::string& reason)
{
    return parts_.creative.actions().recoverAfterReadFailure(token, generation, reason);
}

void EditorSessionReadingEditor::endPresetRead(std::optional<uint64_t> generation)
{
    parts_.devicePresetLoads.cancelRead(generation, true);
}

void EditorSessionReadingEditor::dropReadWaiters()
{
    // Two waiters depend on the buffer, the register store's copy and the pending Library load. If
    // either stayed, a later, unrelated read could complete it.
    parts_.library.store().forgetCopy();
    session_.dropPendingLibraryLoad();
}

bool EditorSessionReadingEditor::readMayGoNow() const
{
    return parts_.readQuiescence.mayReadWithoutWaiting(true);
}

void EditorSessionReadingEditor::readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID)
{
    // The record names its action by ID. It sets no preset and no follow generation, unlike the
    // one EditorSessionProgramSelectionEditor::readWhenQuiet builds.
    PendingPresetReadQuiescence request;
    request.owner = owner;
    request.ownerID = actionID;
    parts_.readQuiescence.begin(std::move(request));
}

bool EditorSessionReadingEditor::morphMaySend() const
{
    return parts_.transitions.scalarFades().mayBeSending(ScalarFades::Sender::snapshotMorph);
}

bool EditorSessionReadingEditor::programChangeOnItsWay() const
{
    return parts_.programSelection.hasSendsInFlight();
}

bool EditorSessionReadingEditor::readsLoadedPreset() const
{
    // Tests presence, not value: a read with generation 0 still counts as one.
    return parts_.presetLoadGenerations.read().has_value();
}

void EditorSessionReadingEditor::expectLoadRead(uint64_t generation)
{
    parts_.creative.actions().expectRead(generation, std::nullopt);
}

void EditorSessionReadingEditor::holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    parts_.library.presetLoads().awaitBuffer(preset, std::move(completion));
}

void EditorSessionReadingEditor::readGaveWay()
{
    // Ends the generation's read and the reading flag directly, without the cancelRead that
    // endPresetRead uses, and does not resume the metadata lane as readEnded does.
    parts_.presetLoadGenerations.readEnded();
    session_.setIsReadingCurrentBuffer(false);
}

std::optional<std::string> EditorSessionReadingEditor::staleReason(const PendingPresetReadQuiescence& record) const
{
    return parts_.quietReadOwners.staleReason(record);
}

bool EditorSessionReadingEditor::recoverCreativeLoad(uint64_t generation, const std::string& reason)
{
    return parts_.creative.actions().recoverAfterReadFailure(std::nullopt, generation, reason);
}

void EditorSessionReadingEditor::failLoad(uint64_t generation)
{
    // The read is cancelled first, then the identity armed for it is disarmed, so the failed
    // preset is not left to name a later buffer. endPresetRead does only the first step.
    parts_.devicePresetLoads.cancelRead(generation, true);
    parts_.devicePresetLoads.disarmIdentityAfterFailedRead();
}

QuietReadFormat EditorSessionReadingEditor::readFormat(const PendingPresetReadQuiescence& record) const
{
    return parts_.quietReadOwners.readFormat(record);
}

void EditorSessionReadingEditor::readLoadedPreset(const PendingPresetReadQuiescence& record,
                                                  const QuietReadFormat& format)
{
    // The load generation counts only for a generatedLoad record. With that owner and
    // loadGeneration 7, 7 is passed on; with another owner the field is ignored and nullopt goes
    // out, so a default value cannot pass for a real load.
    const auto generation = record.owner == PresetReadQuiescenceOwner::generatedLoad
                                ? std::optional(record.loadGeneration)
                                : std::nullopt;
    // The record must hold a preset here, because the call reads it directly.
    parts_.devicePresetLoads.readLoadedPreset(*record.preset, generation, record.completion, format.product,
                                              format.deviceID, format.retriesQualifiedFollowOnce);
}

void EditorSessionReadingEditor::dropPendingLibraryLoad()
{
    session_.dropPendingLibraryLoad();
}

void EditorSessionReadingEditor::readArmed(PresetReadQuiescenceOwner owner, const UUID& token)
{
    parts_.quietReadOwners.readArmed(owner, token);
}

void EditorSessionReadingEditor::expired(const PendingPresetReadQuiescence& record, bool incomplete,
                                         const std::string& reason)
{
    parts_.quietReadOwners.expired(record, incomplete, reason);
}

void EditorSessionReadingEditor::stopped(PresetReadQuiescenceOwner owner)
{
    parts_.quietReadOwners.stopped(owner);
}

std::optional<CreativeLoadAwaited> EditorSessionReadingEditor::creativeLoadAwaited() const
{
    const auto& transaction = parts_.creative.actions().transaction();
    if (!transaction)
        return std::nullopt;
    // The phase is reduced to a flag that is true only in loadingPreset, and the expected values
    // go along with it. A transaction in another phase therefore still gives a result; nullopt
    // means there is no transaction at all.
    return CreativeLoadAwaited{transaction->phase == CreativeRandomPhase::loadingPreset,
                               transaction->expectedPresetID,
                               transaction->expectedLoadGeneration,
                               transaction->expectedReadToken,
                               transaction->selectedWireBank,
                               transaction->expectedDeviceID};
}

bool EditorSessionReadingEditor::isLoadingLibraryPreset() const
{
    return parts_.library.presetLoads().awaitsBuffer();
}

std::optional<PCMLibraryPreset> EditorSessionReadingEditor::pendingLibraryPreset() const
{
    // Returned by value, so the caller can keep it after the load is superseded.
    return parts_.library.presetLoads().awaitedPreset();
}

bool EditorSessionReadingEditor::metadataReplyLaneIsQuiet() const
{
    return parts_.metadata.replyLane().isQuiet();
}

} // namespace ostrel
