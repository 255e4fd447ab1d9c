#pragma once

#include "../FakeDeviceLink.h"
#include "../transitions/SentFrame.h"
#include "editor/session/snapshots/SnapshotsHost.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session and the device around the snapshots and the recalls as a test sets them up: a
// starting preset or none, whatever else holds the device right now, and a record of what the
// recalls did to the editor and sent to the device. Program Changes and frames wait until the
// test completes them.
class FakeSnapshotsHost : public SnapshotsHost, public ScalarFrameSender, public FakeDeviceLink {
public:
    FakeSnapshotsHost()
    {
        proven = PCMProductID::pcm91;
        unavailableReason = [](bool, bool) { return std::string("no MIDI output is selected"); };
    }

    struct Adopted {
        PCMEffect sound;
        PCMLibraryPreset base;
        PCMProductID product;
        bool keepsSoftRowMetadata;
        bool hardwareConfirmed;
    };
    struct Selection {
        uint8_t wireBank;
        uint8_t program;
        std::function<void(const std::optional<std::string>&)> selected;
    };

    // ---- Where the editor and the device stand
    std::optional<PCMLibraryPreset> starting;
    bool startingIsOnDevice = false;
    bool reading = false;
    bool creative = false;
    bool registerWrite = false;
    bool settling = false;
    bool recall = false;
    std::set<uint8_t> registerBanks;
    // The route takes the program's bank (a Program Change's bank byte is the bank plus the offset).
    bool provenRoute = true;
    uint8_t wireBankOffset = 0;
    Seconds metadataQuiet = 0;

    // ---- What the recalls did
    std::vector<Selection> selections;
    std::vector<SentFrame> frames;
    std::vector<Adopted> adopted;
    std::vector<PCMEffect> shown;
    std::optional<PCMEffect> adoptedSound;
    int cancelledActivities = 0;
    int offlineRecalls = 0;
    int forgottenBeliefs = 0;
    int wireLeftByEndedRecall = 0;
    int awaitingSends = 0;

    std::pair<std::optional<PCMLibraryPreset>, bool> startingPreset() const override
    {
        return {starting, startingIsOnDevice};
    }
    bool isReading() const override { return reading; }
    bool creativeActionPending() const override { return creative; }
    bool registerWritePending() const override { return registerWrite; }
    bool deviceIsSettling() const override { return settling; }
    bool recallPending() const override { return recall; }
    bool hasRegisterBank(uint8_t bank) const override { return registerBanks.count(bank) > 0; }
    bool metadataContextIsCurrent() const override { return true; }
    std::optional<PCMEffect> factorySound(uint8_t bank, uint8_t program) const override
    {
        return bank < 9 ? storedSound(bank, program) : std::nullopt;
    }
    bool goesSingly(uint8_t, PCMParameterType, int, bool) const override { return true; }
    double fadeSeconds() const override { return 0; }
    std::optional<uint8_t> wireBank(uint8_t bank, uint8_t, const std::string&) override
    {
        return provenRoute ? std::optional<uint8_t>(uint8_t(bank + wireBankOffset)) : std::nullopt;
    }
    void selectProgram(uint8_t wireBank, uint8_t program,
                       std::function<void(const std::optional<std::string>& error)> selected) override
    {
        selections.push_back({wireBank, program, std::move(selected)});
    }

    void cancelOtherActivity() override { ++cancelledActivities; }
    void extendEchoGuard(uint8_t, uint8_t, Seconds) override {}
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
    void endedRecallLeftTheWire() override { ++wireLeftByEndedRecall; }
    void requestPriorityDisplays() override {}
    Seconds metadataQuietAt() const override { return metadataQuiet; }

    void showTarget(const PCMEffect& sound, PCMProductID, bool) override { shown.push_back(sound); }
    void showFrame(const PCMEffect& sound) override { shown.push_back(sound); }
    void adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base, PCMProductID product,
                            bool keepsSoftRowMetadata, bool hardwareConfirmed) override
    {
        adopted.push_back({sound, base, product, keepsSoftRowMetadata, hardwareConfirmed});
    }
    void showOfflineRecall() override { ++offlineRecalls; }
    void forgetRecallBeliefs() override { ++forgottenBeliefs; }
    void keepSupersededBase(const PCMLibraryPreset& base, bool) override { playing = base; }
    void adoptSound(const PCMEffect& sound) override { adoptedSound = sound; }
    void soundAwaitsSend() override { ++awaitingSends; }
    void soundReachedDevice() override { --awaitingSends; }

    // The last frame sent goes out whole: every message completes and the device holds it. It
    // carries one message, or `values` for each product of the plan.
    void finishFrame(Seconds now, std::optional<int> values = std::nullopt)
    {
        SentFrame frame = frames.back();
        const ComparisonSnapshotMorphMessage message{{0xF0, 0xF7}, "Type 2 #0"};
        const size_t count = values ? size_t(*values) * std::max<size_t>(frame.plan.products.size(), 1) : 1;
        if (frame.on.messageCompleted(message, std::nullopt, false))
            frame.on.frameSent(frame.plan.target, now, std::vector<ComparisonSnapshotMorphMessage>(count, message));
    }
};

} // namespace ostrel
