/*
 * Answers the history's questions and carries out its undo and redo work by passing calls on to
 * the session and its parts. currentState captures the context that restoreLocally later puts
 * back, in full or as the bare effect. For the device side, wireProducts settles which products a
 * sound can be sent to, and startKnownScalarTransition packs the history's callbacks into one
 * send. The difference count and the write test share one set of allowed keys, so they agree on
 * what a transition may touch.
 */
#include "editor/session/wiring/EditorSessionHistoryHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <utility>

namespace ostrel {

bool EditorSessionHistoryHost::creativeActionPending() const
{
    return parts_.creative.actions().holdsUndo();
}

// A start that was put off counts as running too, so the history does not take the gap before the
// transaction for idle time.
bool EditorSessionHistoryHost::creativeActionRuns() const
{
    const auto& creative = parts_.creative.actions();
    return creative.transaction() || creative.deferredStart();
}

// A Library load still waiting for the buffer counts as a running load, even while the load
// generations report none.
bool EditorSessionHistoryHost::presetLoadRuns() const
{
    return parts_.reading.generations().isLoading() || session_.libraryLoadAwaitsBuffer();
}

// Wider than creativeActionPending: a pending hardware synchronization holds undo and redo back as
// well.
bool EditorSessionHistoryHost::holdsUndoRedo() const
{
    return parts_.creative.actions().holdsUndo() || session_.hasPendingHardwareSynchronization();
}

// Needs a selected destination and no offline sound still waiting to be sent. With either
// condition unmet, the answer is false and a restore concerns the editor alone.
bool EditorSessionHistoryHost::deviceFollowsRestores() const
{
    return session_.transport().selectedDestinationID() && !parts_.files.offline().soundAwaitsSend();
}

EditorHistoryState EditorSessionHistoryHost::currentState() const
{
    const auto& s = session_;
    EditorHistoryState state;
    state.effect = s.effect();
    // The sound identity writes its own share into the state, so this function need not know those
    // fields.
    parts_.identity.soundIdentity().record(state);
    state.sourceProduct = s.sourceProduct();
    state.activeComparisonSnapshotSlot = s.parts().snapshots.comparisonSnapshots().active();
    // The ID is looked up just when a slot is active, because the optional must hold a value
    // before it is dereferenced. Otherwise the state keeps its default ID.
    if (const auto slot = s.parts().snapshots.comparisonSnapshots().active())
        state.activeComparisonSnapshotID = s.parts().snapshots.comparisonSnapshots().snapshotID(*slot);
    return state;
}

void EditorSessionHistoryHost::restoreLocally(const EditorHistoryState& state, HistoryScope scope)
{
    auto& s = session_;
    // Any scope other than fullContext puts back the effect and nothing else from the state:
    // running loads and reads are left alone. The active snapshot slot is cleared, so a state
    // recorded with slot 2 still ends with no active slot on this path.
    if (scope != HistoryScope::fullContext) {
        s.setEffect(state.effect);
        s.publishMetadataDiscoveryStatus("Using offline parameter catalog");
        s.parts().context.editedSoundChanged();
        s.parts().snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
        return;
    }
    // Whatever preset work was running is over: the restored context owns the device now. A Follow
    // read still to come, a read or a Library load in flight and their late replies all belong to
    // the context being left.
    parts_.link.programSelection().cancelFollowRead();
    parts_.reading.quiescence().drop();
    s.endPresetLoadsAndReads();
    // Runs after the loads and reads have been ended, so they cannot act on the restored context,
    // and before the metadata resets, which then start from the restored sound.
    s.restoreHistoryContext(state);
    // The restored sound's names and display texts are read anew; whatever was on its way is stale.
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    parts_.metadata.resets().endDiscoveryForRestoredContext();
    parts_.metadata.resets().resetDisplays();
    // The previous preset's Soft Row assignments and control names are not the restored sound's.
    parts_.metadata.resets().forgetPresetSoftRows();
    // Set after the resets, so that no status they publish replaces this text.
    s.publishMetadataDiscoveryStatus("Restoring exact PCM parameter catalog…");
    parts_.metadata.displayTexts().publishNow();
    s.parts().context.editedSoundChanged();
    // Here the slot is worked out from the state instead of being cleared. It is set last, so the
    // slot chosen here stands whatever the calls above did to it.
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(
        s.parts().snapshots.comparisonSnapshots().restoredSlot(state));
}

// The shown texts are dropped before the revision rises, so a view that refreshes on the new
// revision does not pick up the old ones.
void EditorSessionHistoryHost::forgetDisplayValues()
{
    parts_.metadata.displayTexts().forgetShown();
    session_.parameterDisplayPresentation().raiseRevision();
    parts_.context.editedSoundChanged();
}

void EditorSessionHistoryHost::rescanNativePresets()
{
    parts_.library.nativePresetFiles().scan();
}

void EditorSessionHistoryHost::devicePlays(const std::optional<PCMLibraryPreset>& current,
                                           const std::optional<PCMLibraryPreset>& confirmedRegister,
                                           const PCMLibraryPreset& factoryBase)
{
    parts_.identity.soundIdentity().setDevicePreset(current);
    // A missing register overwrites the stored one with nullopt. Keeping the old value would leave
    // a register marked as confirmed after the device has moved to another preset.
    if (confirmedRegister)
        parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(confirmedRegister);
    else
        parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    parts_.identity.soundIdentity().updateActiveFactoryBase(factoryBase);
}

namespace {

// The keys depend on both sounds, so they are worked out anew for the pair at hand and must not be
// reused for another pair.
ParameterKeySet allowedKeys(const EditorSessionParts& parts, const PCMEffect& from, const PCMEffect& to)
{
    return parts.metadata.catalog().transitionAllowedKeys(from, to);
}

} // namespace

int EditorSessionHistoryHost::scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to) const
{
    // The ostrel:: qualifier is needed: inside the class the plain name finds this two-argument
    // member, which hides the free function.
    return ostrel::scalarDifferenceCount(from, to, allowedKeys(parts_, from, to));
}

bool EditorSessionHistoryHost::transitionWrites(const PCMEffect& from, const PCMEffect& to, PCMParameterType type,
                                                int offset) const
{
    // A key is the pair of raw type value and offset. The test is whether the transition may write
    // that key, not whether its value differs between the two sounds.
    return allowedKeys(parts_, from, to).count({rawValue(type), offset}) > 0;
}

std::optional<ScalarWriteMetadata>
EditorSessionHistoryHost::scalarWriteMetadata(uint8_t algorithmID, PCMParameterType type, int offset) const
{
    // The lookup uses the effect the session holds at this moment along with the given algorithm
    // ID, so the answer can change when the edited sound does.
    return ostrel::scalarWriteMetadata(algorithmID, rawValue(type), offset, session_.effect(),
                                       session_.editorMetadata(), session_.deviceMap().get());
}

void EditorSessionHistoryHost::sendChangedCustomControlNames(const PCMEffect& from, const PCMEffect& to,
                                                             const std::string& label)
{
    constexpr int adjust = 4; // the ADJUST knob's name follows the four Custom Controls
    // Indices 0 to 3 need a record in both sounds; index 4 skips that size check. With four
    // controls in one sound and two in the other, 0 and 1 are compared, 2 and 3 are skipped, and 4
    // is still compared.
    for (int index = 0; index <= adjust; ++index) {
        if (index < adjust &&
            (size_t(index) >= from.customControls.size() || size_t(index) >= to.customControls.size()))
            continue;
        // The record comes from the target sound, since that is the name the device should end up
        // with. When the target has no record for the index, nothing is sent.
        if (LiveEdits::customControlTextsDiffer(from, to, index))
            if (const auto control = LiveEdits::customControlRecord(to, index))
                parts_.live.edits().sendControlName(index, *control, label);
    }
}

void EditorSessionHistoryHost::forgetPatchUpload(int index)
{
    parts_.live.edits().forgetPatchUpload(index);
}

void EditorSessionHistoryHost::sendPatchAssignment(const PCMPatch& patch, int destinationOffset,
                                                   const std::string& label)
{
    parts_.live.edits().trySendPatchAssignment(patch, destinationOffset, label);
}

std::vector<PCMProductID> EditorSessionHistoryHost::wireProducts(const PCMEffect& effect, const std::string& label)
{
    // The choice rests on the sound and on the product proven for the link. An empty result sets
    // an error text that names the refused action through its label.
    auto products = transitionProducts(effect, parts_.link.productProof().provenProduct());
    if (products.empty())
        session_.setErrorText(pcm90RouteRefusal(label));
    return products;
}

bool EditorSessionHistoryHost::startKnownScalarTransition(
    const std::string& label, const std::string& location, const PCMEffect& start, const PCMEffect& target,
    std::vector<PCMProductID> products, bool forceAllValues, bool leavesDeviceExact, std::function<bool()> stillWanted,
    std::function<void(int valueCount)> finished, std::function<void()> leftValues,
    std::function<void(const std::string& error)> failed, std::function<void()> cancelled)
{
    WholeScalarSend send;
    send.subject = label;
    // With the label "Undo" this reads "Undo restored the editor".
    send.inEditor = label + " restored the editor";
    send.location = location;
    send.isCurrent = std::move(stillWanted);
    // The send reports a fade timing and a count, and the history wants just the count: a count of
    // 12 becomes finished(12). An empty callback is left unset, because a wrapper around it would
    // look callable and throw when run.
    if (finished)
        send.finished = [finished = std::move(finished)](const ScalarFadeTiming&, int count) { finished(count); };
    send.leftValues = std::move(leftValues);
    send.failed = std::move(failed);
    send.cancelled = std::move(cancelled);
    // A program whose stored values are not known holds controls that are not known either.
    send.everyControl = forceAllValues;
    // whileAlive ties the callbacks to the session's lifetime, since the transition can report
    // back after this call has returned. Everything must be in send before this point, because it
    // is moved away here.
    return parts_.transitions.knownScalarTransitions().startWhole(label, start, target, std::move(products),
                                                                  forceAllValues, leavesDeviceExact, 0,
                                                                  whileAlive(session_, std::move(send)));
}

void EditorSessionHistoryHost::cancelKnownScalarTransition()
{
    parts_.transitions.knownScalarTransitions().cancel();
}

} // namespace ostrel
