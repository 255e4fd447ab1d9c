#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/live/SoundEdits.h"

#include "../FakeSessionContext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {

// The session around the sound's edits as a test sets it up: an editor that is busy when the test
// says so, the sound kept in the context, every undo step and every display asked for kept.
class FakeSoundEditor : public SoundEdits::Editor, public FakeDeviceLink {
public:
    explicit FakeSoundEditor(FakeSessionContext& context) : context_(context) {}

    bool editable = true;
    std::optional<PCMEffect> loaded;
    std::optional<PCMEffect> factory;
    bool inItsRegister = true;
    struct Step {
        std::string label;
        std::string mergeKey;
    };
    std::vector<Step> steps;
    std::vector<std::pair<PCMParameterKey, PCMParameterValue>> displays;

    bool replacing = false;
    Seconds feedbackHeldOffUntil = 0;
    std::vector<std::vector<uint8_t>> previewMessages;

    bool canEdit() override { return editable; }
    void setSound(const PCMEffect& sound) override { context_.sound = sound; }
    void recordEdit(const PCMEffect&, const PCMEffect&, const std::string& label, const std::string& mergeKey) override
    {
        steps.push_back({label, mergeKey});
    }
    const std::optional<PCMEffect>& baseline() const override { return loaded; }
    std::optional<PCMEffect> factorySound() const override { return factory; }
    bool soundIsConfirmedInItsRegister() const override { return inItsRegister; }
    void refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value) override
    {
        displays.emplace_back(key, value);
    }
    void displayedValueMoved(uint8_t, const PCMParameterKey&) override {}
    bool soundIsBeingReplaced() const override { return replacing; }
    // Values the device reports until then are its echo of a drag.
    void extendHardwareFeedbackIgnore(Seconds moment) override
    {
        feedbackHeldOffUntil = std::max(feedbackHeldOffUntil, moment);
    }
    void previewMovedDisplay(uint8_t, const PCMParameterKey&) override {}
    void sendPreviewMessage(std::vector<uint8_t> message,
                            std::function<void(const std::optional<std::string>&)> done) override
    {
        previewMessages.push_back(std::move(message));
        done(std::nullopt);
    }

private:
    FakeSessionContext& context_;
};

} // namespace ostrel
