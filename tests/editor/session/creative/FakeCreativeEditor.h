/*
 * Stands in for the editor that the Creative actions call, answering from plain fields and logging
 * their requests. A test fills the fields, runs an action, then plays the device's part by calling
 * the stored callbacks: loaded for a preset load, and those inside send for the final sound. Only
 * openOfflinePreset completes by itself, calling back before it returns.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/creative/CreativeActions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The editor around the Creative actions as a test sets it up: a route, factory candidates, a
// sound held in `state`, a preset load that completes when the test says so, and a final send
// whose completions the test calls. Every call the actions make is kept where a test can see it.
class FakeCreativeEditor : public CreativeActions::Editor, public FakeDeviceLink {
public:
    EditorHistoryState state;
    std::optional<PCMLibraryPreset> restorable;
    std::optional<std::string> routeProblem;
    // Becomes 7 in loadPreset and empty in cancelPresetRead; the fake does not clear it when a
    // test calls loaded.
    std::optional<uint64_t> loadInFlight;
    std::vector<PCMLibraryPreset> candidates;
    std::optional<std::string> excludedCandidate;
    bool sendStarts = true;
    int wildChanges = 3;

    std::vector<PCMLibraryPreset> loads;
    std::function<void()> loaded; // the pending load's completion
    struct FinalSend {
        PCMEffect start;
        PCMEffect target;
        bool startIsExact = false;
        std::function<bool()> isCurrent;
        std::function<void(const ScalarFadeTiming&, int)> finished;
        std::function<void()> leftValues;
        std::function<void(const std::string&)> failed;
    };
    // Empty until a send starts; a further send replaces the earlier one together with its
    // callbacks.
    std::optional<FinalSend> send;
    struct Step {
        EditorHistoryState before;
        EditorHistoryState after;
        std::string label;
    };
    std::vector<Step> steps;
    std::vector<std::pair<EditorHistoryState, std::string>> restores;
    std::optional<std::string> undoUnavailable;
    int publishes = 0;
    bool abandoned = false;
    bool editable = true;
    bool mapHasPreset = true;
    std::vector<PCMLibraryPreset> offlineOpens;
    int wildRandomizations = 0;

    void publishUndoRedoState() override { ++publishes; }
    bool canEditParameters() const override { return editable; }

    // False means nothing was deferred: the closure passed in is dropped and never called, so the
    // action has to go on by itself.
    bool deferForStartupQuestion(CreativeRandomKind, std::function<void()>, double) override { return false; }
    bool deferUntilLibraryLoad(CreativeRandomKind, std::function<void()>, double) override { return false; }
    bool presetSelectionSettled(const std::string&) override { return true; }
    std::optional<uint64_t> presetLoadInFlight() const override { return loadInFlight; }
    // A route problem the test names is the link's: both ends are not chosen, for that reason.
    bool routeIsSelected() const override { return !routeProblem; }
    std::string routeUnavailableReason(bool, bool) const override { return routeProblem.value_or(""); }
    bool identifyBeforeStart(const EditorHistoryState&, const std::string&, std::function<void()>) override
    {
        return false;
    }
    EditorHistoryState currentState() const override { return state; }
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState&) const override
    {
        return restorable;
    }
    void forgetUndoSteps(const std::string& reason) override { undoUnavailable = reason; }

    // Runs the real filter over the test's list, so the rules for protected banks and the excluded
    // preset are those of CreativeActions and not a copy.
    std::vector<PCMLibraryPreset> presetCandidates(bool includingProtectedBanks,
                                                   const std::optional<std::string>& excluding) const override
    {
        return CreativeActions::presetCandidates(candidates, includingProtectedBanks, excluding);
    }
    // Index 0 on each draw makes the random choice predictable: it is the first candidate left by
    // the filter.
    size_t randomIndex(size_t) override { return 0; }
    // Only notes the request: state still holds the old sound and preset, and a test puts the new
    // ones there itself. A second load overwrites the first completion.
    void loadPreset(const PCMLibraryPreset& preset, std::function<void()> done) override
    {
        loads.push_back(preset);
        loadInFlight = 7;
        loaded = std::move(done);
    }
    std::optional<PCMLibraryPreset> loadedPreset() const override { return state.loadedLibraryPreset; }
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
        // The request is logged before this check, so a preset the map lacks shows up in
        // offlineOpens while state stays as it was and opened is never called.
        if (!mapHasPreset)
            return;
        state.loadedLibraryPreset = preset;
        opened();
    }

    bool sendFinalSound(const std::string&, const PCMEffect& start, const PCMEffect& target, bool startIsExact, double,
                        std::function<bool()> isCurrent, std::function<void(const ScalarFadeTiming&, int)> finished,
                        std::function<void()> leftValues, std::function<void(const std::string&)> failed) override
    {
        // A refused start drops the callbacks and leaves send as it was, so none of them can be
        // called later.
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
    // Only raises the flag; send keeps its callbacks, so a test can still deliver a late
    // completion.
    void abandonFinalSound() override { abandoned = true; }

    void recordStep(const EditorHistoryState& before, const EditorHistoryState& after, const std::string& label,
                    const std::string&) override
    {
        steps.push_back({before, after, label});
    }
    // Logs the step and takes its state over, unlike restoreEditorOnly, which changes state
    // without a trace in restores.
    void restore(const EditorHistoryState& to, const std::string& label) override
    {
        restores.emplace_back(to, label);
        state = to;
    }
    void restoreEditorOnly(const EditorHistoryState& to) override { state = to; }
    bool readsLoad(const std::optional<UUID>&, uint64_t) const override { return true; }
    // Clears whichever load is in flight; the generation passed in is not compared.
    void cancelPresetRead(std::optional<uint64_t>) override { loadInFlight.reset(); }
};

} // namespace ostrel
