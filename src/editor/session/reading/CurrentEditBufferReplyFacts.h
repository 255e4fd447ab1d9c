#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// What one Current Edit Buffer reply is, taken before the read and load lanes close, and what the
// later steps of its adoption decided.
struct CurrentEditBufferReplyFacts {
    // The start-up Creative action the read was made for, started once the reply is adopted.
    struct StartupCreativeStart {
        std::string title;
        std::optional<UUID> readToken;
    };

    PCMSingleEffectDump dump;
    size_t byteCount = 0;
    bool fromDeviceMap = false;
    CurrentEditBufferReplyAnswer answer;

    PCMEffect raw;     // as received
    PCMEffect adopted; // with a locked Controls Mix kept
    std::optional<PCMParameterValue> loadLock;
    bool lockHeldControlsMix = false; // the load's preset had another Controls Mix than the lock
    std::optional<PCMEffect> editorSoundBefore;
    std::optional<LiveParameterMetadataContext> previousMetadataContext;

    bool externalReadBack = false;
    std::optional<PCMLibraryPreset> resolvedChannelSelection;
    std::optional<StartupCreativeStart> startupCreativeStart;
    std::optional<UUID> startupRandomParameters; // the Random Parameters action the state was read for
    std::function<void()> recordLoadStep;        // none when the load kept no editor state
    std::function<void(const PCMEffect&)> writeRegisterCopy;
    std::function<void()> loadCompletion;
    std::optional<UUID> wildFXTransaction;
    std::optional<PCMLibraryPreset> exactFactoryMatch;

    CurrentEditBufferReplyLocation place;
    std::optional<PCMLibraryPreset> earlierFactoryBase; // before the reply's location replaced it
};

} // namespace ostrel
