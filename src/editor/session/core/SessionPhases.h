#pragma once

namespace ostrel {

// What an Undo entry restores.
enum class HistoryScope { effectOnly, parametersOnly, fullContext };
// Phase of an Undo/Redo restore on the device.
enum class HistoryHardwareRestorePhase { selectingProgram, settlingProgram, applyingSavedScalars };
// Phase of a comparison snapshot recall.
enum class ComparisonSnapshotRecallPhase { selectingFactoryBase, morphingParameters };
// The Creative action.
enum class CreativeRandomKind { randomFX, wildFX };
// Phase of a Creative action.
enum class CreativeRandomPhase { loadingPreset, applyingFinalScalars };
// The kind of route on which the device's product was proven.
enum class CreativeProductProofRouteClass { directMDBT01, mixedMDBT01, coreMIDIMDBT01, other };
// Phase of a preset-read quiescence.
enum class PresetReadQuiescencePhase { draining, reselecting, settling };
// Who waits for a quiet input lane before reading a preset.
enum class PresetReadQuiescenceOwner {
    generatedLoad,
    followSelection,
    startupRead,
    startupCreativeRead,
    startupRandomParametersRead,
    selectedProgramRead,
    manualRead,
};
// How the edited sound relates to its loaded preset.
enum class PCM91PresetModificationState { unmodified, unsaved, saved, found };

} // namespace ostrel
