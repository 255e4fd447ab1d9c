#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/StartupCreativeRandomDecision.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class CreativeActions;
class CreativeHost;

// Creative starts that arrive before the session knows what the device holds. During the start-up
// read the user chooses between reading the state first (so the action gets an Undo) and starting
// at once; while a Library preset loads, the start waits for it for a bounded time.
//
// Phases of the start-up question: none -> asked -> (reading the state -> the read's end starts
//   the action | started now | cancelled). A read or load that supersedes it cancels it.
// Phases of a start parked behind a loading preset: none -> waiting (at most
//   `creativeRandomStartWaitTimeout`) -> resumed on a later turn once its load is read | cancelled.
//
// The parked starts themselves are kept by the Creative actions (they make the row busy). Called
// by the Creative actions' start, by the user's answer, by reading (a load's end, supersession)
// and by route and Device ID changes; main thread only.
class CreativeStartup {
public:
    // All three outlive the waits (the session owns them).
    CreativeStartup(SessionContext& context, DeviceLink& link, CreativeHost& host, CreativeActions& actions);
    CreativeStartup(const CreativeStartup&) = delete;
    CreativeStartup& operator=(const CreativeStartup&) = delete;

    // ---- The start-up question
    // Asks before `kind` starts while the start-up read runs; true when the start waits (or
    // another start already does).
    bool askDuringStartupRead(CreativeRandomKind kind, std::function<void()> onLoaded, double fadeDuration);
    // The user's answer; one to a question no longer asked does nothing.
    void answer(StartupCreativeRandomChoice choice);
    // Withdraws the question and its parked start, with the read it started.
    void cancelQuestion(const std::string& reason, bool showsError);
    // The title of the action waiting for the read `readToken` (no read and none waited for agree).
    std::optional<std::string> actionAwaitingRead(const std::optional<UUID>& readToken) const;
    // That read was adopted: the action starts, its first Undo the state read, unless it waits
    // for another read by now.
    void stateRead(const std::optional<UUID>& readToken);

    // ---- A start parked behind a loading Library preset
    // False, with the reason shown, while the device's selected preset is still arriving.
    bool selectionSettled(const std::string& title);
    // Parks `kind` while a Library preset loads; true when it waits (or another start already does).
    bool waitForLibraryLoad(CreativeRandomKind kind, std::function<void()> onLoaded, double fadeDuration);
    // The load `generation` was read as `preset`: the start parked for it goes on a later turn.
    void libraryLoadFinished(std::optional<uint64_t> generation, const std::optional<PCMLibraryPreset>& preset);
    void cancelParkedStart(const std::string& reason);

private:
    void waitExpired(const UUID& startID);
    void resumeParkedStart(const UUID& startID);

    SessionContext& context_;
    DeviceLink& link_;
    CreativeHost& host_;
    CreativeActions& actions_;
};

} // namespace ostrel
