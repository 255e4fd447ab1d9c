#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ostrel {

// The loads a reply may answer, as a test sets them: the Creative transaction's load, the Library
// load, the start-up read, the sound Read PCM started from and the device's program; the recoveries
// it was asked for.
class FakeRepliesEditor : public CurrentEditBufferReplies::Editor, public FakeDeviceLink {
public:
    std::optional<CreativeLoadAwaited> creative;
    bool loading = false;
    std::optional<PCMLibraryPreset> pending;
    std::vector<std::tuple<UUID, std::optional<uint64_t>, std::string>> recoveries;

    std::optional<CreativeLoadAwaited> creativeLoadAwaited() const override { return creative; }
    bool isLoadingLibraryPreset() const override { return loading; }
    std::optional<PCMLibraryPreset> pendingLibraryPreset() const override { return pending; }
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                               const std::string& reason) override
    {
        recoveries.emplace_back(token, generation, reason);
        return true;
    }
};

} // namespace ostrel
