#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <optional>

namespace ostrel {

// A restored or kept edit and where it came from, compared with the device's buffer later.
struct KeptEdit {
    PCMEffect effect;
    PCMEffect baseline;
    std::optional<PCMLibraryPreset> base;
    friend bool operator==(const KeptEdit&, const KeptEdit&) = default;
};

} // namespace ostrel
