#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/ScalarRefusals.h"
#include "editor/session/transitions/UndoRedoFade.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class KnownScalarTransitions;
class ScalarFrameSender;
class ScalarFades;
class TransitionsHost;

// The work a fade does, as the user knows it: the edit gates name it while they refuse.
enum class ParameterFadeWork {
    randomParameters,
    // Undo, Redo and every other restore of a recorded state bringing the device along.
    undoRedo,
};

// A fade that owns the device while it runs; the edit gates refuse new work meanwhile.
struct PendingRandomParameterTransition {
    UUID id;
    ParameterFadeWork work = ParameterFadeWork::randomParameters;
    PCMEffect target;
    std::string label;
    int changedCount = 0;
    std::vector<PCMProductID> wireProducts;
    ParameterKeySet allowedParameterKeys;
    ScalarFadeTiming timing;
    Seconds startedAt = 0;
    PCMEffect start;
    // The device refused a value: the fade ended with the device back at `start`.
    std::function<void()> refused;
    // A refusal ended the frames: the values the device may not hold are going back.
    bool takingBack = false;
};

// Every paced change of the parameters alone: moves the device from the current sound to a target
// of the same algorithm that differs only in scalar values, over the user's Fade (or at once, one
// value after another) and without a Program Change; the editor shows every frame as it goes out,
// and the changed values' display texts are asked for at the end.
//
// Phases: idle -> fading (frame by frame, each after the previous one went out whole) -> waiting
// out the quiet interval after the last value (the device may still refuse one) -> idle, ended
// complete or failed (a message the output did not take or that cannot be encoded); or, when the
// device refuses a value at any point up to then, -> sending back the start's values -> idle,
// ended refused with the editor showing the start, which the device holds again.
//
// Called by Random Parameters with a Fade, and without one by Undo, Redo and the other restores of
// a recorded state (Revert, the end of a Creative action that failed); main thread only.
class ParameterFade final : public UndoRedoFade {
public:
    // All of them outlive the fade (the session owns them).
    ParameterFade(SessionContext& context, DeviceLink& link, TransitionsHost& host, ScalarFades& fades,
                  ScalarFrameSender& frames, KnownScalarTransitions& whole);
    ParameterFade(const ParameterFade&) = delete;
    ParameterFade& operator=(const ParameterFade&) = delete;

    // Starts fading from `start` to `target` for `work`, `changedCount` values as the user counts
    // them, over `fadeDuration` seconds; false when nothing goes to the device. When the device
    // cannot yet take every value singly (it is still describing its parameters), the values go
    // as one whole send that waits for the description, or the sound waits for Send to PCM.
    // `refused` runs when the device refused one of the values and holds `start` again.
    bool start(ParameterFadeWork work, const PCMEffect& start, const PCMEffect& target, const std::string& label,
               int changedCount, double fadeDuration, std::function<void()> refused = {});
    // Undo and Redo fade at once, with no Fade of the user's.
    bool startUndoRedoFade(const PCMEffect& from, const PCMEffect& to, const std::string& label, int changedCount,
                           std::function<void()> refused) override
    {
        return start(ParameterFadeWork::undoRedo, from, to, label, changedCount, 0, std::move(refused));
    }
    // `fade` owns the device from now on.
    void own(PendingRandomParameterTransition fade);
    const std::optional<PendingRandomParameterTransition>& pending() const { return pending_; }
    bool isRunning() const { return pending_.has_value(); }
    // The device refused a value from `product`; `addressesUs` when its Device ID is ours. True
    // when the Failure was the fade's to take.
    bool failureReplyArrived(PCMProductID product, bool addressesUs);

private:
    bool isCurrent(const UUID& id) const;
    // How many of the `n` values from `start` to `target` no single message can carry yet.
    int valuesNotWritableSingly(const PCMEffect& start, const PCMEffect& target,
                                const std::vector<PCMProductID>& products, const ParameterKeySet& allowed, int n);
    bool sendOnceDescribed(const PCMEffect& start, const PCMEffect& target, const std::string& label,
                           std::vector<PCMProductID> products, double fadeDuration, int left, int n);
    void showStartStatus(const std::string& label, int count, const ScalarFadeTiming& timing);
    void sendFrame(const UUID& id, const PCMEffect& start, const PCMEffect& previous, int frame);
    void frameSent(const UUID& id, const PCMEffect& start, int frame, const PCMEffect& frameEffect, Seconds frameStart,
                   const std::vector<ComparisonSnapshotMorphMessage>& messages);
    void finish(const UUID& id, const PCMEffect& start);
    void fail(const std::string& error);
    void refused(const UUID& id, const PCMEffect& held, bool known);
    // Who the texts name: Random Parameters, or the restore's own label (Undo, Redo, Revert…).
    std::string subject() const;

    SessionContext& context_;
    DeviceLink& link_;
    TransitionsHost& host_;
    ScalarFades& fades_;
    ScalarFrameSender& frames_;
    KnownScalarTransitions& whole_;
    std::optional<PendingRandomParameterTransition> pending_;
    ScalarRefusals refusals_;
};

} // namespace ostrel
