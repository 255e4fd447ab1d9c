#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SoundRecord.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

class IdentityHost;
class FactoryOrigin;

// Where the edited sound came from: the factory preset it is based on, the Library slot it was
// loaded from, the program the device is believed to play, the register a snapshot or a read
// confirmed, the base a Creative action or a snapshot can be restored to, and the sound as it was
// loaded (the baseline an edit counts against). From these it answers where the sound lives now,
// where a recorded state can be put back, what a snapshot records as its base and whether the
// sound is modified.
//
// Phases of a belief about the device's program: unknown -> believed (a selection, follow, load or
// recall names it) -> confirmed (a register read back or stored) -> forgotten (a new selection,
// a failed read, a recall that left the device unknown). While the root says the selection is
// unsettled, no location is claimed. A snapshot recall that left the device unknown invalidates
// the provenance until a read, load or opened sound names it again.
//
// Written by the root and its adapters (reads, loads, follows, recalls, history, files), which
// also ask it to mark the sound modified or not after each change; read by the views through the
// root. The concerns read and write its record (the loaded slot, the baseline, the factory base,
// where a state can be put back) as the context's `soundRecord()`. Main thread only.
class SoundIdentity final : public SoundRecord {
public:
    // `owner` announces the published changes; `context`, `link`, `host` and `origin` (the factory
    // preset the sound was found to modify) outlive the identity.
    SoundIdentity(SessionContext& context, DeviceLink& link, IdentityHost& host, const FactoryOrigin& origin,
                  ObservableObject& owner);
    SoundIdentity(const SoundIdentity&) = delete;
    SoundIdentity& operator=(const SoundIdentity&) = delete;

    // ---- What is believed
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const override { return loadedLibraryPreset_.get(); }
    const std::optional<uint8_t>& activeFactoryBaseBank() const { return activeFactoryBaseBank_.get(); }
    const std::optional<uint8_t>& activeFactoryBaseProgram() const { return activeFactoryBaseProgram_.get(); }
    const std::optional<PCMEffect>& loadedEffectBaseline() const override { return loadedEffectBaseline_; }
    const std::optional<PCMLibraryPreset>& devicePreset() const { return devicePreset_; }
    const std::optional<PCMLibraryPreset>& creativeRestorePreset() const { return creativeRestorePreset_; }
    const std::optional<PCMLibraryPreset>& nameInferredSnapshotPreset() const { return nameInferredSnapshotPreset_; }
    const std::optional<PCMLibraryPreset>& confirmedRegisterSnapshotPreset() const
    {
        return confirmedRegisterSnapshotPreset_;
    }
    bool exactUnlocatedRestoreAvailable() const { return exactUnlocatedRestoreAvailable_; }
    bool snapshotRecallProvenanceInvalidated() const { return snapshotRecallProvenanceInvalidated_; }

    // The published beliefs, for the publish trace.
    Published<std::optional<uint8_t>>& publishedFactoryBaseBank() { return activeFactoryBaseBank_; }
    Published<std::optional<uint8_t>>& publishedFactoryBaseProgram() { return activeFactoryBaseProgram_; }
    Published<std::optional<PCMLibraryPreset>>& publishedLoadedLibraryPreset() { return loadedLibraryPreset_; }

    // ---- Changing a belief
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset) override;
    void setActiveFactoryBase(std::optional<uint8_t> bank, std::optional<uint8_t> program);
    // A factory preset (P0-P8) becomes the base; anything else clears it. The name-inferred base
    // goes either way.
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset);
    void setLoadedEffectBaseline(std::optional<PCMEffect> baseline) override
    {
        loadedEffectBaseline_ = std::move(baseline);
    }
    // The device corrected the Soft Row: a baseline of the same algorithm takes the correction too.
    void correctBaselineSoftRow(uint8_t algorithmID, size_t slot, uint8_t byte);
    void correctBaselineSoftRows(uint8_t algorithmID, const std::vector<uint8_t>& assignments);
    void setDevicePreset(std::optional<PCMLibraryPreset> preset) { devicePreset_ = std::move(preset); }
    void setCreativeRestorePreset(std::optional<PCMLibraryPreset> preset)
    {
        creativeRestorePreset_ = std::move(preset);
    }
    void setNameInferredSnapshotPreset(std::optional<PCMLibraryPreset> preset)
    {
        nameInferredSnapshotPreset_ = std::move(preset);
    }
    // Only an R0/R1 slot is kept; anything else clears the confirmation.
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset);
    void setExactUnlocatedRestoreAvailable(bool available) { exactUnlocatedRestoreAvailable_ = available; }
    void setSnapshotRecallProvenanceInvalidated(bool invalidated)
    {
        snapshotRecallProvenanceInvalidated_ = invalidated;
    }
    // The beliefs a recorded state holds; the register confirmation is dropped (it was the device's).
    void restore(const EditorHistoryState& state);
    // Records the beliefs in `state`.
    void record(EditorHistoryState& state) const;
    // The register `state` recorded as confirmed is confirmed again when the state loaded or played
    // it: for a restore that leaves the device alone.
    void keepRecordedRegisterConfirmation(const EditorHistoryState& state);
    // Marks the sound modified unless it is still the sound it was loaded as (what the device would
    // not keep, such as the other form of an empty slot or patch, is no change); a modified sound is
    // no longer the comparison snapshot it came from.
    void refreshDirtyState();

    // ---- What follows from them
    // The factory preset the sound is based on: built in, or the loaded or played slot there.
    std::optional<PCMLibraryPreset> activeFactoryBasePreset() const override;
    // The factory slot the edited sound lives in; none for a register sound or while unsettled.
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const;
    // The slot the device can be sent to for `state`; P5-P8 only on a proven VOR 91.
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const override;
    // The sound is, comes from or is put back to a preset in P5-P8, which only a VOR 91 has.
    bool holdsProtectedBank() const;
    // The slot the device settled on; a register only when a read or store confirmed it.
    std::optional<PCMLibraryPreset> settledDevicePreset() const;
    // The base a snapshot records, and whether the device confirmed it.
    std::pair<std::optional<PCMLibraryPreset>, bool> snapshotProvenancePreset() const;
    // The factory preset inferred from the name, when the map confirms its algorithm and Soft Row.
    std::optional<PCMLibraryPreset> validatedNameInferredSnapshotPreset() const;
    // The loaded R0/R1 slot, when the device plays it and a read confirmed it.
    std::optional<PCMLibraryPreset> confirmedLoadedRegisterPreset() const;
    bool isEditingRegisterPreset() const;
    PCM91PresetModificationState presetModificationState() const;

private:
    SessionContext& context_;
    DeviceLink& link_;
    IdentityHost& host_;
    const FactoryOrigin& origin_;
    Published<std::optional<uint8_t>> activeFactoryBaseBank_;
    Published<std::optional<uint8_t>> activeFactoryBaseProgram_;
    Published<std::optional<PCMLibraryPreset>> loadedLibraryPreset_;
    std::optional<PCMEffect> loadedEffectBaseline_;
    std::optional<PCMLibraryPreset> creativeRestorePreset_;
    std::optional<PCMLibraryPreset> nameInferredSnapshotPreset_;
    std::optional<PCMLibraryPreset> devicePreset_;
    std::optional<PCMLibraryPreset> confirmedRegisterSnapshotPreset_; // R0/R1 only
    bool exactUnlocatedRestoreAvailable_ = false;
    bool snapshotRecallProvenanceInvalidated_ = false;
};

} // namespace ostrel
