/*
 * Passes edit-page calls from the views on to the parts of the session that session_ points to,
 * and hands their answers back. Almost nothing is decided here: queries read the identity,
 * metadata, files, live and snapshots parts, and commands go to one part each. The exception is
 * presetFacts(), which gathers values from several parts into one result and also uses the
 * adapter's own description methods. Comparison snapshots are split between two objects, one that
 * captures, renames and clears slots and one that recalls them. session_ is dereferenced without a
 * check, so it must point to a live session before a method is called.
 */
#include "devicemap/DeviceMapPreset.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SessionDocuments.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// Assembles the facts anew on each call instead of caching them, so a caller sees later changes to
// the session only by asking again.
EditorPresetFacts EditorSessionViewAdapter::presetFacts() const
{
    const auto& s = *session_;
    EditorPresetFacts facts;
    // Has to be filled before the note check below, which reads facts.loadedLibraryPreset back and
    // compares its ID with the note's.
    facts.loadedLibraryPreset = s.parts().identity.soundIdentity().loadedLibraryPreset();
    facts.confirmedLoadedRegisterPreset = s.parts().identity.soundIdentity().confirmedLoadedRegisterPreset();
    facts.addressableCreativeRestorePreset = s.parts().identity.soundIdentity().creativeRestorePreset();
    facts.activeFactoryBasePreset = s.parts().identity.soundIdentity().activeFactoryBasePreset();
    // A store note speaks of the preset it was loaded from, and only while that preset is loaded.
    if (const auto& note = s.parts().library.store().lastStoredNote();
        note && facts.loadedLibraryPreset && note->basePresetID == facts.loadedLibraryPreset->id()) {
        // A note without an original name carries nullopt here, so readers test for presence
        // instead of comparing text. Location is not considered, so a note for the very slot the
        // preset came from is included, whereas storedRegisterNoteForLoadedPreset() withholds it.
        facts.storedRegisterNote = EditorPresetFacts::StoredNote{
            note->location, note->name,
            note->originalName.empty() ? std::nullopt : std::make_optional(note->originalName)};
    }
    facts.algorithmName = s.parts().metadata.deviceMap().algorithmName();
    facts.modification = s.parts().identity.soundIdentity().presetModificationState();
    facts.isEditingRegisterPreset = s.parts().identity.soundIdentity().isEditingRegisterPreset();
    // Both texts follow the session's current effect as well as the loaded preset. Without an
    // effect the first is a fixed sentence and the second is nullopt.
    facts.factoryPresetDescription = factoryPresetDescription();
    facts.factoryPresetAdjustDescription = factoryPresetAdjustDescription();
    facts.adjustPatchSummary = s.parts().metadata.offlineTexts().adjustPatchSummary();
    facts.adjustPatchDestinations = s.parts().metadata.offlineTexts().adjustPatchDestinations();
    return facts;
}

void EditorSessionViewAdapter::setPresetName(const std::string& text)
{
    session_->parts().live.soundEdits().setPresetName(text);
}

void EditorSessionViewAdapter::refreshParameterMetadata()
{
    session_->parts().deviceLink.describeParameters({});
}

// The reference leads to state held beyond the adapter, so what a view changes through it is seen
// by other users of that state.
EditorMetadataDiscoveryPresentationState& EditorSessionViewAdapter::metadataDiscoveryPresentation()
{
    return session_->metadataDiscoveryPresentation();
}

EditorSoftRowPresentationState& EditorSessionViewAdapter::softRowPresentation()
{
    return session_->softRowPresentation();
}

std::optional<DeviceMapPreset> EditorSessionViewAdapter::loadedFactoryPresetForCurrentAlgorithm() const
{
    return session_->parts().metadata.deviceMap().loadedFactoryPreset();
}

// Reports the flag alone. Code that is about to read values from the map needs
// offlineSoundUsesMap(), which also requires the map to describe the sound.
bool EditorSessionViewAdapter::isOfflineSound() const
{
    return session_->parts().files.offline().soundUsesMap();
}

bool EditorSessionViewAdapter::offlineSoundUsesMap() const
{
    // The flag says the sound is to be presented from the map; only a map that describes it does.
    return isOfflineSound() && session_->parts().metadata.deviceMap().describesSound();
}

std::optional<EditorParameterMetadata> EditorSessionViewAdapter::softRowMetadata(uint8_t position,
                                                                                const std::optional<std::string>& name)
{
    return session_->softRowMetadata(position, name);
}

std::optional<EditorParameterMetadata> EditorSessionViewAdapter::mappedSoftRowMetadata(const std::string& name)
{
    return session_->mappedSoftRowMetadata(name);
}

bool EditorSessionViewAdapter::controlDiffersFromBaseline(int index) const
{
    return session_->parts().live.soundEdits().controlDiffersFromBaseline(index);
}

void EditorSessionViewAdapter::randomParameters(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    session_->parts().creative.randomParameters().run(intensity, fadeDuration);
}

// Slots are optionals in a vector, so an entry has to be checked for a value before it is read.
const std::vector<std::optional<PCM91ComparisonSnapshot>>& EditorSessionViewAdapter::comparisonSnapshots() const
{
    return session_->parts().snapshots.comparisonSnapshots().snapshots();
}

// An optional holding 0 still counts as set, so test for presence and not for a nonzero number.
std::optional<int> EditorSessionViewAdapter::activeComparisonSnapshotSlot() const
{
    return session_->parts().snapshots.comparisonSnapshots().active();
}

const std::string& EditorSessionViewAdapter::comparisonSnapshotSetName() const
{
    return session_->parts().snapshots.comparisonSnapshots().currentSetName();
}

void EditorSessionViewAdapter::setComparisonSnapshotSetName(const std::string& name)
{
    // Writing back the current name does nothing, so a text field that repeats its content does
    // not cause a rename. With "Set A" current, "Set A" is skipped and "Set B" reaches
    // renameSet(). The comparison is exact, so a change of case or a trailing space counts as a
    // new name.
    if (session_->parts().snapshots.comparisonSnapshots().currentSetName() != name)
        session_->parts().snapshots.comparisonSnapshots().renameSet(name);
}

// The count comes from the session documents, not from the object behind comparisonSnapshots().
int EditorSessionViewAdapter::capturedComparisonSnapshotCount() const
{
    return session_->parts().files.documents().capturedSnapshotCount();
}

bool EditorSessionViewAdapter::canCaptureComparisonSnapshot() const
{
    return session_->parts().snapshots.comparisonSnapshots().canCapture();
}

// Takes the snapshot itself, while recallComparisonSnapshot() takes a slot number. A caller asking
// before a recall must first get the slot's value from comparisonSnapshots().
bool EditorSessionViewAdapter::snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
{
    return session_->parts().snapshots.snapshotRecall().requiresBaseChange(snapshot);
}

void EditorSessionViewAdapter::captureComparisonSnapshot(int slot)
{
    session_->parts().snapshots.comparisonSnapshots().capture(slot);
}

// Recall has its own object because it acts on the sound, with a fade, while capture, rename and
// clear go to the snapshot set.
void EditorSessionViewAdapter::recallComparisonSnapshot(int slot, double fadeDuration)
{
    session_->parts().snapshots.snapshotRecall().recall(slot, fadeDuration);
}

void EditorSessionViewAdapter::renameComparisonSnapshot(int slot, const std::string& name)
{
    session_->parts().snapshots.comparisonSnapshots().rename(slot, name);
}

void EditorSessionViewAdapter::clearComparisonSnapshot(int slot)
{
    session_->parts().snapshots.comparisonSnapshots().clear(slot);
}

} // namespace ostrel
