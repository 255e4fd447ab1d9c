/*
 * Answers a load's questions from plain fields and writes down what the load asks for in return.
 * Most requests become a line in calls, so a test can check their order across different concerns;
 * undo steps, armed reads and adopted buffers go to lists of their own and leave no line there.
 * Completions are stored and not run, so a test finishes a load by calling probed or
 * heldCompletion itself. Changes of the device preset still go through to the inherited link.
 */
#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/DevicePresetLoads.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The route, the Library, the sound's identity, the history and the Creative actions around the
// loads into the device, as a test sets them: what the loads asked of them, in order, and the
// completions a load hands on.
class FakeDevicePresetLoadsEditor : public DevicePresetLoads::Editor, public FakeDeviceLink {
public:
    bool input = true;
    bool output = true;
    bool probesName = false; // a register name probe is asked instead of loading
    bool exact = true; // the device can be put back into the current state
    // Keyed by bank, then program. A pair that is not in the map has no factory effect, so while
    // the map is empty every lookup answers none.
    std::map<std::pair<uint8_t, uint8_t>, PCMEffect> factory;

    std::vector<std::string> calls;
    std::function<void(const PCMLibraryPreset&)> probed; // the load a name probe holds
    std::function<void()> heldCompletion;                // the completion the Library load holds
    std::vector<SupersedePresetOperationsOptions> supersessions;
    struct Remembered {
        uint64_t generation = 0;
        std::string label;
    };
    std::vector<Remembered> remembered;
    std::vector<std::pair<uint64_t, UUID>> armedLoads;
    std::vector<std::pair<PCMSingleEffectDump, UUID>> adopted;

    FakeDevicePresetLoadsEditor()
    {
        // The text shows which directions were needed: (true, true) gives "no route in out",
        // (false, true) gives "no route out", and (false, false) just "no route".
        unavailableReason = [](bool needsInput, bool needsOutput) {
            return std::string("no route") + (needsInput ? " in" : "") + (needsOutput ? " out" : "");
        };
    }

    bool inputIsSelected() const override { return input; }
    bool outputIsSelected() const override { return output; }
    void openOffline(const PCMLibraryPreset& preset) override { calls.push_back("open offline " + preset.name); }
    void soundIsNoLongerEditorOnly() override { calls.push_back("device sound"); }
    bool probeRegisterName(const PCMLibraryPreset&, std::function<void(const PCMLibraryPreset&)> load) override
    {
        // Here the load callback is dropped without being called. Neither outcome adds a line to
        // calls, so a test sees a probe only by probed being filled.
        if (!probesName)
            return false;
        probed = std::move(load);
        return true;
    }
    void cancelStartupActions(const std::string& reason) override { calls.push_back("cancel startup: " + reason); }
    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override
    {
        calls.push_back("hold " + preset.name);
        heldCompletion = std::move(completion);
    }
    void dropPendingLibraryLoad() override { calls.push_back("drop library load"); }
    void endRunningMetadataDiscovery(const std::string& line) override { calls.push_back("end discovery: " + line); }
    void forgetDeviceDisplayValues() override { calls.push_back("forget display values"); }
    void forgetLoadedLibraryPreset() override { calls.push_back("forget loaded preset"); }
    void setDevicePreset(std::optional<PCMLibraryPreset> preset) override
    {
        // Only clearing leaves a line; setting a preset does not show in calls.
        if (!preset)
            calls.push_back("forget device preset");
        // Passed on in both cases, so the link is told of a cleared preset too.
        FakeDeviceLink::setDevicePreset(std::move(preset));
    }
    void forgetRegisterConfirmation() override { calls.push_back("forget register"); }
    void forgetFactoryBase() override { calls.push_back("forget factory base"); }
    void leaveComparisonSnapshot() override { calls.push_back("leave snapshot"); }
    // A default state is enough, because canRestoreExactly and rememberBeforeLoad ignore the state
    // they are given.
    EditorHistoryState currentState() const override { return {}; }
    bool canRestoreExactly(const EditorHistoryState&) const override { return exact; }
    void rememberBeforeLoad(uint64_t generation, const EditorHistoryState&, const std::string& label) override
    {
        remembered.push_back({generation, label});
    }
    void forgetBeforeLoad() override { calls.push_back("forget undo step"); }
    void loadReadArmed(uint64_t generation, const UUID& token) override { armedLoads.emplace_back(generation, token); }
    void supersedePresetOperations(SupersedePresetOperationsOptions options) override
    {
        calls.push_back("supersede");
        // The line in calls gives the order but not the options; the nth entry here belongs to the
        // nth "supersede" there.
        supersessions.push_back(options);
    }
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override
    {
        const auto found = factory.find({bank, program});
        return found == factory.end() ? std::nullopt : std::optional(found->second);
    }
    void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) override
    {
        adopted.emplace_back(dump, token);
    }
};

} // namespace ostrel
