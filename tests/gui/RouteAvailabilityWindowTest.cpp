// The application's window when its route cannot work at all: no system bus for Bluetooth, or an
// ALSA sequencer that cannot be opened. The shell makes its own transport, as the application does.
#include "EmulatorWindow.h"

#include "bluetooth/PrivateBus.h"

#include "editor/session/DiagnosticLogFile.h"
#include "emulator/FakeMidiSystem.h"
#include "midi/AnyPCM91Transport.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/DeviceView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

bool mentions(const juce::String& text, const std::string& part)
{
    return text.contains(juce::String::fromUTF8(part.c_str()));
}

// The window of the application's own transport over a fake system MIDI, with the system bus
// pointing at nothing.
struct RouteAvailabilityWindow : test::EmulatorWindow {
    SystemBusOverride nowhere{"unix:path=" + (home.path() / "no-system-bus").string()};
    MidiSystemError refusal;
    bool refusesClient = false;

    void open()
    {
        auto s = services();
        s.makeTransport = nullptr; // the application's own
        s.makeMidiSystem = [this] {
            auto system = std::make_unique<FakeMidiSystem>();
            if (refusesClient)
                system->failCreateClient = refusal;
            return system;
        };
        s.startupSearchInterval = 0.05;
        shell = std::make_unique<Ostrel91Shell>(std::move(s));
    }
    DeviceView& devicePage()
    {
        auto& content = shell->content();
        content.state().select(AppSection::device);
        EXPECT_TRUE(runMessageLoopUntil([&] { return content.deviceView() != nullptr; }, 5.0));
        return *content.deviceView();
    }
    std::string logFileText()
    {
        const auto& file = view().diagnosticLogFile();
        if (!file)
            return {};
        std::ifstream in(file->url());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(RouteAvailabilityWindow, WithoutASystemBusTheWindowSaysBluetoothIsUnavailableAndNothingSearches)
{
    open();
    auto& bar = shell->content().connectionBar();
    auto& page = devicePage();
    const std::string unavailable = "Bluetooth is unavailable on this computer: the system D-Bus cannot be reached";

    // One line of the log is about Bluetooth, and it says why.
    int bluetoothLines = 0;
    for (const auto& line : view().eventLogBuffer())
        if (line.find("Bluetooth") != std::string::npos) {
            ++bluetoothLines;
            EXPECT_NE(line.find(unavailable), std::string::npos) << line;
        }
    EXPECT_EQ(bluetoothLines, 1);
    EXPECT_NE(logFileText().find(unavailable), std::string::npos);

    // No text claims a search; the page and the bar say what is true.
    ASSERT_TRUE(runMessageLoopUntil([&] { return mentions(page.bluetoothStatusText(), unavailable); }, 5.0));
    for (const auto& text : {bar.statusLabelText(), page.bluetoothStatusText(),
                             juce::String(session().transport().bleConnectionStatus())})
        EXPECT_FALSE(text.containsIgnoreCase("searching")) << text;
    EXPECT_TRUE(mentions(bar.statusLabelText(), unavailable));

    // Reconnect cannot run, and says why.
    EXPECT_FALSE(page.reconnectMDBT01Button().isEnabled());
    EXPECT_TRUE(mentions(page.reconnectMDBT01Button().getTooltip(), unavailable));
}

TEST_F(RouteAvailabilityWindow, ASequencerThatCannotBeOpenedIsToldInFullWithWhatToDo)
{
    refusesClient = true;
    refusal = MidiSystemError{-2, "No such file or directory"};
    open();
    const std::string cause = "MIDI client creation failed with ALSA error -2 (No such file or directory).";
    auto& bar = shell->content().connectionBar();

    // The bar: the whole cause, readable in its label, and the colours of a fault.
    ASSERT_TRUE(runMessageLoopUntil([&] { return bar.statusLabelText() == juce::String(cause); }, 5.0));
    const auto& label = bar.statusLabel();
    juce::AttributedString shown;
    shown.append(label.getText(), label.getFont());
    juce::TextLayout layout;
    layout.createLayout(shown, float(label.getWidth() - label.getBorderSize().getLeftAndRight()));
    EXPECT_LE(layout.getHeight(), float(label.getHeight())) << "the cause does not fit its label";
    EXPECT_TRUE(bar.readDot().showsProblem());
    EXPECT_EQ(bar.onlineButton().findColour(juce::TextButton::textColourOffId),
              PCM91ConnectionReadStateDot::problemRed);
    EXPECT_TRUE(mentions(bar.onlineButton().getTooltip(), "/dev/snd/seq"));

    // The Device page: the cause and what to do, and a Bluetooth line that does not wait forever.
    auto& page = devicePage();
    ASSERT_TRUE(runMessageLoopUntil([&] { return page.systemMIDIProblemNote().isVisible(); }, 5.0));
    for (const char* part : {cause.c_str(), "snd-seq", "/dev/snd/seq", "audio group"})
        EXPECT_TRUE(mentions(page.systemMIDIProblemNote().getText(), part)) << part;
    EXPECT_GT(page.systemMIDIProblemNote().getHeight(), 0);
    EXPECT_FALSE(page.bluetoothStatusText().contains(juce::String::fromUTF8("starting")));
    EXPECT_FALSE(page.reconnectMDBT01Button().isEnabled());
    screenshot("device-page-without-alsa.png");

    // The log file has it.
    const auto file = logFileText();
    EXPECT_NE(file.find(cause), std::string::npos);
    EXPECT_NE(file.find("/dev/snd/seq"), std::string::npos);

    // The start-up search ends in an alert that names the system's failure, not the adapter.
    ASSERT_TRUE(runMessageLoopUntil([&] { return shell->content().alertTitle().has_value(); }, 20.0));
    const auto message = shell->content().alertMessage();
    EXPECT_NE(message.find(cause), std::string::npos) << message;
    EXPECT_EQ(message.find("through the MD-BT01"), std::string::npos) << message;
    EXPECT_EQ(message.find("automatic reconnection"), std::string::npos) << message;
}

} // namespace
} // namespace ostrel
