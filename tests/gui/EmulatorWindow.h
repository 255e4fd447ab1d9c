#pragma once

#include "MessageLoop.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/ScratchFolder.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/shell/HTTPSFetcher.h"
#include "emulator/DescribedParameters.h"
#include "emulator/VOR91Emulator.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/main/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ostrel::test {

// No update feed: a window test never reaches the network.
class NoFeed final : public HTTPSFetcher {
public:
    void get(const std::string&, Completion) override {}
};

// What the application's shell needs to run on the emulated VOR 91 with every file under `home`.
inline Ostrel91Shell::Services emulatorShellServices(JuceMainQueue& queue, const std::filesystem::path& home,
                                                     VOR91Emulator& device)
{
    Ostrel91Shell::Services services;
    services.mainQueue = &queue;
    services.paths = AppPaths::underRoot(home);
    services.makeTransport = [&device]() -> std::shared_ptr<PCM91TransportProtocol> { return device.transport(); };
    services.updateFetcher = std::make_shared<NoFeed>();
    services.quit = [] {};
    return services;
}

// A component as a picture in the build's artefacts, for a person to look at.
inline void saveScreenshot(juce::Component& component, const char* name)
{
    const auto folder = juce::File(OSTREL_ARTEFACTS_DIR);
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(
        component.createComponentSnapshot(component.getLocalBounds()), out));
}

// The application's window on the emulated VOR 91, every file in a scratch home: a fixture sets the
// device up, then makes the shell; the helpers drive the window as the display does.
struct EmulatorWindow : ::testing::Test {
    testsupport::ScratchFolder home;
    JuceMainQueue queue;
    std::unique_ptr<VOR91Emulator> device = std::make_unique<VOR91Emulator>(queue);
    std::unique_ptr<Ostrel91Shell> shell;

    void TearDown() override { shell.reset(); }

    Ostrel91Shell::Services services() { return emulatorShellServices(queue, home.path(), *device); }
    EditorSession& session() { return *shell->session(); }
    // The session as the window's views see it: what a test reads and commands, as they do.
    EditorSessionViewAdapter& view() { return *shell->sessionView(); }

    // A device map in the home folder whose measured tables show the algorithm's parameters as
    // "0 ms", "1 ms" …, changed further by `edit`, in use until the fixture's owner replaces it.
    ::testing::AssertionResult useMillisecondsDeviceMap(
        uint8_t algorithmID, const std::function<void(testsupport::SyntheticDeviceMap&)>& edit = {})
    {
        testsupport::SyntheticDeviceMap map;
        for (auto& table : map.document.valueText.tables)
            if (table.algorithmID == algorithmID && table.group != "Tempo")
                for (size_t v = 0; v < table.texts.size(); ++v)
                    table.texts[v] = std::to_string(v) + " ms";
        if (edit)
            edit(map);
        map.recount();
        auto loaded = map.load(home.path() / "map");
        if (!loaded)
            return ::testing::AssertionFailure() << "the device map did not load";
        DeviceMap::replaceShared(loaded);
        return ::testing::AssertionSuccess();
    }
    // The device describes every parameter of the effect's algorithm, as a real VOR 91 does, so that
    // the metadata discovery that follows a read of it ends quickly and parameters can be edited live.
    // A later call describes the keys it shares with an earlier one anew.
    void describeEveryParameter(const PCMEffect& effect) { ostrel::describeEveryParameter(*device, effect); }
    // Factory banks P0-P8 of "Factory b.pp" sounds on algorithms 1, 2, 4 and 5 with Mix 10 + p,
    // every parameter of those algorithms and of `own` described; `own` is described last, so its
    // names stand where algorithms share a key.
    void fillFactoryBanksAndDescribe(uint8_t own)
    {
        for (int bank = 0; bank <= 8; ++bank)
            for (int program = 0; program < 50; ++program) {
                auto effect = VOR91Emulator::makeEffect("Factory " + std::to_string(bank) + "." +
                                                            (program < 10 ? "0" : "") + std::to_string(program),
                                                        uint8_t(1 + (bank + program) % 5));
                effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(uint16_t(10 + program));
                device->programs[{bank, program}] = effect;
            }
        for (uint8_t algorithm : {uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(5), own})
            describeEveryParameter(VOR91Emulator::makeEffect("", algorithm));
    }
    // Waits for the metadata discovery after a read to end, as the Edit page shows its progress, and
    // the wire to fall quiet: until then what it learns can replace metadata a test publishes.
    bool awaitMetadataDiscovery()
    {
        return runMessageLoopUntil(
            [&] {
                return view().metadataDiscoveryPresentation().progress.get() >= 1.0 &&
                       queue.now() - device->receivedAt.back() >= 1.0;
            },
            60.0);
    }

    juce::ComponentPeer& peer() { return *shell->window().getPeer(); }
    juce::Point<float> inWindow(juce::Component& c, juce::Point<int> p)
    {
        return shell->window().getLocalPoint(&c, p).toFloat();
    }
    // A pointer event as the display delivers it. The toolkit sends a press to the component the
    // pointer was last over, so a press at a new place is preceded by a move there, as a real
    // pointer's is.
    void mouse(juce::Point<float> at, juce::ModifierKeys mods)
    {
        if (mods.isAnyMouseButtonDown() && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            mouse(at, mods.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }
    // A click at the component's centre, with the keys held that `held` names; they are let go after.
    void click(juce::Component& c, juce::ModifierKeys held = {})
    {
        const auto centre = inWindow(c, c.getLocalBounds().getCentre());
        mouse(centre, held.withFlags(juce::ModifierKeys::leftButtonModifier));
        mouse(centre, held);
        juce::ModifierKeys::currentModifiers = {};
    }
    // The window's content as a picture in the build's artefacts, for a person to look at.
    void screenshot(const char* name) { saveScreenshot(shell->content(), name); }
    // The emulator hears the Program Changes the transport sent on the channel, as the cable would
    // carry them; true, so a wait can call it in its condition.
    bool forwardProgramChanges()
    {
        const auto& sent = device->transport()->sentProgramSelections();
        for (; forwarded < sent.size(); ++forwarded) {
            const auto channel = uint8_t(sent[forwarded].channel - 1);
            device->receive({uint8_t(0xB0 + channel), 0x20, sent[forwarded].bank});
            device->receive({uint8_t(0xC0 + channel), sent[forwarded].program});
        }
        return true;
    }
    size_t forwarded = 0;
    // Whether the window used the key.
    bool press(const juce::KeyPress& key)
    {
        const bool used = peer().handleKeyPress(key);
        peer().handleKeyUpOrDown(false);
        return used;
    }
};

} // namespace ostrel::test
