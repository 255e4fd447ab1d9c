#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/ISO8601.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A Library location as the session file keeps it. Reading checks types, not ranges.
struct PersistedLibraryPreset {
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string name;
    std::string algorithmName;

    static PersistedLibraryPreset from(const PCMLibraryPreset& preset)
    {
        return {preset.bank, preset.program, preset.name, preset.algorithmName};
    }
    PCMLibraryPreset libraryPreset() const { return {bank, program, name, algorithmName}; }

    friend bool operator==(const PersistedLibraryPreset&, const PersistedLibraryPreset&) = default;
};

// Where Undo of a Creative action returns to. Written as "factoryOrNative" / "register".
struct PersistedCreativeReturnBase {
    enum class Kind { factoryOrNative, register_ };

    Kind kind = Kind::factoryOrNative;
    PersistedLibraryPreset preset;

    friend bool operator==(const PersistedCreativeReturnBase&, const PersistedCreativeReturnBase&) = default;
};

// The editing session the user left, as "Last Session.json" and the plug-in's saved state keep
// it. Optional members are left out when absent and read as absent when missing or null; unknown
// members are ignored; a missing required member or a wrong type or range fails the whole read.
struct PersistedEditorSession {
    // The versions this program reads: the first one written and its own.
    static constexpr int64_t firstSchemaVersion = 1;
    static constexpr int64_t currentSchemaVersion = 2;

    int64_t schemaVersion = currentSchemaVersion;
    TimePoint savedAt{};
    std::optional<PCMEffect> effect;
    std::optional<PCMEffect> effectBaseline;
    PCMProductID sourceProduct = PCMProductID::pcm90;
    int64_t deviceID = 0;
    int64_t midiChannel = 1;
    int64_t adjustFeedbackCC = 1;
    bool onlineEditing = true;
    bool followHardwareChanges = true;
    std::optional<bool> controlsMixRandomizationLocked;
    bool isDirty = false;
    std::optional<PersistedLibraryPreset> loadedPreset;
    std::optional<PersistedCreativeReturnBase> creativeReturnBase;
    std::optional<uint8_t> activeFactoryBaseBank;
    std::optional<uint8_t> activeFactoryBaseProgram;
    std::string comparisonSnapshotSetName;
    std::vector<PCM91ComparisonSnapshot> comparisonSnapshots;
    std::optional<PCMEffect> savedModifiedEffect;
    std::optional<uint8_t> foundFactoryOriginBank;
    std::optional<uint8_t> foundFactoryOriginProgram;
    std::optional<bool> offlineSound;
    std::optional<bool> offlineMode;
    std::optional<std::vector<PCM91SnapshotBank>> offlineRegisterBanks;

    // Pretty-printed, members sorted at every level, dates in UTC whole seconds. Throws
    // DocumentError (the JSON writer's error) for text that is not UTF-8.
    std::vector<uint8_t> encoded() const;
    // Any schema version; the caller decides what to do with it. Throws DocumentError (the JSON
    // reader's error) for anything that is not a complete record.
    static PersistedEditorSession decode(std::span<const uint8_t> bytes);

    friend bool operator==(const PersistedEditorSession&, const PersistedEditorSession&) = default;
};

void to_json(nlohmann::json& j, const PersistedLibraryPreset& preset);
void from_json(const nlohmann::json& j, PersistedLibraryPreset& preset);
void to_json(nlohmann::json& j, const PersistedCreativeReturnBase& base);
void from_json(const nlohmann::json& j, PersistedCreativeReturnBase& base);
void to_json(nlohmann::json& j, const PersistedEditorSession& session);
void from_json(const nlohmann::json& j, PersistedEditorSession& session);

} // namespace ostrel
