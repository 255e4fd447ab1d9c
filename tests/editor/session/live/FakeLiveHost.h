#pragma once

#include "../FakeDeviceLink.h"
#include "../FakeSessionContext.h"
#include "editor/session/live/LiveHost.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the live lanes, the sound's edits and the uploads as a test sets it up: an
// editor that is busy when the test says so, the sound kept in the context it is given, every
// common send and every message on the wire kept with its completions (called at once while
// `confirms` is set, the wire's with `transportError`), every undo step, display and preview
// asked for, and the sound's identity and Send state as the test sets them.
class FakeLiveHost : public LiveHost, public FakeDeviceLink {
public:
    FakeLiveHost() = default;
    // The sound the edits set goes into `context`.
    explicit FakeLiveHost(FakeSessionContext& context) : context_(&context) {}

    // ---- The edited sound
    struct Step {
        std::string label;
        std::string mergeKey;
    };
    std::vector<Step> steps;
    bool replacing = false;

    // ---- What the sound is
    std::optional<PCMEffect> factory;
    bool inItsRegister = true;
    std::optional<PCMLibraryPreset> preset;
    int reachedDevice = 0;

    // ---- The parameter cards
    int republishes = 0;
    std::vector<std::pair<PCMParameterKey, PCMParameterValue>> displays;

    // ---- The wire
    bool wired = true;
    bool confirms = true;
    std::optional<std::string> transportError;
    struct Send {
        std::vector<uint8_t> message;
        std::string label;
        std::function<void()> sent;
        std::function<void()> failed;
    };
    std::vector<Send> sends; // the common sends
    using Done = std::function<void(const std::optional<std::string>&)>;
    struct Transmission {
        std::vector<uint8_t> message;
        Done done;
    };
    std::vector<Transmission> wire;             // every message the link put on the output
    std::vector<std::vector<uint8_t>> requests; // the same messages, without their completions
    std::vector<std::pair<uint8_t, uint8_t>> programs;
    bool previewsGo = true;
    std::vector<std::pair<PCMParameterKey, PCMParameterValue>> previews;
    std::vector<std::vector<uint8_t>> previewMessages;
    Seconds feedbackHeldOffUntil = 0;

    std::vector<std::string> labels() const
    {
        std::vector<std::string> result;
        for (const auto& s : sends)
            result.push_back(s.label);
        return result;
    }
    // Product bytes of the messages on the wire, in order.
    std::vector<int> products() const
    {
        std::vector<int> result;
        for (const auto& t : wire)
            result.push_back(t.message.size() > 2 ? t.message[2] : -1);
        return result;
    }

    void recordEdit(const PCMEffect&, const PCMEffect&, const std::string& label, const std::string& mergeKey) override
    {
        steps.push_back({label, mergeKey});
    }
    bool soundIsBeingReplaced() const override { return replacing; }

    std::optional<PCMEffect> factorySound() const override { return factory; }
    bool soundIsConfirmedInItsRegister() const override { return inItsRegister; }
    std::optional<PCMLibraryPreset> soundPreset() const override { return preset; }
    void soundReachedDevice() override
    {
        ++reachedDevice;
        awaitsSend = false;
    }

    void republishParameterDisplays() override { ++republishes; }
    void refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value) override
    {
        displays.emplace_back(key, value);
    }
    void displayedValueMoved(uint8_t, const PCMParameterKey&) override {}
    void previewMovedDisplay(uint8_t, const PCMParameterKey&) override {}

    bool linkIsWired() const override { return wired; }
    void send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
              std::function<void()> failed) override
    {
        sends.push_back({std::move(message), label, sent, std::move(failed)});
        if (confirms && sent)
            sent();
    }
    // A value goes as the common send does; the record keeps it among the sends.
    void sendValue(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                   std::function<void()> failed) override
    {
        send(std::move(message), label, std::move(sent), std::move(failed));
    }
    // What the device kept, as the editor took it.
    std::vector<std::pair<PCMEffect, PCMEffect>> refusals;
    void valuesRefused(const PCMEffect& shown, const PCMEffect& held) override
    {
        refusals.emplace_back(shown, held);
        if (context_)
            context_->setEffect(held);
    }
    void send(std::vector<uint8_t> message, MIDISendCompletion completion) override
    {
        Done done = [completion = std::move(completion)](const std::optional<std::string>& error) {
            completion(error ? MIDISendResult::failure(std::runtime_error(*error)) : MIDISendResult());
        };
        requests.push_back(message);
        wire.push_back({std::move(message), done});
        if (confirms)
            done(transportError);
    }
    void selectProgram(uint8_t bank, uint8_t program, Done done) override
    {
        programs.emplace_back(bank, program);
        if (confirms)
            done(transportError);
    }
    bool sendPreview(const PCMParameterKey& key, const PCMParameterValue& value) override
    {
        previews.emplace_back(key, value);
        return previewsGo;
    }
    void sendPreviewMessage(std::vector<uint8_t> message,
                            std::function<void(const std::optional<std::string>&)> done) override
    {
        previewMessages.push_back(std::move(message));
        done(std::nullopt);
    }
    // Values the device reports until then are its echo of a drag.
    void extendHardwareFeedbackIgnore(Seconds moment) override
    {
        FakeDeviceLink::extendHardwareFeedbackIgnore(moment);
        feedbackHeldOffUntil = std::max(feedbackHeldOffUntil, moment);
    }

private:
    FakeSessionContext* context_ = nullptr;
};

} // namespace ostrel
