#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/presentation/ValueEntryFields.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Which of the effect's ten Dynamic MIDI patches the Patch Matrix lists: the connected ones (on,
// with pivots) first, then, while "Show unused" is on, the rest, each group in index order.
struct PatchMatrixIndices {
    std::vector<int> connected;
    std::vector<int> unused;
    friend bool operator==(const PatchMatrixIndices&, const PatchMatrixIndices&) = default;

    static PatchMatrixIndices of(const PCMEffect& effect);
    std::vector<int> listed(bool showUnused) const;
    bool showsEmptyState(bool showUnused) const { return connected.empty() && !showUnused; }
};

// The rules of one patch card: what it shows of its patch and what each control changes in it.
namespace patch_card {

inline constexpr const char* showUnusedKey = "pcm91PatchShowUnused";
inline constexpr const char* unknownDestination = "Unknown destination";
inline constexpr const char* destinationPlaceholder = "Destination range unavailable until PCM answers 0x16";
inline constexpr const char* destinationPlaceholderOffline =
    "Offline: the VOR 91 describes the destinations when it is connected";
inline constexpr const char* liveDestinationHelp =
    "The selected destination is sent directly to the PCM as a Patch Assignment; the preset is not reloaded.";
inline constexpr const char* offlineDestinationHelp =
    "Live edits is Off. The destination remains offline until Send to PCM.";

// The pivots in use: the first pointCount stored points (all stored points when fewer are stored).
int pivotsInUse(const PCMPatch& patch);
// Where pivot p may move along the Source axis: between its neighbours, the first down to 0 and
// the last up to 127; a single value when the stored pivots already fail to rise.
IntegerRange pivotSourceRange(const PCMPatch& patch, int pivot);
// "Source 0–39: between the neighbouring pivots"
std::string pivotSourceHelp(IntegerRange range);

// Switching a patch on that has no pivots gives it the straight line (0, 0) to (127, 1024).
void setConnected(PCMPatch& patch, bool on);

// The parameter the patch drives: a device-known, active entry matching its destination list and
// index, else none.
std::optional<EditorParameterMetadata> destinationMetadata(const PCMPatch& patch,
                                                           const std::vector<EditorParameterMetadata>& metadata);
// The patchable parameters a destination may be chosen from, in list order.
std::vector<EditorParameterMetadata> destinationChoices(const std::vector<EditorParameterMetadata>& metadata);
// "<section> · <name>"
std::string destinationTitle(const EditorParameterMetadata& metadata);
// The change that choosing the parameter at a Type 1 offset makes; none for the placeholder or a
// parameter no longer known. A tempo-linkable destination brings its stored tempo mode along.
struct DestinationChoice {
    uint8_t destinationListID = 0;
    uint16_t destinationListIndex = 0;
    bool tempoMode = false;
    friend bool operator==(const DestinationChoice&, const DestinationChoice&) = default;
    void applyTo(PCMPatch& patch) const;
};
std::optional<DestinationChoice> chooseDestination(int offset, const std::vector<EditorParameterMetadata>& metadata,
                                                   const std::optional<PCMEffect>& effect);
std::string destinationHelp(bool onlineEditing, bool offlineSoundAwaitsSend, bool offlineMode);

// The 165 source codes of the Source picker: 0-162, 254, 255.
const std::vector<uint8_t>& sourceCodes();

} // namespace patch_card
} // namespace ostrel
