#pragma once

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/PCMLibraryPreset.h"
#include "midi/MIDISendResult.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMImportedDump.h"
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
    PCMEffect effect;                    // the saved sound, Controls Mix lock applied
    std::optional<PCMEffect> previousEffect; // the editor's sound before the open
    std::vector<PCMProductID> wireProducts;
    friend bool operator==(const NativePresetRecallRequest&, const NativePresetRecallRequest&) = default;
};

} // namespace ostrel
