#pragma once

#include "FakeLibraryRouteEditor.h"
#include "editor/session/library/LibraryScans.h"
#include "platform/ManualMainQueue.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around a Library read as a test sets it up: a device that takes every command on the
// next turn of the queue (or never confirms, when the test says so), the register effects of
// received dumps, and every call the read makes.
class FakeLibraryScansEditor : public LibraryScans::Editor, public FakeLibraryRouteEditor {
public:
    explicit FakeLibraryScansEditor(ManualMainQueue& queue) : queue_(queue) {}

    int handOvers = 0;
    int registerBankReads = 0;
    int scansEnded = 0;
    bool confirmsSends = true;
    std::map<std::string, PCMEffect> dumped;
    std::vector<VerboseSuppressionRoute> suppressed;
    std::vector<std::vector<uint8_t>> sent;

    // The slots asked for by Effect Information requests, in order.
    std::vector<std::pair<int, int>> requestedSlots() const
    {
        std::vector<std::pair<int, int>> slots;
        for (const auto& bytes : sent)
            if (bytes.at(5) == 0x1A)
                slots.emplace_back(bytes.at(6), bytes.at(7));
        return slots;
    }

    void handOverDevice() override { ++handOvers; }
    std::vector<PCMLibraryPreset> factoryPresets() const override { return {{0, 0, "Factory Hall", "Hall"}}; }
    std::optional<PCMEffect> dumpedRegisterEffect(const std::string& slotID) const override
    {
        const auto it = dumped.find(slotID);
        return it == dumped.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
    }
    // The verbose-mode command answers on a later turn, failing with `verboseModeFailure` while
    // one is set.
    void suppressVerboseMode(const UUID&, const VerboseSuppressionRoute& route,
                             VerboseSuppressionCompletion done) override
    {
        suppressed.push_back(route);
        queue_.async([this, route, done = std::move(done)] {
            done(verboseModeFailure ? verboseModeAnswer(std::nullopt, *verboseModeFailure) : verboseModeAnswer(route));
        });
    }
    DeviceRequestLane::Send requestSend() override
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            sent.push_back(std::move(bytes));
            if (confirmsSends)
                queue_.async([completion = std::move(completion)] { completion(MIDISendResult()); });
        };
    }
    void readRegisterBanks() override { ++registerBankReads; }
    void scanEnded() override { ++scansEnded; }

private:
    ManualMainQueue& queue_;
};

} // namespace ostrel
