#pragma once

#include "editor/documents/PCM91NativePreset.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <optional>
#include <vector>

namespace ostrel {

// What an opened Native Preset hands to the recall of its sound on the device once the factory
// base has been selected: the recall's identity and everything its scalar steps start from.
struct NativePresetRecallRequest {
    UUID recallID;
    PCM91NativePreset preset;
    PCMLibraryPreset base;
    PCMEffect effect;                        // the saved sound, Controls Mix lock applied
    std::optional<PCMEffect> previousEffect; // the editor's sound before the open
    std::vector<PCMProductID> wireProducts;  // filled in by the recall, from the route
    friend bool operator==(const NativePresetRecallRequest&, const NativePresetRecallRequest&) = default;
};

} // namespace ostrel
