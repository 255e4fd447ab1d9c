/*
 * Loads the built VST3 bundle through JUCE's VST3 host classes and checks it from the host's side:
 * description, audio, editor window, saved state and programs. The suite first points the XDG
 * folders at a scratch directory, then each test scans the bundle and creates a new instance at 48
 * kHz with blocks of 512 samples. The state test unpacks the XML that wraps the plug-in's own
 * bytes, changes it and hands it back. The editor test needs a reachable X display, because it
 * looks for native windows by handle.
 */
#include "MessageLoop.h"
#include "X11Display.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The bundle folder "Ostrel 91.vst3" around the built shared object (Contents/<arch>-linux/).
std::filesystem::path pluginBundle()
{
    // Three steps up from the module: the first drops the file name, the second the architecture
    // folder, the third "Contents".
    return std::filesystem::path(OSTREL_PLUGIN_MODULE_PATH).parent_path().parent_path().parent_path();
}

// The bytes that the plug-in itself saved, inside the host's record of a VST3 plug-in's state:
// the component state, up to the private data that JUCE's VST3 wrapper appends after a zero.
std::string pluginRecord(const juce::MemoryBlock& hostState)
{
    // The result is null when the block does not carry JUCE's binary XML header, so the null test
    // has to come before the child lookup.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    // MemoryBlock uses its own text form, with the byte count in front of the data, so the same
    // class has to decode it.
    if (!component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()))
        return {};
    // The explicit length keeps zero bytes in the string; without it the copy would stop at the
    // first one. If there is no zero, find gives npos and substr keeps everything.
    const std::string bytes(static_cast<const char*>(component.getData()), component.getSize());
    return bytes.substr(0, bytes.find('\0'));
}

// The host's state record with the plug-in's own bytes replaced by `record` of the same length.
juce::MemoryBlock withPluginRecord(const juce::MemoryBlock& hostState, const std::string& record)
{
    // Expects a state that pluginRecord could read: neither the XML nor its IComponent child is
    // tested for null here.
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    auto* componentElement = xml->getChildByName("IComponent");
    juce::MemoryBlock component;
    component.fromBase64Encoding(componentElement->getAllSubText());
    // Overwrites from offset 0 and leaves the block's size alone, so the zero and the wrapper's
    // data behind it survive. A shorter record would leave the tail of the old one in place.
    component.copyFrom(record.data(), 0, record.size());
    // XML text lives in child elements, so the old text must go first, or a reader would get both
    // encodings joined together.
    componentElement->deleteAllChildElements();
    componentElement->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

// A top-level window that shows the editor without owning it, so it has to be destroyed before the
// editor is.
class HostWindow final : public juce::DocumentWindow {
public:
    explicit HostWindow(juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow("Ostrel 91 test host", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar(true);
        // The second argument sizes the window to the editor, not the editor to the window.
        setContentNonOwned(&editor, true);
        setVisible(true);
    }
    // DocumentWindow's own version asserts, as it expects an override. Here a close request has no
    // effect and the window lasts until its scope ends.
    void closeButtonPressed() override {}
};

// The plug-in as a host loads it: from the bundle, through the VST3 interfaces.
class HostedPlugin : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    static inline const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("ostrel-plugin-host-" + std::to_string(::getpid()));

    static void SetUpTestSuite()
    {
        // The plug-in keeps its files in the user's XDG folders: give it a scratch user, and the
        // simulated device instead of the system's MIDI.
        for (const char* folder : {"config", "data", "state", "runtime", "cache"})
            std::filesystem::create_directories(home / folder);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("OSTREL91_FAKE_TRANSPORT", "1", 1);
    }
    static void TearDownTestSuite()
    {
        // With an error code remove_all reports a failure instead of throwing, so a leftover
        // folder does not fail the suite.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // A fatal failure here makes googletest skip the test body, which is why the tests use
    // types[0] and instance without checking them.
    void SetUp() override
    {
        ASSERT_EQ(pluginBundle().filename(), "Ostrel 91.vst3");
        format.findAllTypesForFile(types, pluginBundle().string());
        ASSERT_EQ(types.size(), 1) << "plug-in classes found in " << pluginBundle();
        juce::String error;
        instance = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
        ASSERT_NE(instance, nullptr) << error;
    }
    void TearDown() override { instance.reset(); }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F(HostedPlugin, PresentsItselfAsAStereoReverbEffect)
{
    // The description comes from the scan, while the name and channel counts below it are asked of
    // the live instance.
    const auto& description = *types[0];
    EXPECT_EQ(description.name, "Ostrel 91");
    EXPECT_EQ(description.manufacturerName, "Cantorel");
    EXPECT_EQ(description.category, "Fx|Reverb");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(instance->getName(), "Ostrel 91");
    EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
}

TEST_F(HostedPlugin, PassesTheAudioThroughUnchanged)
{
    constexpr int samples = 512;
    instance->prepareToPlay(48000.0, samples);
    juce::AudioBuffer<float> buffer(2, samples);
    // The channels are one radian apart, so swapped or merged channels would show up as well as a
    // changed level.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(channel, i, float(std::sin(0.01 * i + channel)) * 0.5f);
    // processBlock works in place, so the input has to be copied beforehand.
    juce::AudioBuffer<float> original(buffer);
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    instance->releaseResources();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
            ASSERT_EQ(buffer.getSample(channel, i), original.getSample(channel, i)) << channel << ":" << i;
}

TEST_F(HostedPlugin, OpensItsEditorInsideTheHostsWindow)
{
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
        const auto pluginWindowShown = [&] {
            // One window of 980 by 680 is not enough: its parent must be in the list too, with the
            // same size.
            const auto inside = display.windows(hostWindow);
            const auto editorSized = [](const test::X11Display::WindowInfo& w) {
                return w.viewable && w.width == 980 && w.height == 680;
            };
            return std::any_of(inside.begin(), inside.end(), [&](const auto& embedded) {
                return editorSized(embedded) && std::any_of(inside.begin(), inside.end(), [&](const auto& offered) {
                           return offered.id == embedded.parent && editorSized(offered);
                       });
            });
        };
        // Polled while the message loop runs, since embedding goes through window events.
        EXPECT_TRUE(runMessageLoopUntil(pluginWindowShown));
    }
    editor.reset();
}

TEST_F(HostedPlugin, SavesItsSessionAndTakesBackTheStateItWasGiven)
{
    juce::MemoryBlock initial;
    instance->getStateInformation(initial);
    const std::string record = pluginRecord(initial);
    // rfind limited to position 0 is a "starts with" test; the session text that follows is left
    // open.
    EXPECT_EQ(record.rfind(R"({"editorScale":1.0,"format":1,"session":")", 0), 0u) << record;
    juce::MemoryBlock again;
    instance->getStateInformation(again);
    EXPECT_EQ(again, initial) << "an unchanged instance saves the same bytes";

    // The same record at another zoom: the instance takes it and saves it so.
    std::string changedRecord = record;
    // With the prefix checked above, the first "1.0" is the editor scale. "1.5" is just as long,
    // as withPluginRecord requires.
    changedRecord.replace(changedRecord.find("1.0"), 3, "1.5");
    const auto changed = withPluginRecord(initial, changedRecord);
    instance->setStateInformation(changed.getData(), int(changed.getSize()));
    juce::MemoryBlock afterChange;
    instance->getStateInformation(afterChange);
    EXPECT_EQ(pluginRecord(afterChange), changedRecord);

    instance->setStateInformation(initial.getData(), int(initial.getSize()));
    juce::MemoryBlock roundTrip;
    instance->getStateInformation(roundTrip);
    EXPECT_EQ(roundTrip, initial);
}

TEST_F(HostedPlugin, OffersTheFactoryPresetsAsPrograms)
{
    EXPECT_EQ(instance->getNumPrograms(), 450);
    EXPECT_EQ(instance->getProgramName(12), "P0 1.2 Vocal Hall2");
    const auto& parameters = instance->getParameters();
    // Stops the test before index 12 is read from a shorter list.
    ASSERT_GE(parameters.size(), 13);
    EXPECT_EQ(parameters[0]->getName(64), "Snapshot");
    EXPECT_EQ(parameters[0]->getText(0.0f, 64), "Off");
    EXPECT_EQ(parameters[2]->getName(64), "Mix");
    EXPECT_EQ(parameters[12]->getName(64), "Soft Row 10");
}

} // namespace
} // namespace ostrel
