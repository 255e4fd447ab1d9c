#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/live/LiveEdits.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// The session around the live lanes as a test sets it up: live editing and the output switched by
// the test, every send kept with its completions (called at once while `confirms` is set), every
// readback request and every time the cards were told to ask again.
class FakeLiveEditor : public LiveEdits::Editor, public FakeDeviceLink {
public:
    bool wired = true;
    bool confirms = true;

    struct Send {
        std::vector<uint8_t> message;
        std::string label;
        std::function<void()> sent;
        std::function<void()> failed;
    };
    std::vector<Send> sends;
    std::vector<std::vector<uint8_t>> requests;
    int republishes = 0;
    bool previewsGo = true;
    std::vector<std::pair<PCMParameterKey, PCMParameterValue>> previews;

    std::vector<std::string> labels() const
    {
        std::vector<std::string> result;
        for (const auto& s : sends)
            result.push_back(s.label);
        return result;
    }

    bool linkIsWired() const override { return wired; }
    void send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
              std::function<void()> failed) override
    {
        sends.push_back({std::move(message), label, sent, std::move(failed)});
        if (confirms && sent)
            sent();
    }
    void send(std::vector<uint8_t> message, MIDISendCompletion) override { requests.push_back(std::move(message)); }
    void republishParameterDisplays() override { ++republishes; }
    bool sendPreview(const PCMParameterKey& key, const PCMParameterValue& value) override
    {
        previews.emplace_back(key, value);
        return previewsGo;
    }
};

} // namespace ostrel
