#pragma once

#include "editor/session/creative/CreativeStartup.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// Reading around the start-up waits as a test sets it up: whether the start-up read runs, a load
// in flight and its preset, an input that is quiet or not. Each read it is asked for is kept.
class FakeCreativeStartupEditor : public CreativeStartup::Editor {
public:
    std::optional<uint64_t> loadInFlight;
    std::optional<PCMLibraryPreset> loading;
    bool selectionUnsettled = false;
    bool startupRead = false;
    bool inputQuiet = true; // a read may go at once
    UUID nextReadToken{{0xAA}};

    std::vector<std::string> stoppedFor;
    std::vector<UUID> quietReadsFor; // questions whose read waits for the quiet input
    std::vector<std::pair<UUID, std::optional<UUID>>> droppedReads;
    int publishes = 0;

    void publishUndoRedoState() override { ++publishes; }
    std::optional<uint64_t> presetLoadInFlight() const override { return loadInFlight; }
    std::optional<PCMLibraryPreset> loadingPreset() const override { return loading; }
    bool presetSelectionUnsettled() const override { return selectionUnsettled; }
    bool startupReadRunning() const override { return startupRead; }
    void stopStartupRead(const std::string& title) override
    {
        stoppedFor.push_back(title);
        startupRead = false;
    }
    std::optional<UUID> readState(const UUID& questionID) override
    {
        if (inputQuiet)
            return nextReadToken;
        quietReadsFor.push_back(questionID);
        return std::nullopt;
    }
    void dropStateRead(const UUID& questionID, const std::optional<UUID>& readToken) override
    {
        droppedReads.emplace_back(questionID, readToken);
    }
};

} // namespace ostrel
