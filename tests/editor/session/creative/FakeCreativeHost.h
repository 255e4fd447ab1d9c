#pragma once

#include "../FakeDeviceLink.h"
#include "../FakeSessionContext.h"
#include "../HeldRequestWire.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the Creative row as a test sets it up: factory candidates, a sound held in
// `state`, a preset load that completes when the test says so, a final send whose completions the
// test calls, the reads around the start-up waits and Random Parameters, the range read (it
// completes when the test says so), the route identity the probe asks about, and the wire the
// probe's request goes on (`HeldRequestWire::send()`). Every call is kept where a test can see it.
class FakeCreativeHost : public CreativeHost, public HeldRequestWire, public FakeDeviceLink {
public:
    // The editor's state and where the sound came from are the context's, which the fake changes
    // as the session would.
    explicit FakeCreativeHost(FakeSessionContext& context)
        : state(context.history), restorable(context.record.restorable), loadedSlot(context.record.loaded)
    {
    }

    // ---- The editor
    EditorHistoryState& state;
    std::optional<PCMLibraryPreset>& restorable;
    std::optional<PCMLibraryPreset>& loadedSlot;
    SessionRandomSource generator{std::make_shared<std::mt19937_64>(91)};

    // ---- Before a start and the random preset
    std::optional<uint64_t> loadInFlight;
    std::vector<PCMLibraryPreset> candidates;
    std::optional<std::string> excludedCandidate;
    std::optional<std::string> undoUnavailable;
    std::vector<PCMLibraryPreset> loads;
    std::function<void()> loaded; // the pending load's completion
    int wildChanges = 3;
    int wildRandomizations = 0;
    bool mapHasPreset = true;
    std::vector<PCMLibraryPreset> offlineOpens;

    // ---- The final sound
    bool sendStarts = true;
    struct FinalSend {
        PCMEffect start;
        PCMEffect target;
        bool startIsExact = false;
        std::function<bool()> isCurrent;
        std::function<void(const ScalarFadeTiming&, int)> finished;
        std::function<void()> leftValues;
        std::function<void(const std::string&)> failed;
    };
    std::optional<FinalSend> send;
    bool abandoned = false;

    // ---- The history: whole-context and parameter-only steps alike
    struct Step {
        EditorHistoryState before;
        EditorHistoryState after;
        std::string label;
    };
    std::vector<Step> steps;
    std::vector<std::pair<EditorHistoryState, std::string>> restores;

    // ---- Reading around the waits
    bool presetLoading = false; // a preset is loading, selected or recalled
    bool startupRead = false;
    bool inputQuiet = true;     // a read may go at once
    UUID nextReadToken{{0xAA}}; // the start-up question's read
    UUID readToken{{0xBB}};     // Random Parameters' read
    std::optional<UUID> running;
    bool readWaiting = false;
    int reads = 0;
    std::vector<std::string> stoppedFor;
    std::vector<UUID> quietReadsFor; // questions or requests whose read waits for the quiet input
    std::vector<std::pair<UUID, std::optional<UUID>>> droppedReads; // the question's reads
    std::vector<std::optional<UUID>> droppedRandomParametersReads;  // Random Parameters' reads
    std::vector<std::optional<uint64_t>> cancelledReads;
    std::function<void(bool)> rangeRead; // the pending range read's completion
    int rangeReadsEnded = 0;
    int unlocatedDrops = 0;

    // ---- Random Parameters' result
    bool sends = true;
    bool unprovenRoute = false;
    bool fadeStarts = true;
    std::vector<PCMEffect> applied;
    struct Fade {
        PCMEffect start;
        PCMEffect target;
        std::string label;
        int changed = 0;
        double duration = 0;
    };
    std::vector<Fade> fades;

    // ---- The route identity
    bool protectedBank = true;
    std::optional<SelectedProductRoute> route =
        SelectedProductRoute{"in\x1Fout", "in", "out", CreativeProductProofRouteClass::directMDBT01};
    // The route kind a handoff may come from.
    std::optional<CreativeProductProofRouteClass> handoffFrom;

    SessionRandomSource& random() override { return generator; }

    bool identifyBeforeStart(const EditorHistoryState&, const std::string&, std::function<void()>) override
    {
        return false;
    }
    void forgetUndoSteps(const std::string& reason) override { undoUnavailable = reason; }

    std::optional<uint64_t> presetLoadInFlight() const override { return loadInFlight; }
    bool startupReadRunning() const override { return startupRead; }
    void stopStartupRead(const std::string& title) override
    {
        stoppedFor.push_back(title);
        startupRead = false;
    }
    std::optional<UUID> readStateForQuestion(const UUID& questionID) override
    {
        if (inputQuiet)
            return nextReadToken;
        quietReadsFor.push_back(questionID);
        return std::nullopt;
    }
    void dropStateRead(const UUID& questionID, const std::optional<UUID>& token) override
    {
        droppedReads.emplace_back(questionID, token);
    }
    std::optional<UUID> activeRead() const override { return running; }
    bool readRunsOrWaits() const override { return running || readWaiting; }
    std::optional<UUID> readStateForRandomParameters(const UUID& actionID, bool onlyOnceQuiet) override
    {
        if (onlyOnceQuiet || !inputQuiet) {
            quietReadsFor.push_back(actionID);
            return std::nullopt;
        }
        ++reads;
        running = readToken;
        return readToken;
    }
    void dropRead(const std::optional<UUID>& token) override { droppedRandomParametersReads.push_back(token); }
    bool readsLoad(const std::optional<UUID>&, uint64_t) const override { return true; }
    void endPresetRead(std::optional<uint64_t> generation) override
    {
        cancelledReads.push_back(generation);
        loadInFlight.reset();
    }
    bool presetIsLoading() const override { return presetLoading; }
    void dropUnlocatedReads() override { ++unlocatedDrops; }
    void describeParameters(std::function<void(bool)> done) override { rangeRead = std::move(done); }
    void endRangeRead() override { ++rangeReadsEnded; }

    std::vector<PCMLibraryPreset> presetCandidates(bool includingProtectedBanks,
                                                   const std::optional<std::string>& excluding) const override
    {
        return CreativeActions::presetCandidates(candidates, includingProtectedBanks, excluding);
    }
    void loadPreset(const PCMLibraryPreset& preset, std::function<void()> done) override
    {
        loads.push_back(preset);
        loadInFlight = 7;
        loaded = std::move(done);
    }
    void keepControlsMix(const PCMEffect& sound) override { state.effect = sound; }
    int randomizeWildly() override
    {
        ++wildRandomizations;
        return wildChanges;
    }
    // Opens at once when the device map holds the preset, as the session does.
    void openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened) override
    {
        offlineOpens.push_back(preset);
        if (!mapHasPreset)
            return;
        state.loadedLibraryPreset = preset;
        loadedSlot = preset;
        opened();
    }

    bool sendFinalSound(const std::string&, const PCMEffect& start, const PCMEffect& target, bool startIsExact, double,
                        std::function<bool()> isCurrent, std::function<void(const ScalarFadeTiming&, int)> finished,
                        std::function<void()> leftValues, std::function<void(const std::string&)> failed) override
    {
        if (!sendStarts)
            return false;
        send = FinalSend{start,
                         target,
                         startIsExact,
                         std::move(isCurrent),
                         std::move(finished),
                         std::move(leftValues),
                         std::move(failed)};
        return true;
    }
    void abandonFinalSound() override { abandoned = true; }

    bool sendsToDevice() const override { return sends; }
    bool unprovenRouteHoldsEditsBack() const override { return unprovenRoute; }
    void applySound(const PCMEffect& sound) override { applied.push_back(sound); }
    bool fade(const PCMEffect& start, const PCMEffect& target, const std::string& label, int changed,
              double duration) override
    {
        fades.push_back({start, target, label, changed, duration});
        return fadeStarts;
    }

    void recordStep(const EditorHistoryState& before, const EditorHistoryState& after, const std::string& label,
                    const std::string&) override
    {
        steps.push_back({before, after, label});
    }
    void openingEndsAt(const PCMEffect&, const PCMEffect& varied) override
    {
        if (!steps.empty())
            steps.back().after.effect = varied;
    }
    void recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                             const std::string& label, const std::string&) override
    {
        steps.push_back({before, after, label});
    }
    void restore(const EditorHistoryState& to, const std::string& label) override
    {
        restores.emplace_back(to, label);
        state = to;
    }
    void restoreEditorOnly(const EditorHistoryState& to) override { state = to; }

    bool holdsProtectedBank() const override { return protectedBank; }
    std::optional<SelectedProductRoute> selectedProofRoute() const override { return route; }
    bool isHandoffFrom(CreativeProductProofRouteClass from, bool, bool) const override { return handoffFrom == from; }
};

} // namespace ostrel
