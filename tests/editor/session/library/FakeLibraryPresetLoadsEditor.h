#pragma once

#include "../metadata/QueueContext.h"
#include "FakeLibraryScansEditor.h"
#include "FakeRegisterRequestEditor.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "platform/ManualMainQueue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around a Library preset load and its name probe as a test sets it up: the register
// effects of received dumps, a start-up read and a waiting Random Parameters the test may leave
// running, and every call the load makes. Name probes go out on
// the queue's next turn and are confirmed then.
class FakeLibraryPresetLoadsEditor : public LibraryPresetLoads::Editor,
                                     public RegisterNameProbes::Editor,
                                     public FakeRegisterRequestEditor {
public:
    explicit FakeLibraryPresetLoadsEditor(ManualMainQueue& queue) : queue_(queue) {}

    std::map<std::string, PCMEffect> dumped;
    bool startupReadRuns = false;
    bool randomParametersWaits = false;
    std::vector<std::string> calls; // what the load asked of the session, in order
    std::vector<std::vector<uint8_t>> probesSent;

    void openOfflineSlot(const PCMLibraryPreset& preset, std::function<void()> completion) override
    {
        calls.push_back("offline " + preset.id());
        if (completion)
            completion();
    }
    void setAsideCreativeWork() override { calls.push_back("set aside Creative work"); }
    bool retireStartupRead(const std::string& reason, bool) override
    {
        calls.push_back("retire start-up read: " + reason);
        return std::exchange(startupReadRuns, false);
    }
    void supersedePresetOperations() override { calls.push_back("supersede"); }
    std::optional<PCMEffect> dumpedRegisterEffect(const std::string& slotID) const override
    {
        const auto it = dumped.find(slotID);
        return it == dumped.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
    }
    void takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& effect) override
    {
        calls.push_back("take dumped " + preset.id() + " " + effect.name);
    }
    void describeDumpedSound(const PCMEffect& effect) override { calls.push_back("describe " + effect.name); }
    void quietDeviceForLoad() override { calls.push_back("quiet"); }
    void loadEnded() override {}
    void beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()>) override
    {
        calls.push_back("editing load " + preset.id() + " " + preset.name);
    }
    bool stopWaitingRandomParameters(const std::string&) override
    {
        return std::exchange(randomParametersWaits, false);
    }
    std::string routeChangedError() const override { return "The route changed."; }
    DeviceRequestLane::Send requestSend() override
    {
        return [this](std::vector<uint8_t> bytes, MIDISendCompletion completion) {
            probesSent.push_back(std::move(bytes));
            queue_.async([completion = std::move(completion)] { completion(MIDISendResult()); });
        };
    }

private:
    ManualMainQueue& queue_;
};

// The Library list and the name probes on one virtual clock, as the load and probe tests share them.
struct NameProbesFixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLibraryScansEditor scansEditor{queue};
    FakeLibraryPresetLoadsEditor editor{queue};
    ObservableObject owner;
    LibraryScans scans{context, scansEditor, scansEditor, queue, owner};
    RegisterNameProbes probes{context, editor, editor, queue, scans};
};

} // namespace ostrel
