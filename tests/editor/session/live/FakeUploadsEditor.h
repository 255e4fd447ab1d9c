#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/live/SoundUploads.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

// The session around the uploads as a test sets it up: Offline and the route's proof switched by
// the test, every message put on the wire kept with its completion, which the test runs (with the
// output's error or none) or lets run at once while `confirms` is set.
class FakeUploadsEditor : public SoundUploads::Editor, public FakeDeviceLink {
public:
    bool offlineMode = false;
    bool confirms = true;
    std::optional<std::string> transportError;
    std::optional<PCMLibraryPreset> preset;
    bool awaitsSend = false;
    int reachedDevice = 0;

    using Done = std::function<void(const std::optional<std::string>&)>;
    struct Transmission {
        std::vector<uint8_t> message;
        Done done;
    };
    std::vector<Transmission> wire;
    std::vector<std::pair<uint8_t, uint8_t>> programs;

    bool offline() const override { return offlineMode; }
    void send(std::vector<uint8_t> message, MIDISendCompletion completion) override
    {
        Done done = [completion = std::move(completion)](const std::optional<std::string>& error) {
            completion(error ? MIDISendResult::failure(std::runtime_error(*error)) : MIDISendResult());
        };
        wire.push_back({std::move(message), done});
        if (confirms)
            done(transportError);
    }
    std::optional<PCMLibraryPreset> soundPreset() const override { return preset; }
    bool soundAwaitsSend() const override { return awaitsSend; }
    void setSoundAwaitsSend(bool awaits) override { awaitsSend = awaits; }
    void soundReachedDevice() override
    {
        ++reachedDevice;
        awaitsSend = false;
    }
    void selectProgram(uint8_t bank, uint8_t program, Done done) override
    {
        programs.emplace_back(bank, program);
        if (confirms)
            done(transportError);
    }

    // Product bytes of the messages on the wire, in order.
    std::vector<int> products() const
    {
        std::vector<int> result;
        for (const auto& t : wire)
            result.push_back(t.message.size() > 2 ? t.message[2] : -1);
        return result;
    }
};

} // namespace ostrel
