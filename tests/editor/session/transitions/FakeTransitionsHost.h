#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"
#include "editor/session/transitions/TransitionsHost.h"

#include "SentFrame.h"

#include "protocol/PCM91SysEx.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

// The session and the link around the transitions as a test sets them up: a wired link, the
// device's proof as a PCM 91, and a record of what the transitions did to the editor. Frames,
// scalar messages and the device's descriptions wait until the test completes them; a frame's
// messages are the ones the test lists, or an encoding error.
class FakeTransitionsHost : public TransitionsHost, public ScalarFrameSender, public FakeDeviceLink {
public:
    // `clock` times the scalar messages sent; none leaves them at 0.
    explicit FakeTransitionsHost(const SessionContext* clock = nullptr) : clock_(clock)
    {
        proven = PCMProductID::pcm91;
    }

    // ---- The link and the messages on it
    MIDIOutputLinkKind kind = MIDIOutputLinkKind::wiredOrUSB;
    struct Sent {
        Seconds at;
        std::vector<uint8_t> bytes;
        bool last;
        std::function<void(const std::optional<std::string>&)> completed;
    };
    // The scalar messages sent, each waiting for its completion unless `completesAtOnce`.
    std::vector<Sent> sent;
    bool completesAtOnce = false;
    // The messages of every frame, and the encoding error that replaces them while set.
    std::vector<ComparisonSnapshotMorphMessage> messages;
    std::optional<std::string> unencodable;
    int wireLeftByEndedTransition = 0;
    // The frames handed to the paced send, each waiting until the test completes it.
    std::vector<SentFrame> frames;

    // ---- The editor
    // Every sound the editor was given: set, a start shown or a frame shown.
    std::vector<PCMEffect> sounds;
    // The frames shown alone.
    std::vector<PCMEffect> shown;
    int trusted = 0;
    int displayRefreshes = 0;
    std::vector<std::vector<PCMParameterKey>> refreshed;
    int awaitingSend = 0;

    // ---- The device's description of its parameters
    bool discoveryBusy = false;

    MIDIOutputLinkKind linkKind() const override { return kind; }
    void sendScalarMessage(const std::vector<uint8_t>& message, bool last,
                           std::function<void(const std::optional<std::string>& error)> completed) override
    {
        sent.push_back({clock_ ? clock_->now() : 0, message, last, completed});
        if (completesAtOnce)
            completed(std::nullopt);
    }
    std::vector<ComparisonSnapshotMorphMessage> frameMessages(const PCMEffect&, const PCMEffect&,
                                                              const std::vector<PCMProductID>&, const ParameterKeySet&,
                                                              bool, bool) override
    {
        if (unencodable)
            throw std::runtime_error(*unencodable);
        return messages;
    }
    void endedTransitionLeftTheWire() override { ++wireLeftByEndedTransition; }
    void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect&, int frame,
                   ScalarFadeFrameHandlers on) override
    {
        frames.push_back({plan, frame, std::move(on)});
    }
    // Messages sent back after a refusal, each batch waiting until the test completes it.
    std::vector<SentBack> sentBack;
    void sendMessages(std::vector<ComparisonSnapshotMorphMessage> messages, double, ScalarFadeFrameHandlers on,
                      std::function<void()> finished) override
    {
        sentBack.push_back({std::move(messages), std::move(on), std::move(finished)});
    }

    void showStart(const PCMEffect& sound) override { sounds.push_back(sound); }
    void showFrame(const PCMEffect& sound) override
    {
        sounds.push_back(sound);
        shown.push_back(sound);
    }
    void trustDisplays() override { ++trusted; }
    void refreshChangedDisplays(const PCMEffect&, const PCMEffect&, const ParameterKeySet&) override
    {
        ++displayRefreshes;
    }
    void refreshDisplays(const std::vector<PCMParameterKey>& keys) override { refreshed.push_back(keys); }
    void soundAwaitsSend() override { ++awaitingSend; }
    int reachedDevice = 0;
    void soundReachedDevice() override { ++reachedDevice; }

    bool discoveryIsBusy() const override { return discoveryBusy; }

    // The last frame sent goes out whole at `now` with `count` messages, and the device holds it.
    void finishFrame(int count, Seconds now)
    {
        const SentFrame frame = frames.back();
        const std::vector<ComparisonSnapshotMorphMessage> out(size_t(count), valueMessage(0, 1));
        if (frame.on.willSend)
            frame.on.willSend(out.front());
        if (frame.on.messageCompleted(out.front(), std::nullopt, false))
            frame.on.frameSent(frame.plan.target, now, out);
    }
    // The last frame's next message, Type 2 `offset` = `value`, goes to the wire.
    void putOnTheWire(int offset, uint16_t value)
    {
        if (const auto& on = frames.back().on; on.willSend)
            on.willSend(valueMessage(offset, value));
    }
    static ComparisonSnapshotMorphMessage valueMessage(int offset, uint16_t value)
    {
        return {PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::nonPatchable, offset,
                                                  false, value),
                "Type 2 #" + std::to_string(offset)};
    }

private:
    const SessionContext* clock_;
};

} // namespace ostrel
