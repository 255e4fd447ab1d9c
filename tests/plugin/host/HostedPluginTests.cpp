/*
 * Checks the built plug-in the way a host meets it, through JUCE's VST3 hosting: its description
 * and parameters, its audio, its editor, its saved state, its threads, and how it manages without
 * MIDI or beside the running application. The fixture hands over one instance that has already
 * started on the simulated device; tests about start-up, teardown or the real MIDI drop it first
 * and create their own. Much of the plug-in's work happens on its message thread, so results that
 * may come late are polled while the message loop runs. An editor is deleted before its instance,
 * and an audio thread is joined before the resources are released.
 */
#include "HostedPlugin.h"
#include "MessageLoop.h"
#include "X11Display.h"

#include "platform/AppPaths.h"
#include "platform/SingleInstanceLock.h"
#include "process/OutputCapture.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// Looks at both sources a host has: the description found by scanning the bundle, which exists
// before any instance does, and what the loaded instance reports about itself.
TEST_F(HostedPlugin, PresentsItselfAsAStereoReverbEffect)
{
    // SetUp has asserted that the scan found exactly one class, so index 0 is valid.
    const auto& description = *types[0];
    EXPECT_EQ(description.name, "Ostrel 91");
    EXPECT_EQ(description.manufacturerName, "Cantorel");
    EXPECT_EQ(description.category, "Fx|Reverb");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(instance->getName(), "Ostrel 91");
    EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);

    // Thirteen of its own, then the wrapper's Bypass and Program.
    std::vector<juce::String> names;
    for (auto* parameter : instance->getParameters())
        names.push_back(parameter->getName(64));
    // The order matters as much as the names, since other tests and saved projects address
    // parameters by index: 0 to 2 here, 3 to 12 for the soft rows, then 13 and 14 for the
    // wrapper's two.
    std::vector<juce::String> expected{"Snapshot", "ADJUST", "Mix"};
    for (int n = 1; n <= 10; ++n)
        expected.push_back("Soft Row " + juce::String(n));
    expected.push_back("Bypass");
    expected.push_back("Program");
    EXPECT_EQ(names, expected);
}

TEST_F(HostedPlugin, PassesASineThroughBitExactInStereoAndRefusesStereoToMono)
{
    for (const double rate : {44100.0, 48000.0}) {
        constexpr int block = 512;
        // The second pass changes the sample rate, so the instance is released before it is told
        // the new rate and prepared again.
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails(rate, block);
        instance->prepareToPlay(rate, block);
        juce::MidiBuffer midi;
        // Counts samples across blocks, so the sine runs on without a jump: block 1 starts at
        // sample 512, and 16 blocks make 8192 samples at each rate.
        int64_t n = 0;
        for (int b = 0; b < 16; ++b) {
            juce::AudioBuffer<float> buffer(2, block);
            for (int i = 0; i < block; ++i, ++n)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample(channel, i, float(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * double(n) / rate)));
            // processBlock() works in place, so the input has to be copied before the call to have
            // something to compare with.
            const juce::AudioBuffer<float> original(buffer);
            instance->processBlock(buffer, midi);
            // Comparing bytes rather than values leaves no tolerance: a change in the last bit of
            // one sample fails, and so would 0.0 turned into -0.0.
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ(std::memcmp(buffer.getReadPointer(channel), original.getReadPointer(channel),
                                      sizeof(float) * block),
                          0)
                    << rate << " Hz, block " << b << ", channel " << channel;
        }
    }
    instance->releaseResources();

    const auto layout = [](juce::AudioChannelSet in, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add(in);
        l.outputBuses.add(out);
        return l;
    };
    // Asking about a layout and trying to set it are separate paths, so both must refuse. The
    // output count afterwards shows that the refused request left the stereo layout in place.
    EXPECT_FALSE(instance->checkBusesLayoutSupported(layout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono())));
    EXPECT_FALSE(instance->setBusesLayout(layout(juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono())));
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(instance->checkBusesLayoutSupported(layout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
}

TEST_F(HostedPlugin, OpensItsEditorInsideTheHostsWindowAndScalesItToTheSizeTheHostGives)
{
    // The caller owns the editor. HostWindow takes it as non-owned content, so the window can
    // close at the end of the inner block and the editor is deleted after it.
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 980);
    EXPECT_EQ(editor->getHeight(), 680);
    {
        HostWindow window(*editor);
        const auto hostWindow = reinterpret_cast<uintptr_t>(window.getWindowHandle());
        ASSERT_NE(hostWindow, 0u);
        test::X11Display display;
        ASSERT_TRUE(display.isOpen());
        // The host offers the plug-in a window of the editor's size, and the plug-in puts its
        // own native window of that size into it.
        const auto pluginWindowShown = [&](int width, int height) {
            // The returned check runs after this lambda has returned, so the two sizes are
            // captured by value; the display and the window handle outlive every poll.
            return [&, width, height] {
                const auto inside = display.windows(hostWindow);
                const auto editorSized = [&](const test::X11Display::WindowInfo& w) {
                    return w.viewable && w.width == width && w.height == height;
                };
                // Looks for a pair: a viewable window of the wanted size whose parent is also
                // inside the host's window, viewable and of that same size. One window alone does
                // not pass, so a resize that reached only the outer or only the inner window keeps
                // the poll waiting.
                return std::any_of(inside.begin(), inside.end(), [&](const auto& embedded) {
                    return editorSized(embedded) && std::any_of(inside.begin(), inside.end(), [&](const auto& offered) {
                               return offered.id == embedded.parent && editorSized(offered);
                           });
                });
            };
        };
        EXPECT_TRUE(runMessageLoopUntil(pluginWindowShown(980, 680)));

        // Half as large again: the whole design at scale 1.5, which the project then keeps.
        editor->setSize(1470, 1020);
        EXPECT_TRUE(runMessageLoopUntil(pluginWindowShown(1470, 1020)));
        // Searches the record's text. The comma belongs to the pattern: without it a scale such as
        // 1.55 would match too.
        const auto savedScale = [&] {
            juce::MemoryBlock state;
            instance->getStateInformation(state);
            return pluginRecord(state).find(R"("editorScale":1.5,)") != std::string::npos;
        };
        EXPECT_TRUE(runMessageLoopUntil(savedScale, 5)) << "the zoom reaches the saved state";

        // Below the limits the plug-in holds its smallest size.
        editor->setSize(500, 300);
        // 735 x 510 is 0.75 of the 980 x 680 design in both directions, so the limit keeps the
        // proportions although the request of 500 x 300 had others.
        EXPECT_EQ(editor->getWidth(), 735);
        EXPECT_EQ(editor->getHeight(), 510);
        EXPECT_TRUE(runMessageLoopUntil(pluginWindowShown(735, 510)));
    }
    editor.reset();
}

// Carries a zoom that is not the default from one instance to another: 1225 / 980 and 850 / 680
// are both 1.25, so a state that was ignored would show as a different scale.
TEST_F(HostedPlugin, AnotherInstanceTakesTheSavedStateAndSavesItAlike)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    {
        HostWindow window(*editor);
        editor->setSize(1225, 850);
        juce::MemoryBlock state;
        ASSERT_TRUE(runMessageLoopUntil([&] {
            instance->getStateInformation(state);
            return pluginRecord(state).find(R"("editorScale":1.25,)") != std::string::npos;
        }, 5));
    }
    // The editor is gone before the state is taken, so the state handed over is that of an
    // instance with its editor closed.
    editor.reset();
    juce::MemoryBlock a;
    instance->getStateInformation(a);

    juce::String error;
    // Created directly rather than through load(), so nothing waits for the instance to start: the
    // state may reach it before its message thread has done so, as when a host opens a project.
    auto b = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
    ASSERT_NE(b, nullptr) << error;
    b->setStateInformation(a.getData(), int(a.getSize()));
    juce::MemoryBlock restored;
    // Compares only the plug-in's own records; the wrapper's private data after the zero is left
    // out.
    ASSERT_TRUE(runMessageLoopUntil([&] {
        b->getStateInformation(restored);
        return pluginRecord(restored) == pluginRecord(a);
    }, 5)) << pluginRecord(restored);
    // And its editor comes to the project's zoom: the plug-in may still be applying the state on
    // its own main thread when the host opens the editor.
    std::unique_ptr<juce::AudioProcessorEditor> bEditor(b->createEditorIfNeeded());
    ASSERT_NE(bEditor, nullptr);
    EXPECT_TRUE(runMessageLoopUntil([&] { return bEditor->getWidth() == 1225 && bEditor->getHeight() == 850; }, 5))
        << bEditor->getWidth() << "x" << bEditor->getHeight();
    bEditor.reset();
    b.reset();
}

TEST_F(HostedPlugin, TheAudioThreadPassesTheSoundUntouchedWhileTheEditorAndTheStateWork)
{
    constexpr int block = 256;
    instance->prepareToPlay(48000.0, block);
    // These three are all the two threads of the test share directly, hence atomics. The audio
    // thread counts and the main thread sets the stop.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> changedBlocks{0};
    // The host's audio thread, with the host's automation of Mix on it as a DAW sends it.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        auto* mix = instance->getParameters()[2];
        int64_t n = 0;
        while (!stop) {
            // The second channel is shifted by one radian, so the channels differ and swapping
            // them would count as a change.
            for (int i = 0; i < block; ++i, ++n)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample(channel, i, float(0.25 * std::sin(0.05 * double(n) + channel)));
            const juce::AudioBuffer<float> original(buffer);
            // Sweeps Mix from 0.00 to 0.99 and starts over every 100 blocks, so the parameter
            // keeps moving while the state is saved and restored.
            mix->setValue(float(blocks % 100) / 100.0f);
            instance->processBlock(buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                if (std::memcmp(buffer.getReadPointer(channel), original.getReadPointer(channel),
                                sizeof(float) * block) != 0)
                    ++changedBlocks;
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Meanwhile the host's main thread opens and closes the editor and saves and restores the state.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        {
            HostWindow window(*editor);
            // Waits for 50 more blocks with the editor open, so the audio thread really overlaps
            // with it. Three rounds of this give the 150 blocks expected at the end.
            const int seen = blocks;
            EXPECT_TRUE(runMessageLoopUntil([&] { return blocks >= seen + 50; }));
            juce::MemoryBlock state;
            instance->getStateInformation(state);
            instance->setStateInformation(state.getData(), int(state.getSize()));
        }
        editor.reset();
    }
    // Stop, join, release, in this order: releasing earlier could pull the resources away under a
    // running processBlock().
    stop = true;
    audio.join();
    instance->releaseResources();
    EXPECT_GE(blocks, 150);
    EXPECT_EQ(changedBlocks, 0);
}

// The threads of this process, by their ids.
std::vector<std::string> threadsOfThisProcess()
{
    // Linux lists each thread of the process as a directory named by its id under /proc/self/task.
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.push_back(entry.path().filename().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(HostedPlugin, LoadingAndReleasingItTwentyTimesLeavesNoThreadBehind)
{
    // The fixture's instance goes first and the loop runs briefly, so that its threads can end
    // before the baseline is counted; otherwise they would hide the same number of leaked ones.
    instance.reset();
    test::runMessageLoopFor(0.2);
    const auto before = threadsOfThisProcess().size();
    for (int round = 0; round < 20; ++round) {
        juce::String error;
        auto loaded = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
        ASSERT_NE(loaded, nullptr) << error;
        loaded->prepareToPlay(48000.0, 512);
        // Gives each instance some time on the message loop, so it is not released before its
        // start could run.
        test::runMessageLoopFor(0.05);
        loaded->releaseResources();
        loaded.reset();
    }
    // Threads may take a moment to end, hence the poll. Fewer than before is fine too, as a thread
    // counted in the baseline may have ended since.
    EXPECT_TRUE(runMessageLoopUntil([&] { return threadsOfThisProcess().size() <= before; }, 5))
        << threadsOfThisProcess().size() << " threads, " << before << " before";
}

TEST_F(HostedPlugin, SavesItsSessionAndTakesBackTheStateItWasGiven)
{
    juce::MemoryBlock initial;
    instance->getStateInformation(initial);
    // rfind() with position 0 can only match at the very start, so the next check fixes the
    // beginning of the record, not just its presence somewhere.
    const std::string record = pluginRecord(initial);
    // The host's parameters as the instance knows them: the snapshot is off, the rest unknown.
    EXPECT_EQ(record.rfind(R"({"editorScale":1.0,"format":1,"hostParameters":[0.0,null,)", 0), 0u) << record;
    EXPECT_NE(record.find(R"(],"session":")"), std::string::npos) << record;
    juce::MemoryBlock again;
    instance->getStateInformation(again);
    EXPECT_EQ(again, initial) << "an unchanged instance saves the same bytes";

    // The same record at another zoom: the instance takes it and saves it so.
    std::string changedRecord = record;
    // The first "1.0" in the record is the zoom, as its beginning was checked above. The new text
    // must have the same length, because withPluginRecord() overwrites the bytes in place and the
    // wrapper's data follows them.
    changedRecord.replace(changedRecord.find("1.0"), 3, "1.5");
    const auto changed = withPluginRecord(initial, changedRecord);
    // Saved again at once, with no message loop in between: an instance must answer with the state
    // it was just given even if it has yet to apply it.
    instance->setStateInformation(changed.getData(), int(changed.getSize()));
    juce::MemoryBlock afterChange;
    instance->getStateInformation(afterChange);
    EXPECT_EQ(pluginRecord(afterChange), changedRecord);

    // Going back to the first state compares the whole block, the wrapper's part included.
    instance->setStateInformation(initial.getData(), int(initial.getSize()));
    juce::MemoryBlock roundTrip;
    instance->getStateInformation(roundTrip);
    EXPECT_EQ(roundTrip, initial);
}

TEST_F(HostedPlugin, AProjectReopenedWithoutADeviceGivesTheHostBackTheParametersTheUserSet)
{
    // The user moves Mix, ADJUST and Soft Row 1 on the host; no device answers the plug-in.
    auto& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 13);
    // Pairs of parameter index and value: Mix, ADJUST, Soft Row 1.
    const std::pair<int, float> moves[] = {{2, 0.3f}, {1, 0.6f}, {3, 0.25f}};
    for (const auto& [index, value] : moves)
        parameters[index]->setValueNotifyingHost(value);
    // The host delivers its changes with the audio it processes.
    instance->prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // Gives -1 for a missing list, an index beyond it or a null entry. Parameter values lie
    // between 0 and 1, so that never passes for one that was set.
    const auto savedValue = [](const std::string& record, int index) {
        const auto values = juce::JSON::parse(juce::String(record))["hostParameters"];
        return values.isArray() && index < values.size() && !values[index].isVoid() ? double(values[index]) : -1.0;
    };
    juce::MemoryBlock saved;
    // Each poll processes one silent block and then saves, until all three values have arrived.
    // The state that passed stays in `saved` and becomes the project reopened below.
    ASSERT_TRUE(runMessageLoopUntil([&] {
        buffer.clear();
        instance->processBlock(buffer, midi);
        instance->getStateInformation(saved);
        const auto record = pluginRecord(saved);
        return std::all_of(std::begin(moves), std::end(moves), [&](const auto& move) {
            return std::abs(savedValue(record, move.first) - move.second) < 1e-6;
        });
    }, 5)) << pluginRecord(saved);

    // A new process's instance: the host hands it the project's state, then reads the values.
    juce::String error;
    auto reopened = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
    ASSERT_NE(reopened, nullptr) << error;
    reopened->setStateInformation(saved.getData(), int(saved.getSize()));
    // Read right after the state was set, without running the message loop: a host may ask this
    // early, and an old value here would replace the user's in the project.
    for (const auto& [index, value] : moves)
        EXPECT_NEAR(reopened->getParameters()[index]->getValue(), value, 1e-6) << index;
    juce::MemoryBlock again;
    reopened->getStateInformation(again);
    EXPECT_EQ(pluginRecord(again), pluginRecord(saved)) << "and saves them again";
    reopened.reset();
}

TEST_F(HostedPlugin, OffersTheFactoryPresetsAsPrograms)
{
    // Hosts show programs by index and name, so both the count and the name at a given index are
    // pinned.
    EXPECT_EQ(instance->getNumPrograms(), 450);
    EXPECT_EQ(instance->getProgramName(12), "P0 1.2 Vocal Hall2");
    const auto& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 13);
    EXPECT_EQ(parameters[0]->getName(64), "Snapshot");
    EXPECT_EQ(parameters[0]->getText(0.0f, 64), "Off");
    // A choice of 25 slots: stepped, so the host never interpolates between two snapshots.
    EXPECT_TRUE(parameters[0]->isDiscrete());
    // 25 steps put slot n at n / 24: 0 is "Off" and 1.0 is slot 24.
    EXPECT_EQ(parameters[0]->getNumSteps(), 25);
    EXPECT_FALSE(parameters[2]->isDiscrete()) << "Mix is continuous";
    EXPECT_EQ(parameters[2]->getName(64), "Mix");
    EXPECT_EQ(parameters[12]->getName(64), "Soft Row 10");
}

TEST_F(HostedPlugin, WithoutTheSystemsMIDIItStaysUsableOfflineAndSaysWhy)
{
    // With a sequencer present the MIDI could open and the expected failure would not come, so the
    // test only runs where the device file is missing.
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    instance.reset();
    // What the host's standard error receives while the instance starts: its log says why, in
    // words, and libasound's own line goes there, not to the host's stream.
    std::optional<testsupport::OutputCapture> errors(std::in_place, STDERR_FILENO);
    auto loaded = load(std::nullopt, false);
    // Polls while standard error is still captured, so what is printed up to the moment the log
    // reports the failure is covered.
    const bool told = runMessageLoopUntil([] {
        return pluginLog().find("MIDI: The system's MIDI (the ALSA sequencer) could not be opened: MIDI client "
                                "creation failed") != std::string::npos;
    }, 5);
    // The text is copied out before the capture is destroyed, and the checks come after that.
    const auto written = errors->text();
    errors.reset();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(told) << pluginLog();
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;

    // Still a plug-in: the audio passes, the editor opens, the state saves.
    loaded->prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    // Two different ramps, 0 to 63/64 and -0.5 to 31/64, so silence or swapped channels would be
    // noticed.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(channel, i, float(i - 32 * channel) / 64.0f);
    const juce::AudioBuffer<float> original(buffer);
    juce::MidiBuffer midi;
    loaded->processBlock(buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(std::memcmp(buffer.getReadPointer(channel), original.getReadPointer(channel), sizeof(float) * 64), 0);
    std::unique_ptr<juce::AudioProcessorEditor> editor(loaded->createEditorIfNeeded());
    EXPECT_NE(editor, nullptr);
    editor.reset();
    juce::MemoryBlock state;
    loaded->getStateInformation(state);
    EXPECT_FALSE(pluginRecord(state).empty());
    loaded.reset();
}

TEST_F(HostedPlugin, WhileTheApplicationRunsThePluginStepsBackAndWaitsForConnectWhenItQuits)
{
    // The fixture's instance started before the lock was held, so it is dropped; the one loaded
    // below finds the lock taken from its first moment.
    instance.reset();
    // The lock the running application holds.
    auto application = SingleInstanceLock::acquire(SingleInstanceLock::defaultPath(AppPaths::fromEnvironment()));
    // The lock's path comes from the environment, which the fixture has pointed at its scratch
    // folders, so an application the user really runs does not get in the way.
    ASSERT_TRUE(application.has_value());
    auto loaded = load(std::nullopt, false); // the simulated device writes no log
    ASSERT_NE(loaded, nullptr);
    // Returns a check that keeps its own copy of the text, since it is called repeatedly after
    // this call has ended.
    const auto logged = [](const std::string& text) {
        return [text] { return pluginLog().find(text) != std::string::npos; };
    };
    EXPECT_TRUE(runMessageLoopUntil(logged("Plug-in control: appRunning"), 5)) << pluginLog();
    std::unique_ptr<juce::AudioProcessorEditor> editor(loaded->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);

    // Emptying the optional destroys the lock, which stands for the application quitting. The
    // instance and its editor stay open through it, so the change has to be noticed while running.
    application.reset();
    EXPECT_TRUE(runMessageLoopUntil(logged("Plug-in control: appQuit"), 5)) << pluginLog();
    editor.reset();
    loaded.reset();
}

} // namespace
} // namespace ostrel
