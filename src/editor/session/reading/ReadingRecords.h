#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionPhases.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The plain records the reading classes and their host hand each other.

// The request format of the read made once the input is quiet.
struct QuietReadFormat {
    std::optional<PCMProductID> product;
    std::optional<uint8_t> deviceID;
    bool retriesQualifiedFollowOnce = false;
};

// The load a Creative Random transaction waits for, as the transaction describes it.
struct CreativeLoadAwaited {
    bool loadingPreset = false; // false once the transaction is past its load
    std::optional<std::string> presetID;
    std::optional<uint64_t> generation;
    std::optional<UUID> readToken;
    std::optional<uint8_t> wireBank;
    uint8_t deviceID = 127;
};

// A start-up action waiting for the device's state: its id, and the read it expects once one is armed.
struct StartupActionRead {
    UUID id;
    std::optional<UUID> expectedReadToken;
};

// The Creative Random action that owns the editor, as a reply sees it.
struct CreativeActionInFlight {
    UUID id;
    bool loadsPreset = false; // still waiting for the preset it loads
    bool wildFX = false;
};

} // namespace ostrel
