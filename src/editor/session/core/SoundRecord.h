#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <optional>

namespace ostrel {

struct EditorHistoryState;

// What the session records of where the edited sound came from: the Library slot it was loaded
// from, the sound as it was loaded (the baseline an edit counts against) and the factory preset it
// is based on, and from these where a recorded state can be put back. A concern reads and writes
// it through `SessionContext::soundRecord()`; the sound's identity keeps it, and the concerns'
// tests hand a plain record.
class SoundRecord {
public:
    virtual ~SoundRecord() = default;

    // The Library slot the edited sound was loaded from, or none.
    virtual const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const = 0;
    virtual void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset) = 0;
    // The sound as it was loaded: what an edit counts against and Revert goes back to.
    virtual const std::optional<PCMEffect>& loadedEffectBaseline() const = 0;
    virtual void setLoadedEffectBaseline(std::optional<PCMEffect> baseline) = 0;
    // The factory preset the sound is based on: built in, or the loaded or played slot there.
    virtual std::optional<PCMLibraryPreset> activeFactoryBasePreset() const = 0;
    // The slot the device can be sent to for `state`; P5-P8 only on a proven VOR 91.
    virtual std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const = 0;
};

} // namespace ostrel
