/*
 * Stands in for several interfaces at once, so a single object can be passed to a restore for each
 * of them and their requests land in one ordered list. A test points `sound` at the context's
 * edited sound, sets the flags that pick a route, runs the restore and compares `calls`. It then
 * fires the kept callbacks to move the restore on, fail it or let an old answer arrive late.
 * Program changes and fade refusals are kept in lists, one entry per request, while a scalar
 * transition has one slot per callback, so a newer transition replaces the callbacks of the one
 * before.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/history/HistoryHost.h"
#include "editor/session/transitions/UndoRedoFade.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session and the device link as the history sees them: what the restores asked for is written
// down in `calls`, and each send waits until the test completes it; Revert's loaded sound and what
// holds the editor or the device are as the test sets them.
class FakeHistoryHost : public HistoryHost, public UndoRedoFade, public FakeDeviceLink {
public:
    // Null until a fixture sets it. currentState and restoreLocally dereference it without a
    // check, so it must be set before either runs.
    std::optional<PCMEffect>* sound = nullptr; // the context's edited sound, which a local restore changes
    std::optional<int> activeSlot;             // the comparison snapshot active in the editor
    bool creativePending = false;
    bool creativeRuns = false;
    bool presetLoads = false;
    bool undoRedoHeld = false;
    bool follows = true;
    bool soundAwaitsSend = false;
    bool fadeStarts = true;
    bool transitionStarts = true;
    std::vector<std::string> calls;
    // A completion stays here after it has been called, so a test can fire the same one again as a
    // late or repeated answer.
    std::vector<std::function<void(const std::optional<std::string>&)>> selections;
    std::function<bool()> transitionStillWanted;
    std::function<void(int)> transitionFinished;
    std::function<void()> transitionLeftValues;
    std::function<void(const std::string&)> transitionFailed;
    std::function<void()> transitionCancelled;

    bool creativeActionPending() const override { return creativePending; }
    bool creativeActionRuns() const override { return creativeRuns; }
    bool presetLoadRuns() const override { return presetLoads; }
    bool holdsUndoRedo() const override { return undoRedoHeld; }
    // A sound held back for a later send counts as a device that does not follow, whatever
    // `follows` says. Restores made between "hold sound" and "release sound" therefore see no
    // destination.
    bool deviceFollowsRestores() const override { return follows && !soundAwaitsSend; }

    EditorHistoryState currentState() const override
    {
        EditorHistoryState state;
        state.effect = *sound;
        state.activeComparisonSnapshotSlot = activeSlot;
        return state;
    }
    // The scope is ignored: even a parametersOnly restore replaces the whole sound, name and
    // algorithm included, and the active slot stays as the test set it.
    void restoreLocally(const EditorHistoryState& state, HistoryScope) override { *sound = state.effect; }
    void forgetDisplayValues() override { calls.push_back("forget displays"); }
    void setOfflineSoundAwaitsSend(bool awaits) override
    {
        soundAwaitsSend = awaits;
        calls.push_back(awaits ? "hold sound" : "release sound");
    }
    void rescanNativePresets() override {}

    void devicePlays(const std::optional<PCMLibraryPreset>& current, const std::optional<PCMLibraryPreset>&,
                     const PCMLibraryPreset&) override
    {
        playing = current;
    }

    // Every Type 1 value differs singly; every value may be written.
    int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to) const override
    {
        int count = 0;
        // Only the slots both sounds have are compared, and a different name or algorithm adds
        // nothing. From 10, 20, 30 to 10, 21, 30 the count is 1.
        for (size_t i = 0; i < std::min(from.type1Parameters.size(), to.type1Parameters.size()); ++i)
            count += from.type1Parameters[i] == to.type1Parameters[i] ? 0 : 1;
        return count;
    }
    bool transitionWrites(const PCMEffect&, const PCMEffect&, PCMParameterType, int) const override { return true; }
    // Type 1 offsets the device calls inactive: no single message may carry them.
    std::set<int> inactiveType1;
    std::optional<ScalarWriteMetadata> scalarWriteMetadata(uint8_t, PCMParameterType type, int offset) const override
    {
        // The flag is false only for a patchable parameter whose offset is listed in
        // inactiveType1; offsets of other types stay true even when the number is in the set.
        return ScalarWriteMetadata{type != PCMParameterType::patchable || !inactiveType1.count(offset), 0};
    }

    void sendChangedCustomControlNames(const PCMEffect&, const PCMEffect&, const std::string&) override {}
    void forgetPatchUpload(int) override {}
    void sendPatchAssignment(const PCMPatch&, int offset, const std::string& label) override
    {
        calls.push_back(fmt::format("patch {} -> {}", label, offset));
    }
    bool startUndoRedoFade(const PCMEffect&, const PCMEffect& to, const std::string& label, int count,
                           std::function<void()> refused) override
    {
        calls.push_back(fmt::format("fade {} to {} ({})", label, to.name, count));
        // The refusal is kept even when the fade is set not to start, so the index in fadeRefusals
        // matches the order of the fade requests. It may be an empty function, which a test must
        // check before calling.
        fadeRefusals.push_back(std::move(refused));
        return fadeStarts;
    }
    // What each fade does when the device refuses one of its values.
    std::vector<std::function<void()>> fadeRefusals;
    void uploadWholeSound(const PCMEffect& sound, const std::string& label, std::function<void(bool)> done) override
    {
        // Logged before the link takes the upload over, so `calls` shows its place among fades and
        // selections; the completion is then reached through `uploads`.
        calls.push_back("upload " + label + " " + sound.name);
        FakeDeviceLink::uploadWholeSound(sound, label, std::move(done));
    }
    std::vector<PCMProductID> wireProducts(const PCMEffect&, const std::string&) override
    {
        return {PCMProductID::pcm91};
    }
    void selectProgram(uint8_t bank, uint8_t program,
                       std::function<void(const std::optional<std::string>&)> done) override
    {
        calls.push_back(fmt::format("select {} {}", bank, program));
        selections.push_back(std::move(done));
    }
    bool startKnownScalarTransition(const std::string& label, const std::string&, const PCMEffect& start,
                                    const PCMEffect& target, std::vector<PCMProductID>, bool forceAll, bool,
                                    std::function<bool()> stillWanted, std::function<void(int)> finished,
                                    std::function<void()> leftValues, std::function<void(const std::string&)> failed,
                                    std::function<void()> cancelled) override
    {
        // The callbacks are stored whether or not the transition is set to start. Until the first
        // request they are empty, which lets a test prove that no transition was asked for.
        transitionStillWanted = std::move(stillWanted);
        transitionLeftValues = std::move(leftValues);
        calls.push_back(
            fmt::format("transition {} {} -> {}{}", label, start.name, target.name, forceAll ? " (every value)" : ""));
        transitionFinished = std::move(finished);
        transitionFailed = std::move(failed);
        transitionCancelled = std::move(cancelled);
        return transitionStarts;
    }
    void cancelKnownScalarTransition() override
    {
        calls.push_back("cancel transition");
        // The slot is emptied before the callback runs, so a callback that cancels again finds
        // nothing to call and cannot recurse.
        if (auto cancelled = std::exchange(transitionCancelled, nullptr))
            cancelled();
    }
    // The device's description of the restored sound, in order with the rest.
    void describeParameters(std::function<void(bool)>) override { calls.push_back("refresh metadata"); }
};

} // namespace ostrel
