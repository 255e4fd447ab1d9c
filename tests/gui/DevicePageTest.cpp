#include "EmulatorWindow.h"
#include "SymbolInk.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/PCM91StartupLayout.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/AppInfo.h"
#include "emulator/VOR91Emulator.h"
#include "midi/AnyPCM91Transport.h"
#include "midi/FakePCM91Transport.h"
#include "platform/UserDefaults.h"
#include "protocol/PCM91SysEx.h"
#include "toolkit/JuceMainQueue.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/DeviceView.h"
#include "ui/library/LoadPresetFileSheet.h"
#include "ui/main/ContentView.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The application's window on the emulated VOR 91, every file in a scratch home.
struct DeviceWindowFixture : ::testing::Test {
    testsupport::ScratchFolder home;
    JuceMainQueue queue;
    std::unique_ptr<VOR91Emulator> device = std::make_unique<VOR91Emulator>(queue);

    std::unique_ptr<Ostrel91Shell> makeShell(std::shared_ptr<PCM91TransportProtocol> transport = nullptr,
                                             Seconds searchInterval = 0.5)
    {
        auto services = test::emulatorShellServices(queue, home.path(), *device);
        if (transport)
            services.makeTransport = [transport] { return transport; };
        services.startupSearchInterval = searchInterval;
        return std::make_unique<Ostrel91Shell>(std::move(services));
    }

    // The data requests the device heard, by the Device ID they were addressed to.
    size_t requestsTo(uint8_t id) const
    {
        return size_t(std::count_if(device->received.begin(), device->received.end(), [id](const auto& m) {
            return m.size() > 5 && m[0] == 0xF0 && m[3] == id && m[4] == PCM91SysEx::dataRequestMessageID;
        }));
    }
};

TEST_F(DeviceWindowFixture, TheConnectionBarFollowsTheReadAndItsControlsAct)
{
    device->currentEditBuffer = VOR91Emulator::makeEffect("Cathedral");
    // The device answers slowly enough that the read lasts over several turns of the window's loop.
    device->replyDelay = 0.2;
    auto shell = makeShell();
    auto& bar = shell->content().connectionBar();
    // Searching, then reading, then read complete: the dot follows the session.
    bool sawReading = false;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            sawReading = sawReading || bar.readDot().isReading();
            return sawReading && !bar.readDot().isReading() && shell->session()->effect();
        },
        15.0));
    EXPECT_EQ(bar.state().dotDescription, "MIDI output selected, PCM read complete");
    EXPECT_TRUE(bar.readDot().outputIsSelected());
    EXPECT_EQ(bar.readDot().getTooltip(), "MIDI output selected, PCM read complete");
    EXPECT_EQ(bar.statusLabelText(), juce::String(shell->session()->transport().statusText()));
    EXPECT_TRUE(bar.readButton().isEnabled());
    EXPECT_TRUE(bar.sendButton().isEnabled());
    // Each symbol draws as its shape, in the window's theme and in the toolkit's own look: Read's
    // arrow points down into the editor, Send's up to the device, and a button may show a symbol alone.
    {
        using Symbol = PCM91Theme::LeadingSymbol;
        auto& theme = bar.readButton().getLookAndFeel();
        ASSERT_NE(dynamic_cast<PCM91Theme*>(&theme), nullptr);
        juce::LookAndFeel_V4 stock;
        std::vector<std::unique_ptr<LeadingSymbolButton>> alone;
        for (const auto symbol : {Symbol::magnifyingGlass, Symbol::info, Symbol::clockWithArrow, Symbol::powerPlug}) {
            alone.push_back(std::make_unique<LeadingSymbolButton>(juce::String(), symbol));
            alone.back()->setSize(32, 26);
        }
        std::vector<std::pair<LeadingSymbolButton*, Symbol>> rows{{&bar.readButton(), Symbol::arrowDownToLine},
                                                                  {&bar.sendButton(), Symbol::arrowUpToLine}};
        for (const auto& button : alone)
            rows.emplace_back(button.get(), PCM91Theme::leadingSymbol(*button));
        for (auto* look : {&theme, static_cast<juce::LookAndFeel*>(&stock)}) {
            SCOPED_TRACE(look == &theme ? "theme" : "toolkit");
            bar.setLookAndFeel(look == &theme ? nullptr : look);
            for (const auto& button : alone)
                button->setLookAndFeel(look);
            for (const auto& [button, symbol] : rows) {
                SCOPED_TRACE(static_cast<int>(symbol));
                EXPECT_TRUE(test::drawsSymbol(*button, button->symbolBounds(), symbol));
            }
        }
        bar.setLookAndFeel(nullptr);
        for (const auto& button : alone)
            button->setLookAndFeel(nullptr);
    }

    // Read asks the device again.
    const auto before = requestsTo(0);
    bar.readButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return requestsTo(0) > before; }, 5.0));

    // Follow PCM: a program recalled on the front panel is read into the editor.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !shell->session()->isReadingCurrentBuffer(); }, 5.0));
    device->programs[{2, 7}] = VOR91Emulator::makeEffect("Front Panel", 3);
    const bool following = shell->sessionView()->followHardwareChanges();
    ASSERT_TRUE(bar.followSwitch().isEnabled());
    bar.followSwitch().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return shell->sessionView()->followHardwareChanges() != following; }, 5.0));
    if (following) {
        bar.followSwitch().triggerClick();
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return shell->sessionView()->followHardwareChanges(); }, 5.0));
    }
    ASSERT_TRUE(runMessageLoopUntil([&] { return bar.followSwitch().getToggleState(); }, 5.0));
    device->selectFromFrontPanel(2, 7);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return shell->session()->effect() && shell->session()->effect()->name == device->currentEditBuffer.name; },
        15.0))
        << (shell->session()->effect() ? shell->session()->effect()->name : "(none)");

    // Offline: the switch says so and the device commands rest.
    bar.onlineButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return bar.state().offline; }, 5.0));
    EXPECT_TRUE(bar.onlineButton().getButtonText().endsWith("Offline"));
    EXPECT_FALSE(bar.readButton().isEnabled());
    EXPECT_FALSE(bar.sendButton().isEnabled());
    EXPECT_FALSE(bar.liveEditSwitch().isEnabled());
}

TEST_F(DeviceWindowFixture, DeviceIDAndChannelChangeWhatTheDeviceIsAddressedWithAndPersist)
{
    auto shell = makeShell();
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->session()->effect().has_value(); }, 15.0));
    auto& content = shell->content();
    content.state().select(AppSection::device);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.deviceView() != nullptr; }, 5.0));
    auto& page = *content.deviceView();
    EXPECT_EQ(page.deviceIDStepper().text(), "SysEx Device ID: 0");

    page.deviceIDStepper().step(1);
    page.channelStepper().step(1);
    EXPECT_EQ(shell->sessionView()->deviceID(), 1);
    EXPECT_EQ(shell->sessionView()->midiChannel(), 2);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page.channelStepper().text() == "MIDI Receive Channel: 2"; }, 5.0));
    // The stepper stops at its ends.
    for (int i = 0; i < 20; ++i)
        page.channelStepper().step(1);
    EXPECT_EQ(shell->sessionView()->midiChannel(), 16);
    page.channelStepper().step(-14);

    // The next request goes to Device ID 1.
    const auto before = requestsTo(1);
    shell->sessionView()->readPCM();
    ASSERT_TRUE(runMessageLoopUntil([&] { return requestsTo(1) > before; }, 5.0));

    // A later start comes back with the same addressing.
    shell->saveState();
    shell.reset();
    device = std::make_unique<VOR91Emulator>(queue, 1);
    auto again = makeShell();
    EXPECT_EQ(again->sessionView()->deviceID(), 1);
    EXPECT_EQ(again->sessionView()->midiChannel(), 2);
}

TEST_F(DeviceWindowFixture, ItsSettingsStartAsTheUserExpectsAndOutliveThePage)
{
    auto shell = makeShell();
    auto& content = shell->content();
    content.state().select(AppSection::device);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.deviceView() != nullptr; }, 5.0));
    auto* page = content.deviceView();
    // Never written: the overwrite warning on, the compact start-up layout, reading on.
    EXPECT_TRUE(page->warnSwitch().getToggleState());
    EXPECT_EQ(page->layoutPicker().getText(), page->layoutPicker().getItemText(0));
    EXPECT_TRUE(page->readAutomaticallySwitch().getToggleState());

    page->warnSwitch().triggerClick();
    page->readAutomaticallySwitch().triggerClick();
    page->layoutPicker().setSelectedItemIndex(1, juce::sendNotificationSync);
    // The Library's write-back reads the same warning setting.
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return !shell->defaults().boolValue(OverwriteLoadedRegisterSheet::warnKey, true) &&
                   !shell->defaults().boolValue(readPCMAutomaticallyKey, true);
        },
        5.0));
    EXPECT_EQ(shell->defaults().stringValue(PCM91StartupLayout::defaultsKey), "goExpert");

    content.state().select(AppSection::library);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.deviceView() == nullptr; }, 5.0));
    content.state().select(AppSection::device);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.deviceView() != nullptr; }, 5.0));
    page = content.deviceView();
    EXPECT_FALSE(page->warnSwitch().getToggleState());
    EXPECT_EQ(page->layoutPicker().getSelectedItemIndex(), 1);
    EXPECT_FALSE(page->readAutomaticallySwitch().getToggleState());
}

TEST_F(DeviceWindowFixture, CopyDiagnosticLogPutsTheWholeLogOnTheClipboard)
{
    auto shell = makeShell();
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->session()->effect().has_value(); }, 15.0));
    for (int i = 0; i < 40; ++i)
        shell->sessionView()->log("diagnostic line " + std::to_string(i));
    auto& content = shell->content();
    content.state().select(AppSection::device);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            auto* page = content.deviceView();
            // The metadata discovery after the read may log newer lines.
            if (!page)
                return false;
            // One copy of the lines: two calls would hand back two different lists.
            const auto lines = page->logLines();
            return std::any_of(lines.begin(), lines.end(), [](const auto& line) {
                return line.find("diagnostic line 39") != std::string::npos;
            });
        },
        5.0));
    auto& page = *content.deviceView();
    EXPECT_EQ(page.logLines().size(), 30u);
    juce::SystemClipboard::copyTextToClipboard("something else");
    ASSERT_TRUE(page.copyLogButton().isEnabled());
    const auto shown = page.logLines();
    page.copyLogButton().triggerClick();
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return juce::SystemClipboard::getTextFromClipboard().toStdString() != "something else"; }, 5.0));
    // The whole log as it stood at the click; the metadata discovery after the read may have
    // logged newer lines since, which come first in the log.
    const std::string copiedText = juce::SystemClipboard::getTextFromClipboard().toStdString();
    std::string log;
    for (const auto& line : shell->sessionView()->eventLogBuffer())
        log += (log.empty() ? "" : "\n") + line;
    EXPECT_TRUE(log.ends_with(copiedText));
    // The lines the page showed are there, in order and together (a line the discovery logs may
    // stand in the log more than once).
    std::vector<std::string> copied;
    for (const auto& line : juce::StringArray::fromLines(juce::String(copiedText)))
        copied.push_back(line.toStdString());
    EXPECT_NE(std::search(copied.begin(), copied.end(), shown.begin(), shown.end()), copied.end());
}

TEST_F(DeviceWindowFixture, WithNothingAnsweringTheWindowAsksThenReportsAfterTheLastRound)
{
    // A route that never comes up, and rounds of 20 ms instead of half a second.
    auto silent = FakePCM91Transport::create(queue, false);
    auto shell = makeShell(silent, 0.02);
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.alertTitle() == "VOR 91 not found"; }, 10.0));
    EXPECT_NE(content.alertMessage().find("can't reach the VOR 91"), std::string::npos);
    // No answer: the last round closes the question and says why nothing was read.
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.startupSearch().isRunning(); }, 10.0));
    EXPECT_EQ(content.pageTitle(), "Device");
    const auto& log = shell->sessionView()->eventLogBuffer();
    const auto reported = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Error shown: VOR 91 was not read because ") != std::string::npos;
    });
    EXPECT_NE(reported, log.end());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("No VOR 91 after 8 s: asked whether to work offline") != std::string::npos;
    }));
    EXPECT_NE(content.alertTitle(), "VOR 91 not found");
}

TEST_F(DeviceWindowFixture, WorkOfflineAnswersTheQuestion)
{
    auto silent = FakePCM91Transport::create(queue, false);
    auto shell = makeShell(silent, 0.02);
    auto& content = shell->content();
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.alertButton("Work Offline") != nullptr; }, 10.0));
    content.alertButton("Work Offline")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->sessionView()->offlineMode(); }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.alertTitle().has_value(); }, 5.0));
    EXPECT_EQ(content.pageTitle(), "Edit");
    ASSERT_TRUE(runMessageLoopUntil([&] { return !content.startupSearch().isRunning(); }, 10.0));
    EXPECT_FALSE(shell->session()->errorText());
    EXPECT_TRUE(silent->sentSysEx().empty());
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// The device lost the edited sound while it was away: the window asks what to do with it.
struct RecoveryWindowFixture : DeviceWindowFixture {
    std::unique_ptr<Ostrel91Shell> shell;
    PCMEffect edited;

    void reconnectToAnotherSound()
    {
        shell = makeShell();
        ASSERT_TRUE(runMessageLoopUntil([&] { return shell->session()->effect().has_value(); }, 15.0));
        edited = *shell->session()->effect();
        edited.name = "Edited Halls";
        edited.type1Parameters.at(0).lowByte ^= 1;
        shell->session()->setEffect(edited);
        device->disconnect();
        ASSERT_TRUE(runMessageLoopUntil([&] { return !shell->session()->transport().isRoutingReady(); }, 5.0));
        // The session notices the loss, and keeps the edit, before the device comes back.
        ASSERT_TRUE(runMessageLoopUntil(
            [&] {
                return std::ranges::any_of(shell->sessionView()->eventLogBuffer(), [](const std::string& line) {
                    return line.ends_with("VOR 91 connection lost; the editor keeps the edited state");
                });
            },
            5.0));
        device->currentEditBuffer = VOR91Emulator::makeEffect("Other Sound", 2);
        device->reconnect();
        const bool asked = runMessageLoopUntil([&] { return shell->content().alertTitle().has_value(); }, 15.0);
        std::string log;
        for (const auto& line : shell->sessionView()->eventLogBuffer())
            log += line + "\n";
        ASSERT_TRUE(asked) << log;
        EXPECT_EQ(shell->content().alertTitle(), "VOR 91 no longer holds your edited sound");
        for (const auto* title : {"Restore to PCM", "Save as Native Preset\xe2\x80\xa6", "Keep PCM State"})
            EXPECT_NE(shell->content().alertButton(title), nullptr) << title;
    }
};

TEST_F(RecoveryWindowFixture, RestoreSendsTheEditedSoundBack)
{
    reconnectToAnotherSound();
    ASSERT_FALSE(HasFatalFailure());
    shell->content().alertButton("Restore to PCM")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return device->currentEditBuffer.name == edited.name; }, 10.0))
        << device->currentEditBuffer.name << " / " << shell->session()->readStatus().value_or("-") << " / "
        << shell->session()->errorText().value_or("-");
    EXPECT_EQ(device->currentEditBuffer.type1Parameters, edited.type1Parameters);
    EXPECT_FALSE(shell->sessionView()->pendingPCMStateRecovery());
    EXPECT_FALSE(shell->content().alertTitle());
}

TEST_F(RecoveryWindowFixture, KeepPCMStateLeavesTheDeviceAsItIs)
{
    reconnectToAnotherSound();
    ASSERT_FALSE(HasFatalFailure());
    const auto heard = device->received.size();
    shell->content().alertButton("Keep PCM State")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return !shell->sessionView()->pendingPCMStateRecovery(); }, 5.0));
    EXPECT_EQ(device->currentEditBuffer.name, "Other Sound");
    ASSERT_TRUE(shell->session()->effect());
    EXPECT_EQ(shell->session()->effect()->name, device->currentEditBuffer.name);
    // Nothing was written to the device for the answer.
    for (size_t i = heard; i < device->received.size(); ++i)
        EXPECT_NE(device->received[i].size() > 5 ? device->received[i][4] : 0, PCM91SysEx::singleEffectMessageID) << i;
}

} // namespace
} // namespace ostrel
