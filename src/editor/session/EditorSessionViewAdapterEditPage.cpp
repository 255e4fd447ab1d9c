#include "devicemap/DeviceMapPreset.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionParts.h"
#include "editor/session/EditorSessionViewAdapter.h"

namespace ostrel {

EditorPresetFacts EditorSessionViewAdapter::presetFacts() const
{
    const auto& s = *session_;
    EditorPresetFacts facts;
    facts.loadedLibraryPreset = s.loadedLibraryPreset();
    facts.confirmedLoadedRegisterPreset = s.confirmedLoadedRegisterPreset();
    facts.addressableCreativeRestorePreset = s.parts().soundIdentity.creativeRestorePreset();
    facts.activeFactoryBasePreset = s.activeFactoryBasePreset();
    // A store note speaks of the preset it was loaded from, and only while that preset is loaded.
    if (const auto& note = s.registerStore().lastStoredNote();
        note && facts.loadedLibraryPreset && note->basePresetID == facts.loadedLibraryPreset->id()) {
        facts.storedRegisterNote = EditorPresetFacts::StoredNote{
            note->location, note->name,
            note->originalName.empty() ? std::nullopt : std::make_optional(note->originalName)};
    }
    facts.algorithmName = s.algorithmName();
    facts.modification = s.parts().soundIdentity.presetModificationState();
    facts.isEditingRegisterPreset = s.parts().soundIdentity.isEditingRegisterPreset();
    facts.factoryPresetDescription = factoryPresetDescription();
    facts.factoryPresetAdjustDescription = factoryPresetAdjustDescription();
    facts.adjustPatchSummary = s.offlineValueTexts().adjustPatchSummary();
    facts.adjustPatchDestinations = s.offlineValueTexts().adjustPatchDestinations();
    return facts;
}

void EditorSessionViewAdapter::setPresetName(const std::string& text)
{
    session_->setPresetName(text);
}

void EditorSessionViewAdapter::refreshParameterMetadata()
{
    session_->refreshParameterMetadata();
}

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
    return session_->loadedFactoryPresetForCurrentAlgorithm();
}

bool EditorSessionViewAdapter::offlineSoundUsesMap() const
{
    return session_->offline().soundUsesMap();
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
    return session_->controlDiffersFromBaseline(index);
}

void EditorSessionViewAdapter::randomParameters(ParameterRandomizationIntensity intensity, double fadeDuration)
{
    session_->runRandomParametersCommand(intensity, fadeDuration);
}

const std::vector<std::optional<PCM91ComparisonSnapshot>>& EditorSessionViewAdapter::comparisonSnapshots() const
{
    return session_->comparisonSnapshots().snapshots();
}

std::optional<int> EditorSessionViewAdapter::activeComparisonSnapshotSlot() const
{
    return session_->activeComparisonSnapshotSlot();
}

const std::string& EditorSessionViewAdapter::comparisonSnapshotSetName() const
{
    return session_->comparisonSnapshots().currentSetName();
}

void EditorSessionViewAdapter::setComparisonSnapshotSetName(const std::string& name)
{
    if (session_->comparisonSnapshots().currentSetName() != name)
        session_->comparisonSnapshots().renameSet(name);
}

bool EditorSessionViewAdapter::canCaptureComparisonSnapshot() const
{
    return session_->canCaptureComparisonSnapshot();
}

bool EditorSessionViewAdapter::snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
{
    return session_->snapshotRecallRequiresBaseChange(snapshot);
}

void EditorSessionViewAdapter::captureComparisonSnapshot(int slot)
{
    session_->captureComparisonSnapshot(slot);
}

void EditorSessionViewAdapter::recallComparisonSnapshot(int slot, double fadeDuration)
{
    session_->recallComparisonSnapshot(slot, fadeDuration);
}

void EditorSessionViewAdapter::renameComparisonSnapshot(int slot, const std::string& name)
{
    session_->renameComparisonSnapshot(slot, name);
}

void EditorSessionViewAdapter::clearComparisonSnapshot(int slot)
{
    session_->clearComparisonSnapshot(slot);
}

} // namespace ostrel
