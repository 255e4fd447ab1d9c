/*
 * Plays the reads, the history and the device link for Random Parameters, with answers taken from
 * fields and requests kept in lists and counters. A state read only hands out a token, and a range
 * read only stores its callback, so the test itself supplies the arriving state and ranges.
 * Recording, applying and fading leave state untouched, which lets a test compare the starting
 * sound with the result.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/creative/RandomParameters.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Reading, the editor and the device link around Random Parameters as a test sets them up. Each
// read, step and fade it is asked for is kept; the range read completes when the test says so.
class FakeRandomParametersEditor : public RandomParameters::Editor, public FakeDeviceLink {
public:
    FakeRandomParametersEditor()
    {
        unavailableReason = [](bool, bool) { return std::string("no MIDI input is selected"); };
    }

    // The fixed seed repeats the same draws in each run, so a failing random result can be
    // reproduced.
    SessionRandomSource generator{std::make_shared<std::mt19937_64>(91)};
    EditorHistoryState state;
    bool editable = true;
    bool startupRead = false;
    bool selectionUnsettled = false;
    // Set by an immediate readState; the fake never clears it, not even in dropRead, so a test
    // ends the read by resetting it.
    std::optional<UUID> running;
    bool readWaiting = false;
    bool inputQuiet = true;
    bool loading = false;
    bool sends = true;
    bool fadeStarts = true;
    UUID readToken{{0xBB}};

    int reads = 0;
    std::vector<UUID> quietReadsFor;
    std::vector<std::optional<uint64_t>> cancelledReads;
    std::vector<std::optional<UUID>> droppedReads;
    std::function<void(bool)> rangeRead; // the pending range read's completion
    int rangeReadsEnded = 0;
    int unlocatedDrops = 0;
    std::vector<PCMEffect> applied;
    int displayRevisions = 0;
    struct Step {
        EditorHistoryState before;
        EditorHistoryState after;
        std::string label;
    };
    std::vector<Step> steps;
    struct Fade {
        PCMEffect start;
        PCMEffect target;
        std::string label;
        int changed = 0;
        double duration = 0;
    };
    std::vector<Fade> fades;
    int publishes = 0;

    SessionRandomSource& random() override { return generator; }
    void publishUndoRedoState() override { ++publishes; }
    bool canEditParameters() const override { return editable; }
    EditorHistoryState currentState() const override { return state; }
    bool startupReadRunning() const override { return startupRead; }
    bool presetSelectionUnsettled() const override { return selectionUnsettled; }
    std::optional<UUID> activeRead() const override { return running; }
    bool readRunsOrWaits() const override { return running || readWaiting; }
    // With quiet input and onlyOnceQuiet false this counts a read and returns 0xBB, after which
    // readRunsOrWaits is true. Otherwise it keeps the action's ID, returns no token and leaves
    // reads alone. The token is the same for each read, so tokens cannot tell two reads apart.
    std::optional<UUID> readState(const UUID& actionID, bool onlyOnceQuiet) override
    {
        if (onlyOnceQuiet || !inputQuiet) {
            quietReadsFor.push_back(actionID);
            return std::nullopt;
        }
        ++reads;
        running = readToken;
        return readToken;
    }
    void dropRead(const std::optional<UUID>& token) override { droppedReads.push_back(token); }
    void cancelPresetRead(std::optional<uint64_t> generation) override { cancelledReads.push_back(generation); }
    // Holds one callback; a second request replaces the first. The test calls it with true or
    // false for ranges read or refused.
    void readParameterRanges(std::function<void(bool)> done) override { rangeRead = std::move(done); }
    void endRangeRead() override { ++rangeReadsEnded; }
    bool presetIsLoading() const override { return loading; }
    void dropUnlocatedReads() override { ++unlocatedDrops; }
    bool sendsToDevice() const override { return sends; }
    void applySound(const PCMEffect& sound) override { applied.push_back(sound); }
    void publishDisplayRevision() override { ++displayRevisions; }
    void recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                             const std::string& label, const std::string&) override
    {
        steps.push_back({before, after, label});
    }
    // The request is kept even when fadeStarts is false, so a refused fade still appears in fades.
    bool fade(const PCMEffect& start, const PCMEffect& target, const std::string& label, int changed,
              double duration) override
    {
        fades.push_back({start, target, label, changed, duration});
        return fadeStarts;
    }
};

} // namespace ostrel
