#include "ComponentState.h"
#include "HostedPlugin.h"
#include "MessageLoop.h"

#include "process/OutputCapture.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopFor;
using test::runMessageLoopUntil;

// The thirteen parameters of the plug-in's own, then the wrapper's Bypass and Program.
constexpr int ownParameters = 13;
constexpr int bypassIndex = 13;
constexpr int programIndex = 14;

// The host parameters' values a record keeps, in index order; none for one it has no value for.
std::vector<std::optional<double>> savedValues(const std::string& record)
{
    std::vector<std::optional<double>> values;
    const auto list = juce::JSON::parse(juce::String::fromUTF8(record.data(), int(record.size())))["hostParameters"];
    if (const auto* array = list.getArray())
        for (const auto& value : *array)
            values.push_back(value.isVoid() ? std::nullopt : std::optional<double>(double(value)));
    return values;
}

class HostedPluginState : public HostedPlugin {
protected:
    // A complete editing session with a Snapshot, whose sound comes from factory preset P1 0.2.
    // Written afresh each time: the plug-in may rewrite the file it started from.
    std::filesystem::path sessionWithASound()
    {
        auto session = juce::JSON::parse(juce::File(OSTREL_TEST_LAST_SESSION));
        auto* base = new juce::DynamicObject;
        base->setProperty("kind", "factoryOrNative");
        base->setProperty("preset", session["loadedPreset"]);
        session.getDynamicObject()->setProperty("creativeReturnBase", juce::var(base));
        const auto file = home / "data" / "Session With A Sound.json";
        juce::File(file.string()).replaceWithText(juce::JSON::toString(session));
        return file;
    }

    // A new instance the host hands `component` (a plug-in's component state) to, as it reopens a
    // project.
    std::unique_ptr<juce::AudioPluginInstance> reopened(const std::string& component)
    {
        auto fresh = load();
        if (!fresh)
            return nullptr;
        juce::MemoryBlock template_;
        fresh->getStateInformation(template_);
        const auto hostState = withComponentState(template_, component);
        fresh->setStateInformation(hostState.getData(), int(hostState.getSize()));
        return fresh;
    }
};

// Every parameter as the host reads it.
std::vector<float> hostValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

TEST_F(HostedPluginState, AStateTakenAtOnceAfterTheHostSetValuesBringsBackEveryValue)
{
    using Moves = std::vector<std::pair<int, float>>;
    Moves everything;
    for (int i = 0; i < ownParameters; ++i)
        everything.emplace_back(i, i == 0 ? 5.0f / 24 : float(i + 2) / 16);
    everything.emplace_back(bypassIndex, 1.0f);
    Moves stepped;
    for (int slot = 1; slot <= 9; ++slot)
        stepped.emplace_back(0, float(slot) / 24);
    const struct {
        const char* what;
        Moves moves;
    } sets[] = {
        {"every automatable parameter", everything},
        {"the Snapshot stepped through its slots", stepped},
        {"the program the sound comes from, and Mix", {{2, 0.3125f}}},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.what);
        // An instance whose sound comes from a factory preset, which the host shows as its program.
        auto original = load(sessionWithASound());
        ASSERT_NE(original, nullptr);
        auto& program = *original->getParameters()[programIndex];
        ASSERT_TRUE(runMessageLoopUntil([&] { return program.getValue() > 0; }, 10)) << "the program is reported";

        // Set, then saved at once, on this thread: no tick of the plug-in's in between.
        for (const auto& [index, value] : set.moves)
            original->getParameters()[index]->setValue(value);
        juce::MemoryBlock saved;
        original->getStateInformation(saved);
        const auto before = hostValues(*original);
        const auto record = pluginRecord(saved);
        original.reset();

        // A new instance: the host hands it the state, then reads every parameter back.
        auto fresh = load();
        ASSERT_NE(fresh, nullptr);
        std::optional<testsupport::OutputCapture> printed(std::in_place, STDOUT_FILENO);
        fresh->setStateInformation(saved.getData(), int(saved.getSize()));
        const auto after = hostValues(*fresh);
        // Then the plug-in restores the sound on its own thread and tells the simulated device's
        // switch so; what the host holds stays as it was saved.
        const bool applied = runMessageLoopUntil(
            [&] { return printed->text().find("Ostrel 91 restored state: ") != std::string::npos; }, 10);
        printed.reset();
        EXPECT_TRUE(applied);
        EXPECT_EQ(savedValues(recordOfComponent(componentState(*fresh))), savedValues(record));
        ASSERT_EQ(after.size(), before.size());
        std::map<int, float> last;
        for (const auto& [index, value] : set.moves)
            last[index] = value;
        for (const auto& [index, value] : last) {
            EXPECT_EQ(before[size_t(index)], value) << "the host holds what it set: " << index;
            EXPECT_EQ(after[size_t(index)], value) << "parameter " << index;
            if (index < ownParameters) {
                ASSERT_LT(size_t(index), savedValues(record).size());
                EXPECT_EQ(savedValues(record)[size_t(index)], double(value)) << "saved as set: " << index;
            }
        }
        EXPECT_GT(before[programIndex], 0.0f);
        EXPECT_EQ(after[programIndex], before[programIndex]) << "the program";
        // And every value the project kept, those the host did not set among them.
        juce::MemoryBlock again;
        fresh->getStateInformation(again);
        EXPECT_EQ(savedValues(pluginRecord(again)), savedValues(record)) << record;
    }
}

// The host's count of the plug-in telling it that its state changed.
struct StateChanges final : juce::AudioProcessorListener {
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }
    std::atomic<int> count{0};
};

// Values that only grow with the step, each exact in a float: the Snapshot by its 25 slots.
float valueAt(int index, int step, int steps)
{
    if (index == 0)
        return float(step * 24 / steps) / 24;
    return float(step) / 256;
}

TEST_F(HostedPluginState, AStateTakenOnAnotherThreadWhileTheHostSetsValuesIsNeverOlderThanWhatWasSetBeforeIt)
{
    constexpr int steps = 192;
    auto& parameters = instance->getParameters();
    std::atomic<int> done{0};
    std::atomic<bool> finished{false};
    std::atomic<int> saves{0};
    std::atomic<int> faults{0};
    std::string lastRecord;
    std::string fault;
    // The host saving on a thread of its own, again and again, while its main thread sets values.
    std::thread saver([&] {
        for (bool last = false; !last;) {
            last = finished.load();
            const int before = done.load();
            const auto record = recordOfComponent(componentState(*instance));
            const auto values = savedValues(record);
            ++saves;
            for (int i = 0; i < ownParameters; ++i) {
                const auto value = size_t(i) < values.size() ? values[size_t(i)] : std::nullopt;
                // Before the first move nobody has set parameter 1 to 12: the project leaves them
                // to the sound.
                const bool inRange = value ? *value >= valueAt(i, before, steps) && *value <= valueAt(i, steps, steps)
                                           : before == 0;
                if (!inRange && faults++ == 0)
                    fault = "step " + std::to_string(before) + ", parameter " + std::to_string(i) + ": " + record;
            }
            if (last)
                lastRecord = record;
        }
    });
    StateChanges changes;
    instance->addListener(&changes);
    for (int step = 1; step <= steps; ++step) {
        for (int i = 0; i < ownParameters; ++i)
            parameters[i]->setValue(valueAt(i, step, steps));
        done = step;
        // The plug-in's own timers run meanwhile, as in a host.
        runMessageLoopFor(0.002);
    }
    // Once the moves stop the plug-in refreshes its own state and tells the host, while the host
    // still saves.
    const int told = changes.count;
    EXPECT_TRUE(runMessageLoopUntil([&] { return changes.count > told; }, 10));
    finished = true;
    saver.join();
    instance->removeListener(&changes);
    EXPECT_EQ(faults.load(), 0) << fault;
    EXPECT_GT(saves.load(), 1);

    auto fresh = reopened(componentState(*instance));
    ASSERT_NE(fresh, nullptr);
    const auto values = savedValues(lastRecord);
    ASSERT_EQ(values.size(), size_t(ownParameters)) << lastRecord;
    for (int i = 0; i < ownParameters; ++i) {
        EXPECT_EQ(values[size_t(i)], double(valueAt(i, steps, steps))) << i;
        EXPECT_EQ(fresh->getParameters()[i]->getValue(), valueAt(i, steps, steps)) << i;
    }
}

TEST_F(HostedPluginState, AfterAnAutomationBurstAStateTakenWithinAMillisecondHoldsTheLastValues)
{
    // Values every 5 ms for a second, as a DAW's automation pass sends them; the state is taken
    // right after the last one, before any tick of the plug-in could have learnt it.
    constexpr int steps = 200;
    constexpr auto period = std::chrono::milliseconds(5);
    const auto setAll = [&](juce::AudioPluginInstance& plugin, int step) {
        for (int i = 0; i < ownParameters; ++i)
            plugin.getParameters()[i]->setValue(valueAt(i, step, steps));
    };
    const struct {
        const char* what;
        bool onTheAudioThread;
    } ways[] = {{"automation on the audio thread while the host's main thread is busy", true},
                {"moves on the host's main thread while it runs its message loop", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        auto plugin = load();
        ASSERT_NE(plugin, nullptr);
        std::string component;
        if (way.onTheAudioThread) {
            constexpr int block = 240; // 5 ms at 48 kHz
            plugin->prepareToPlay(48000.0, block);
            // The main thread only waits: no timer of the plug-in's runs until the state is taken.
            std::thread audio([&] {
                juce::AudioBuffer<float> buffer(2, block);
                juce::MidiBuffer midi;
                auto next = std::chrono::steady_clock::now();
                for (int step = 1; step <= steps; ++step) {
                    setAll(*plugin, step);
                    buffer.clear();
                    plugin->processBlock(buffer, midi);
                    if (step < steps)
                        std::this_thread::sleep_until(next += period);
                }
                component = componentState(*plugin);
            });
            audio.join();
            plugin->releaseResources();
        } else {
            auto next = std::chrono::steady_clock::now();
            for (int step = 1; step <= steps; ++step) {
                setAll(*plugin, step);
                if (step < steps)
                    while (std::chrono::steady_clock::now() < (next + period))
                        runMessageLoopFor(0.001);
                next += period;
            }
            juce::MemoryBlock saved;
            plugin->getStateInformation(saved);
            component = componentOf(saved);
        }
        const auto values = savedValues(recordOfComponent(component));
        ASSERT_EQ(values.size(), size_t(ownParameters)) << recordOfComponent(component);
        for (int i = 0; i < ownParameters; ++i)
            EXPECT_EQ(values[size_t(i)], double(valueAt(i, steps, steps))) << i;
        plugin.reset();
        auto fresh = reopened(component);
        ASSERT_NE(fresh, nullptr);
        for (int i = 0; i < ownParameters; ++i)
            EXPECT_EQ(fresh->getParameters()[i]->getValue(), valueAt(i, steps, steps)) << i;
    }
}

TEST_F(HostedPluginState, TheLogSaysWhatAReopenedProjectBroughtBack)
{
    // A project with a sound, and one saved without a device, where the instance had none; in
    // both the user had moved Mix and Soft Row 1.
    const auto projectState = [&](std::optional<std::filesystem::path> session) {
        auto original = load(session);
        original->getParameters()[2]->setValue(0.25f);
        original->getParameters()[3]->setValue(0.5f);
        return componentState(*original);
    };
    const auto withSound = projectState(sessionWithASound());
    const auto withoutSound = projectState(std::nullopt);
    const auto counted = [](const std::string& component) {
        size_t known = 0;
        for (const auto& value : savedValues(recordOfComponent(component)))
            known += value.has_value();
        return known;
    };
    const auto size = [](const std::string& component) { return std::to_string(recordOfComponent(component).size()); };
    const struct {
        const char* what;
        std::string component;
        std::string line;
    } cases[] = {
        {"with a sound", withSound,
         "Restored the plug-in state from the DAW project (" + size(withSound) + " bytes): the sound and " +
             std::to_string(counted(withSound)) + " host parameters"},
        {"without a sound", withoutSound,
         "Restored the plug-in state from the DAW project (" + size(withoutSound) + " bytes): " +
             std::to_string(counted(withoutSound)) + " host parameters; it holds no sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(counted(c.component), 3u) << recordOfComponent(c.component);
        // An instance that writes the plug-in's log: the system's MIDI, which this machine may lack.
        auto fresh = load(std::nullopt, false);
        ASSERT_NE(fresh, nullptr);
        juce::MemoryBlock template_;
        fresh->getStateInformation(template_);
        const auto hostState = withComponentState(template_, c.component);
        fresh->setStateInformation(hostState.getData(), int(hostState.getSize()));
        EXPECT_TRUE(runMessageLoopUntil([&] { return pluginLog().find("] " + c.line + "\n") != std::string::npos; }, 5))
            << c.line << "\n" << pluginLog();
        EXPECT_EQ(fresh->getParameters()[2]->getValue(), 0.25f);
        EXPECT_EQ(fresh->getParameters()[3]->getValue(), 0.5f);
    }
    EXPECT_EQ(pluginLog().find("Ignored an empty plug-in state"), std::string::npos) << pluginLog();
}

} // namespace
} // namespace ostrel
