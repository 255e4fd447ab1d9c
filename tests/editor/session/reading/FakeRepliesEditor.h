#pragma once

#include "editor/session/reading/CurrentEditBufferReplies.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ostrel {

// The loads a reply may answer, as a test sets them: the Creative transaction's load, the Library
// load, the start-up read, the sound Read PCM started from, the device's program and the factory
// presets known by name; the recoveries it was asked for.
class FakeRepliesEditor : public CurrentEditBufferReplies::Editor {
public:
    std::optional<CreativeLoadAwaited> creative;
    bool loading = false;
    std::optional<PCMLibraryPreset> pending;
    std::optional<uint64_t> readGeneration;
    std::optional<uint64_t> inFlightGeneration;
    std::optional<UUID> startupToken;
    std::optional<PCMLibraryPreset> device;
    std::vector<PCMLibraryPreset> factoryPresets;
    std::vector<std::tuple<UUID, std::optional<uint64_t>, std::string>> recoveries;

    std::optional<CreativeLoadAwaited> creativeLoadAwaited() const override { return creative; }
    bool isLoadingLibraryPreset() const override { return loading; }
    std::optional<PCMLibraryPreset> pendingLibraryPreset() const override { return pending; }
    std::optional<uint64_t> presetReadGeneration() const override { return readGeneration; }
    std::optional<uint64_t> inFlightLoadGeneration() const override { return inFlightGeneration; }
    std::optional<UUID> startupReadToken() const override { return startupToken; }
    // Soft Row slots 255 and 127 are both empty.
    PCMEffect comparableEffect(const PCMEffect& effect) const override
    {
        PCMEffect result = effect;
        for (auto& slot : result.softRowAssignments)
            if (slot == 255)
                slot = 127;
        return result;
    }
    std::optional<PCMLibraryPreset> devicePreset() const override { return device; }
    std::optional<PCMLibraryPreset> uniqueFactoryPreset(const std::string& name) const override
    {
        for (const auto& preset : factoryPresets)
            if (preset.name == name)
                return preset;
        return std::nullopt;
    }
    // The fake's sounds are the same preset when their names are.
    bool shareIdentity(const PCMEffect& a, const PCMEffect& b) const override { return a.name == b.name; }
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                               const std::string& reason) override
    {
        recoveries.emplace_back(token, generation, reason);
        return true;
    }
};

} // namespace ostrel
