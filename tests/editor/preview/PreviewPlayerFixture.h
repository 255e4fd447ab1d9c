/*
 * Lets tests drive an IRPreviewPlayer without a sound device, threads or real recordings. The
 * fixture writes a small library and sample bundle into a scratch folder, then hands the player an
 * environment made of a fake output and queues that run only when told to. A test acts on the
 * player, calls render() to move the work along, and reads the recorded calls, clips and log
 * lines.
 */
#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewAudioOutput.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::previewtest {

// The sound device as the player sees it, recording every call.
class FakeAudioOutput final : public IRPreviewAudioOutput {
public:
    bool load(std::shared_ptr<const IRPreviewClip> clip) override
    {
        calls.push_back("load");
        // A refused load is still recorded, and the clip loaded before it stays in place.
        if (refuseBuffers)
            return false;
        loaded = std::move(clip);
        return true;
    }
    bool isRunning() const override { return running; }
    std::optional<std::string> start() override
    {
        calls.push_back("start");
        if (startFailure) {
            // Taking the failure out makes it count once: the next start succeeds unless the test
            // sets it again.
            auto failure = std::exchange(startFailure, std::nullopt);
            return failure;
        }
        running = true;
        return std::nullopt;
    }
    // Leaves `running` as it is; of the calls here, only pause() clears it.
    void stopPlayback() override { calls.push_back("stopPlayback"); }
    void play(std::function<void()> finished) override
    {
        calls.push_back("play");
        // Keeps the clip that was loaded at this moment, so a later load does not change what was
        // recorded as played.
        played.push_back(loaded);
        // Held, not called: a test calls `finished` itself to act out the end of playback.
        this->finished = std::move(finished);
    }
    void pause() override
    {
        calls.push_back("pause");
        running = false;
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<const IRPreviewClip>> played;
    std::shared_ptr<const IRPreviewClip> loaded;
    std::function<void()> finished;
    std::optional<std::string> startFailure;
    bool refuseBuffers = false;
    bool running = false;
};

// A player over a small synthetic library (8 kHz, short clips) with every queue stepped by hand.
class PreviewPlayerFixture : public ::testing::Test {
protected:
    static constexpr double rate = 8000;

    // Two gaps are left for the failure paths: the index lists missing.wav, which is not written,
    // and the bundle has no file for the female vox, so sampleResource gives nothing for it.
    PreviewPlayerFixture()
    {
        writeWav(folder / "bundle/PreviewSnare.wav", {ramp(400, 0.5f)}, rate);
        writeWav(folder / "bundle/PreviewMaleVox.wav", {ramp(300, -0.5f), ramp(300, 0.25f)}, rate);
        writeWav(folder / "irs/hall.wav", {{1.0f, 0.0f, 0.5f}, {0.0f, 0.25f, 0.0f}}, rate);
        writeLibrary({indexPreset(0, 12, "Hall", "hall.wav"), indexPreset(1, 0, "Missing", "missing.wav")});
    }

    static std::vector<float> ramp(size_t length, float peak)
    {
        std::vector<float> out(length);
        // Starts one step above zero and ends on the peak: length 4 and peak 1 give 0.25, 0.5,
        // 0.75, 1.
        for (size_t i = 0; i < length; ++i)
            out[i] = peak * float(i + 1) / float(length);
        return out;
    }

    void writeLibrary(const std::vector<nlohmann::json>& presets)
    {
        writeText(folder / "irs/index.json", nlohmann::json{{"sampleRate", rate}, {"presets", presets}}.dump());
    }

    std::shared_ptr<IRPreviewPlayer> makePlayer()
    {
        IRPreviewPlayerEnvironment environment;
        environment.mainQueue = &queue;
        environment.defaults = defaults;
        environment.output = output;
        const auto root = folder / "irs";
        // Loads from disk at each call, so an index rewritten by a test before the call is the one
        // read.
        environment.library = [root] { return IRPreviewLibrary::load(root); };
        environment.sampleResource = [bundle = folder / "bundle"](IRPreviewSample sample) {
            auto file = bundle / resourceFileName(sample);
            return std::filesystem::exists(file) ? std::optional(file) : std::nullopt;
        };
        environment.makeRenderQueue = [this](std::string label) {
            renderQueueLabel = label;
            auto made = std::make_unique<ManualSerialQueue>(label);
            // The caller of this function owns the queue; the fixture keeps a plain pointer, valid
            // only as long as that owner keeps the queue. Making another one moves the pointer to
            // it.
            renderQueue = made.get();
            return made;
        };
        auto player = IRPreviewPlayer::create(std::move(environment));
        player->setLog([this](const std::string& line) { log.push_back(line); });
        return player;
    }

    // Renders what is queued and delivers the outcome on the main thread.
    void render()
    {
        // The render queue goes first, because its work posts the outcome to the main queue. Needs
        // a player that has already asked for its render queue, as the pointer is null before
        // that.
        renderQueue->runAll();
        queue.runUntilIdle();
    }

    std::shared_ptr<IRPreviewPlayer> enabledPlayer()
    {
        auto player = makePlayer();
        player->setEnabled(true);
        return player;
    }

    // Declared ahead of `defaults`, whose initializer uses its path: members are initialized in
    // this order.
    testsupport::ScratchFolder folder;
    ManualMainQueue queue;
    ManualSerialQueue* renderQueue = nullptr;
    std::string renderQueueLabel;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(folder / "defaults.json");
    std::shared_ptr<FakeAudioOutput> output = std::make_shared<FakeAudioOutput>();
    std::vector<std::string> log;
};

} // namespace ostrel::previewtest
