#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "midi/MIDIOutputLinkKind.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Everything the transitions (the pacing, the paced send, the parameter fade and the known-scalar
// transitions) ask of the rest of the session beside its context and the device link. The session
// implements it once (EditorSessionTransitionsHost); the completions it is handed run only while
// the session exists.
class TransitionsHost {
public:
    virtual ~TransitionsHost() = default;

    // ---- The link and the messages on it
    // The kind of link the messages go on: it sets how fast one may follow another.
    virtual MIDIOutputLinkKind linkKind() const = 0;
    // Sends one scalar message; `last` ends its frame. `completed` gets the send's error, none
    // when it went, and may run before this returns.
    virtual void sendScalarMessage(const std::vector<uint8_t>& message, bool last,
                                   std::function<void(const std::optional<std::string>& error)> completed) = 0;
    // The messages that take the device from `from` to `to`, for each product in order (with
    // `everyControl` every control and ADJUST). Throws the message builder's error.
    virtual std::vector<ComparisonSnapshotMorphMessage> frameMessages(const PCMEffect& from, const PCMEffect& to,
                                                                      const std::vector<PCMProductID>& products,
                                                                      const ParameterKeySet& allowed, bool forceAll,
                                                                      bool everyControl) = 0;
    // A message of a transition that has ended completed: the front panel's selection goes on.
    virtual void endedTransitionLeftTheWire() = 0;

    // ---- The editor
    // The editor shows `sound` with no display texts: a transition's start, or a frame the device
    // took (which also changes the edited sound for what derives from it).
    virtual void showStart(const PCMEffect& sound) = 0;
    virtual void showFrame(const PCMEffect& sound) = 0;
    // The display texts the device shows are again those of the editor's values.
    virtual void trustDisplays() = 0;
    // Asks for the display texts of the values `to` changed from `from`.
    virtual void refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed) = 0;
    // Asks the device for the display texts of `keys` once its writes have settled.
    virtual void refreshDisplays(const std::vector<PCMParameterKey>& keys) = 0;
    // The device plays something between the sound before and the editor's: it waits for Send.
    virtual void soundAwaitsSend() = 0;
    // The device holds the editor's sound again: it no longer waits for Send.
    virtual void soundReachedDevice() = 0;

    // ---- The device's description of its parameters (a whole send whose values could not go)
    // A discovery of the device's parameters runs, or its replies are still arriving.
    virtual bool discoveryIsBusy() const = 0;
};

} // namespace ostrel
