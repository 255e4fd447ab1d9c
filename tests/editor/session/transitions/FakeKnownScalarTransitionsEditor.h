/*
 * Stands in for the editor, the frame sender and the device link around KnownScalarTransitions and
 * turns what it is told into counters and lists. A frame handed to `sendFrame` stays in `frames`
 * with its handlers, and a request for descriptions stays in `descriptions`, so time passes for
 * the transition only as the test lets it. `finishFrame` plays the link's part afterwards: it
 * calls the handlers of the newest frame, which may lead straight to the next `sendFrame`.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/transitions/KnownScalarTransitions.h"

#include "SentFrame.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The editor and the link around the transitions: frames and descriptions wait until the test
// completes them.
class FakeKnownScalarTransitionsEditor : public KnownScalarTransitions::Editor,
                                         public ScalarFrameSender,
                                         public FakeDeviceLink {
public:
    bool discoveryBusy = false;
    double writesWait = 0;
    std::vector<SentFrame> frames;
    // One list for `setSound`, `showStart` and `showFrame`: it keeps their order but not which of
    // them gave the sound.
    std::vector<PCMEffect> sounds;
    std::vector<std::string> patchLabels;
    std::vector<std::function<void(bool)>> descriptions;
    int trusted = 0;
    int displayRefreshes = 0;
    int undoPublications = 0;
    int awaitingSend = 0;
    int wireLeftByEndedTransition = 0;

    // The same two Type 2 keys whatever the sounds, so test sounds should differ only in these.
    ParameterKeySet allowedKeys(const PCMEffect&, const PCMEffect&) const override { return {{2, 0}, {2, 1}}; }
    double writesWaitFor() const override { return writesWait; }
    void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect&, int frame,
                   ScalarFadeFrameHandlers on) override
    {
        frames.push_back({plan, frame, std::move(on)});
    }
    void endedTransitionLeftTheWire() override { ++wireLeftByEndedTransition; }
    void sendChangedPatches(const PCMEffect&, const PCMEffect&, const std::string& label, bool) override
    {
        patchLabels.push_back(label);
    }
    void setSound(const PCMEffect& sound) override { sounds.push_back(sound); }
    void showStart(const PCMEffect& sound) override { sounds.push_back(sound); }
    void showFrame(const PCMEffect& sound) override { sounds.push_back(sound); }
    void trustDisplays() override { ++trusted; }
    void refreshChangedDisplays(const PCMEffect&, const PCMEffect&, const ParameterKeySet&) override
    {
        ++displayRefreshes;
    }
    void publishUndoRedoState() override { ++undoPublications; }
    bool discoveryIsBusy() const override { return discoveryBusy; }
    void describeParameters(std::function<void(bool described)> described) override
    {
        descriptions.push_back(std::move(described));
    }
    void soundAwaitsSend() override { ++awaitingSend; }
    // The last frame sent goes out whole at `now` with `messages` messages, and the device holds it.
    void finishFrame(int messages, Seconds now)
    {
        // A copy, because a handler may send another frame, and growing `frames` would leave a
        // reference dangling.
        const SentFrame frame = frames.back();
        // `messages` has to be at least 1: `front()` below needs an element.
        const std::vector<ComparisonSnapshotMorphMessage> sent(size_t(messages), {{0xF0, 0xF7}, "Type 2 #0"});
        // One completion stands for the whole frame; a false answer means the transition has
        // stopped, so `frameSent` is left out.
        if (frame.on.messageCompleted(sent.front(), std::nullopt, false))
            frame.on.frameSent(frame.plan.target, now, sent);
    }
};

} // namespace ostrel
