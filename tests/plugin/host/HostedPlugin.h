#pragma once

#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace ostrel {

// The bundle folder "Ostrel 91.vst3" around the built shared object (Contents/<arch>-linux/).
inline std::filesystem::path pluginBundle()
{
    return std::filesystem::path(OSTREL_PLUGIN_MODULE_PATH).parent_path().parent_path().parent_path();
}

// The bytes that the plug-in itself saved, inside the host's record of a VST3 plug-in's state:
// the component state, up to the private data that JUCE's VST3 wrapper appends after a zero.
inline std::string pluginRecord(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    if (!component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()))
        return {};
    const std::string bytes(static_cast<const char*>(component.getData()), component.getSize());
    return bytes.substr(0, bytes.find('\0'));
}

// The host's state record with the plug-in's own bytes replaced by `record` of the same length.
inline juce::MemoryBlock withPluginRecord(const juce::MemoryBlock& hostState, const std::string& record)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    auto* componentElement = xml->getChildByName("IComponent");
    juce::MemoryBlock component;
    component.fromBase64Encoding(componentElement->getAllSubText());
    component.copyFrom(record.data(), 0, record.size());
    componentElement->deleteAllChildElements();
    componentElement->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

class HostWindow final : public juce::DocumentWindow {
public:
    explicit HostWindow(juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow("Ostrel 91 test host", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar(true);
        setContentNonOwned(&editor, true);
        setVisible(true);
    }
    void closeButtonPressed() override {}
};

// The plug-in as a host loads it: from the bundle, through the VST3 interfaces.
class HostedPlugin : public ::testing::Test {
protected:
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
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    void SetUp() override
    {
        ASSERT_EQ(pluginBundle().filename(), "Ostrel 91.vst3");
        format.findAllTypesForFile(types, pluginBundle().string());
        ASSERT_EQ(types.size(), 1) << "plug-in classes found in " << pluginBundle();
        instance = load();
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override { instance.reset(); }

    // Whether an instance has started on the plug-in's message thread: from then on it has a
    // state of its own to save.
    static bool hasStarted(juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation(state);
        return !pluginRecord(state).empty();
    }

    // Another instance of the plug-in, as the host loads one, once it has started. `session` is
    // a last session for it to start with, the way the simulated device's test switch gives it
    // one; without `simulatedDevice` it opens the system's MIDI. The instance reads these switches
    // when it starts on the plug-in's message thread, and the host's call may return before that:
    // they go back only after it started, so that neither it nor the next instance starts with
    // the other's.
    std::unique_ptr<juce::AudioPluginInstance> load(const std::optional<std::filesystem::path>& session = {},
                                                   bool simulatedDevice = true)
    {
        if (session)
            ::setenv("OSTREL91_FAKE_SESSION", session->c_str(), 1);
        if (!simulatedDevice)
            ::unsetenv("OSTREL91_FAKE_TRANSPORT");
        juce::String error;
        auto loaded = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
        EXPECT_NE(loaded, nullptr) << error;
        if (loaded) {
            EXPECT_TRUE(test::runMessageLoopUntil([&] { return hasStarted(*loaded); }, 10)) << "the instance starts";
        }
        ::unsetenv("OSTREL91_FAKE_SESSION");
        ::setenv("OSTREL91_FAKE_TRANSPORT", "1", 1);
        return loaded;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The plug-in's one log of this host process.
inline std::string pluginLog()
{
    std::string text;
    const auto folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "Ostrel 91 Plug-in" / "Logs";
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path());
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    return text;
}

} // namespace ostrel
