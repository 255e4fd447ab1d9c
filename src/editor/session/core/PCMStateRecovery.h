#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <optional>
#include <string>

namespace ostrel {

// The offer to reconcile the device with the edited sound.
struct PCMStateRecovery {
    enum class Reason { reconnected, launched, offlineSound, differs };

    UUID id;
    Reason reason = Reason::reconnected;
    PCMEffect effect;
    PCMEffect baseline;
    std::optional<PCMLibraryPreset> base;
    std::string differences;

    friend bool operator==(const PCMStateRecovery&, const PCMStateRecovery&) = default;
};

} // namespace ostrel
