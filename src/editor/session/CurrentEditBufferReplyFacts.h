/*
 * Carries the facts about one reply through the steps of its adoption as a plain record without
 * behaviour of its own. Flags start as false and optionals as empty, so a step that does not run
 * leaves its answer at no or nothing.
 */
#pragma once

#include "editor/session/creative/CreativePendingActions.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/history/EffectHistoryEntry.h"
#include "editor/session/KeptEdit.h"
#include "protocol/PCM91Message.h"

#include <functional>
#include <optional>

namespace ostrel {

// What one Current Edit Buffer reply is, taken before the read and load lanes close, and what the
// later steps of its adoption decided.
struct CurrentEditBufferReplyFacts {
    PCMSingleEffectDump dump;
    size_t byteCount = 0;
    std::optional<UUID> readTokenAtArrival;
    bool fromDeviceMap = false;

    PCMEffect raw;
    PCMEffect adopted;
    std::optional<PCMParameterValue> loadLock;
    bool lockHeldControlsMix = false;
    std::optional<PCMEffect> editorSoundBefore;
    std::optional<LiveParameterMetadataContext> previousMetadataContext;

    // These flags are independent of one another: the type does not stop several from being true
    // at once, so code that sets one must not count on the others being cleared.
    bool isCurrentBuffer = false;
    bool activeReadReply = false;
    bool startupReadReply = false;
    bool loadReply = false;
    bool vor91Reply = false;
    bool externalReadBack = false;
    bool unchangedManualRead = false;
    std::optional<uint64_t> readGeneration;
    std::optional<PCMLibraryPreset> resolvedChannelSelection;
    std::optional<PendingStartupCreativeRandomAction> startupCreativeAction;
    std::optional<PendingStartupRandomParametersAction> startupRandomParametersAction;
    std::optional<PresetLoadHistory> presetLoadHistory;
    std::optional<PendingRegisterCopy> registerCopy;
    // May be empty, and calling an empty std::function throws, so test it first.
    std::function<void()> loadCompletion;
    std::optional<UUID> wildFXTransaction;
    std::optional<KeptEdit> priorState;
    std::optional<PCMLibraryPreset> exactFactoryMatch;

    std::optional<PCMLibraryPreset> location;
    // Separate from an empty `location`: setting or clearing one leaves the other as it was.
    bool locationUnknown = false;
    std::optional<PCMLibraryPreset> namedFactoryPreset;
    std::optional<PCMLibraryPreset> earlierFactoryBase;
};

} // namespace ostrel
