#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SessionRandomSource.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the Creative actions, their start-up waits, the VOR 91 probe and Random Parameters ask of
// the rest of the session: the editor's state, reading, the history, the transitions and the route
// identity. The session implements it over the other concerns; every completion it is handed runs
// only while the session exists. Main thread only.
class CreativeHost {
public:
    virtual ~CreativeHost() = default;

    // ---- The editor
    // The session's random source: the system's secure generator, or the seeded one a test handed
    // in, so that its run repeats itself.
    virtual SessionRandomSource& random() = 0;

    // ---- Before a Creative start
    // Asks the device to prove it is a VOR 91 when the start needs it; true when the start now
    // waits for the proof (`resume` starts it again).
    virtual bool identifyBeforeStart(const EditorHistoryState& before, const std::string& title,
                                     std::function<void()> resume) = 0;
    // Undo steps kept so far can no longer be trusted: `reason` says why Undo is unavailable.
    virtual void forgetUndoSteps(const std::string& reason) = 0;

    // ---- Reading around the waits
    // The preset load in flight.
    virtual std::optional<uint64_t> presetLoadInFlight() const = 0;
    virtual bool startupReadRunning() const = 0;
    // Stops the start-up read, and Random Parameters waiting for it, because `title` was asked for.
    virtual void stopStartupRead(const std::string& title) = 0;
    // Reads the Current Edit Buffer for the start-up question `questionID`: at once when nothing
    // else is read or arriving (the read's token), otherwise once the input is quiet (none).
    virtual std::optional<UUID> readStateForQuestion(const UUID& questionID) = 0;
    // Drops that read: armed as `readToken`, or still waiting for the quiet input.
    virtual void dropStateRead(const UUID& questionID, const std::optional<UUID>& readToken) = 0;
    virtual std::optional<UUID> activeRead() const = 0;
    // A read runs or waits for a quiet input; its end answers for Random Parameters.
    virtual bool readRunsOrWaits() const = 0;
    // Reads the Current Edit Buffer for Random Parameters' request `actionID`: armed now (its
    // token) unless `onlyOnceQuiet` or the input is busy, otherwise once the input is quiet.
    virtual std::optional<UUID> readStateForRandomParameters(const UUID& actionID, bool onlyOnceQuiet) = 0;
    // Drops the read `token` when it is the running one and not the start-up read; the next read
    // then waits for a quiet input.
    virtual void dropRead(const std::optional<UUID>& token) = 0;
    // The read `readToken` is the one running for the committed load `generation`.
    virtual bool readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const = 0;
    // A preset is still loading, selected, recalled or read for its location.
    virtual bool presetIsLoading() const = 0;
    // Ends reads and quiet waits that belong to no preset, so their replies cannot overwrite a
    // random result.
    virtual void dropUnlocatedReads() = 0;
    // The range read's discovery is over: its progress is full.
    virtual void endRangeRead() = 0;

    // ---- The random preset
    // The factory presets a start may load, less `excluding`; P5-P8 only when asked.
    virtual std::vector<PCMLibraryPreset> presetCandidates(bool includingProtectedBanks,
                                                           const std::optional<std::string>& excluding) const = 0;
    // Selects `preset` on the device and reads it back; `loaded` runs once it is in the editor.
    virtual void loadPreset(const PCMLibraryPreset& preset, std::function<void()> loaded) = 0;
    // The editor's sound becomes `sound`, whose Controls Mix is not the loaded preset's.
    virtual void keepControlsMix(const PCMEffect& sound) = 0;
    // Wild values for the active parameters, in the editor only; how many changed.
    virtual int randomizeWildly() = 0;

    // ---- The sound a Creative action leaves
    // Sends `target` after `start` as scalar values over `fadeDuration` (every value unless
    // `startIsExact`); false when it could not start. `isCurrent` tells whether the caller still
    // waits; `leftValues` ends the action once the status told what did not go.
    virtual bool sendFinalSound(const std::string& title, const PCMEffect& start, const PCMEffect& target,
                                bool startIsExact, double fadeDuration, std::function<bool()> isCurrent,
                                std::function<void(const ScalarFadeTiming&, int sent)> finished,
                                std::function<void()> leftValues, std::function<void(const std::string&)> failed) = 0;
    // The transition is over; its completions must not run into what follows.
    virtual void abandonFinalSound() = 0;

    // ---- Random Parameters' result
    // Edits reach the device: the route is ready and the editor is not offline.
    virtual bool sendsToDevice() const = 0;
    // Nothing but the route holds edits back: it has not proven that it reaches the device, while
    // the window shows neither Offline mode nor a sound waiting for Send.
    virtual bool unprovenRouteHoldsEditsBack() const = 0;
    // The editor's sound becomes `sound`; its parameter displays are read again.
    virtual void applySound(const PCMEffect& sound) = 0;
    // Fades the device from `start` to `target`; false when the fade could not start.
    virtual bool fade(const PCMEffect& start, const PCMEffect& target, const std::string& label, int changed,
                      double fadeDuration) = 0;

    // ---- The history
    // One undo step of the whole context, and one of the parameters only.
    virtual void recordStep(const EditorHistoryState& before, const EditorHistoryState& after, const std::string& label,
                            const std::string& key) = 0;
    virtual void recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                                     const std::string& label, const std::string& key) = 0;
    // The sound just opened, whose opening is the newest step, was varied without a step of its
    // own: that step ends at `varied`, so that Redo gives back what the editor showed.
    virtual void openingEndsAt(const PCMEffect& opened, const PCMEffect& varied) = 0;
    // Puts the editor and the device back to `state`.
    virtual void restore(const EditorHistoryState& state, const std::string& label) = 0;
    // Puts the editor back to `state` and leaves the device where the front panel took it.
    virtual void restoreEditorOnly(const EditorHistoryState& state) = 0;

    // ---- The route identity the probe asks about
    // The editor's sound is, or is based on, a preset in P5-P8.
    virtual bool holdsProtectedBank() const = 0;
    // None while one of the route's ends is not chosen.
    virtual std::optional<SelectedProductRoute> selectedProofRoute() const = 0;
    // The MD-BT01 moving from the route kind `from` to the selected route, which keeps a proof.
    virtual bool isHandoffFrom(CreativeProductProofRouteClass from, bool sourceChanged,
                               bool destinationChanged) const = 0;
};

} // namespace ostrel
