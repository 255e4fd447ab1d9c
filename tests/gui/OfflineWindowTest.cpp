// The application's window as a newcomer meets it: no MIDI system at all (the ALSA sequencer
// cannot be opened) and no device map installed. What the window promises must be what it does,
// and what it refuses it says where the user is looking.
#include "EmulatorWindow.h"
#include "LayoutChecks.h"

#include "bluetooth/PrivateBus.h"

#include "editor/presentation/PCM91StartupSearch.h"
#include "emulator/FakeMidiSystem.h"
#include "protocol/PCM91PresetDocument.h"
#include "ui/device/ConnectionBar.h"
#include "ui/device/PCM91CompactConnectionState.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/library/LibraryView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

struct NoMIDIWindow : test::EmulatorWindow {
    SystemBusOverride nowhere{"unix:path=" + (home.path() / "no-system-bus").string()};

    void open(Seconds searchInterval)
    {
        auto s = services();
        s.makeTransport = nullptr; // the application's own, over a system without MIDI
        s.makeMidiSystem = [] {
            auto system = std::make_unique<FakeMidiSystem>();
            system->failCreateClient = MidiSystemError{-2, "No such file or directory"};
            return system;
        };
        s.startupSearchInterval = searchInterval;
        shell = std::make_unique<Ostrel91Shell>(std::move(s));
    }
    void TearDown() override
    {
        EmulatorWindow::TearDown();
        DeviceMap::replaceShared(nullptr); // a test may have given the session a device map
    }
    ContentView& content() { return shell->content(); }
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(content().page()); }
    LibraryView& libraryPage()
    {
        content().state().select(AppSection::library);
        EXPECT_TRUE(runMessageLoopUntil([&] { return content().libraryView() && content().libraryView()->isShowing(); },
                                        10.0));
        return *content().libraryView();
    }
    // A menu of the window's menu bar as it would open now: each item's text, its state and tick.
    std::map<std::string, std::pair<bool, bool>> menuItems(int index)
    {
        auto* model = content().menuBarComponent()->getModel();
        std::map<std::string, std::pair<bool, bool>> items;
        const auto menu = model->getMenuForIndex(index, model->getMenuBarNames()[index]);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items[it.getItem().text.toStdString()] = {it.getItem().isEnabled, it.getItem().isTicked};
        return items;
    }
    juce::Button* windowButton(const char* componentID)
    {
        std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component* {
            if (c.getComponentID() == componentID && c.isShowing())
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = find(*child))
                    return found;
            return nullptr;
        };
        return dynamic_cast<juce::Button*>(find(content()));
    }
    // How bright the brightest ink in a toggle's tick box is over a black ground (0-255), as its
    // look draws it.
    static int brightestTickInk(juce::Button& toggle)
    {
        const float fontSize = std::min(15.0f, float(toggle.getHeight()) * 0.75f);
        const float tick = fontSize * 1.1f;
        const auto box = juce::Rectangle<float>(4.0f, (float(toggle.getHeight()) - tick) * 0.5f, tick, tick)
                             .reduced(3.0f)
                             .getSmallestIntegerContainer();
        const auto picture = toggle.createComponentSnapshot(toggle.getLocalBounds(), true, 1.0f);
        int brightest = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x) {
                const auto p = picture.getPixelAt(x, y);
                brightest =
                    std::max(brightest, int(std::max({p.getRed(), p.getGreen(), p.getBlue()})) * p.getAlpha() / 255);
            }
        return brightest;
    }

    // Every text the window shows now: labels, button texts and tooltips of what is showing.
    std::vector<std::string> shownTexts()
    {
        std::vector<std::string> texts;
        std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
            if (!c.isShowing())
                return;
            if (auto* label = dynamic_cast<juce::Label*>(&c))
                texts.push_back(label->getText().toStdString());
            if (auto* button = dynamic_cast<juce::Button*>(&c))
                texts.push_back(button->getButtonText().toStdString());
            if (auto* tip = dynamic_cast<juce::TooltipClient*>(&c))
                texts.push_back(tip->getTooltip().toStdString());
            for (auto* child : c.getChildren())
                walk(*child);
        };
        walk(content());
        return texts;
    }
    bool statusSays(LibraryView& page, const char* part)
    {
        return runMessageLoopUntil([&] { return page.statusText().contains(part); }, 5.0);
    }
};

TEST_F(NoMIDIWindow, WorkOfflineDoesWhatItsQuestionPromisedAndTheLibrarySaysWhyAFactoryPresetStaysShut)
{
    open(0.05);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content().alertTitle() == PCM91StartupSearch::promptTitle; }, 20.0));
    const auto promise = content().alertMessage();
    ASSERT_NE(content().alertButton("Work Offline"), nullptr);
    content().alertButton("Work Offline")->triggerClick();
    ASSERT_TRUE(runMessageLoopUntil([&] { return view().offlineMode() && !content().alertTitle(); }, 5.0));
    EXPECT_EQ(content().pageTitle(), "Edit");

    // Either the factory preset is in the editor, or the question said that nothing would open.
    runMessageLoopUntil([&] { return session().effect().has_value(); }, 1.0);
    if (session().effect()) {
        EXPECT_NE(promise.find("Deep Blue opens in the editor"), std::string::npos) << promise;
    } else {
        EXPECT_EQ(promise.find("Deep Blue"), std::string::npos) << promise;
        EXPECT_NE(promise.find("the editor starts empty"), std::string::npos) << promise;
        EXPECT_NE(promise.find("Import a .syx dump"), std::string::npos) << promise;
    }
    screenshot("offline-edit-after-work-offline.png");

    // Offline, Live Edit and Follow cannot be used: a switch that is on keeps its tick, dimmed
    // like its label, never as bright as a switch that can be changed.
    int ticked = 0;
    for (auto* toggle : {&content().connectionBar().liveEditSwitch(), &content().connectionBar().followSwitch()}) {
        ASSERT_TRUE(runMessageLoopUntil([&] { return !toggle->isEnabled(); }, 5.0)) << toggle->getButtonText();
        if (!toggle->getToggleState())
            continue;
        ++ticked;
        const auto disabledInk = brightestTickInk(*toggle);
        toggle->setEnabled(true);
        const auto enabledInk = brightestTickInk(*toggle);
        toggle->setEnabled(false);
        EXPECT_GT(enabledInk, 200) << toggle->getButtonText();
        EXPECT_LT(disabledInk, 150) << toggle->getButtonText();
    }
    EXPECT_GT(ticked, 0) << "no switch is on: nothing shows its tick";
    if (session().effect())
        GTEST_SKIP() << "a device map is installed: factory presets open offline";

    // The File menu's Work Offline carries its check mark; Random FX and Wild FX cannot reach a
    // factory preset, so they are disabled.
    const auto file = menuItems(0);
    ASSERT_TRUE(file.count("Work Offline"));
    EXPECT_TRUE(file.at("Work Offline").second);
    const auto effect = menuItems(3);
    EXPECT_FALSE(effect.at("Random FX").first);
    EXPECT_FALSE(effect.at("Wild FX").first);

    // A click, a double click and the row menu's offline open each say why on the Library page,
    // without an alert.
    auto& page = libraryPage();
    const PCMLibraryPreset deepBlue = *PCMLibraryPreset::builtInFactoryPreset(0, 0);
    auto* row = page.rowComponent("preset:0:1");
    ASSERT_NE(row, nullptr);
    click(*row);
    ASSERT_TRUE(statusSays(page, "Offline \u00B7 P0 0.1 is not in the device map."));
    EXPECT_TRUE(page.statusText().contains("import a .syx dump"));
    page.presetRowClicked(deepBlue, true);
    ASSERT_TRUE(statusSays(page, "Offline \u00B7 P0 0.0 is not in the device map."));
    page.choosePresetMenuItem(*PCMLibraryPreset::builtInFactoryPreset(0, 2), 5); // Open Offline in Editor
    ASSERT_TRUE(statusSays(page, "Offline \u00B7 P0 0.2 is not in the device map."));
    EXPECT_FALSE(content().alertTitle());
    EXPECT_FALSE(session().effect());
    EXPECT_EQ(content().pageTitle(), "Library");
    screenshot("offline-library-refused-factory-open.png");

    // With a sound opened offline, the Edit page's Random FX and Wild FX stay disabled and say why.
    view().openOfflinePreset(
        PCM91PresetDocument{.effect = VOR91Emulator::makeEffect("Imported", 2)});
    content().state().select(AppSection::edit);
    ASSERT_TRUE(runMessageLoopUntil([&] { return windowButton("PCM91.RandomFX") != nullptr; }, 10.0));
    for (const char* id : {"PCM91.RandomFX", "PCM91.WildFX"}) {
        auto* button = windowButton(id);
        ASSERT_TRUE(runMessageLoopUntil([&] { return !button->isEnabled(); }, 5.0)) << id;
        EXPECT_TRUE(button->getTooltip().contains("none is installed")) << id;
    }
    // Random Params has no range to move the parameters within: it is disabled too, and its menu
    // items, and says why.
    auto* randomParameters = windowButton("PCM91.RandomParameters");
    ASSERT_NE(randomParameters, nullptr);
    ASSERT_TRUE(runMessageLoopUntil([&] { return !randomParameters->isEnabled(); }, 5.0));
    EXPECT_TRUE(randomParameters->getTooltip().contains("no map describes this sound"))
        << randomParameters->getTooltip();
    for (const char* title : {"Subtle", "Medium", "Wild"})
        EXPECT_FALSE(menuItems(3).at(std::string("Random Parameters \u00B7 ") + title).first) << title;
    screenshot("offline-edit-creative-disabled.png");

    // The Go page says where the sound's Soft Rows come from, and names no device map for its ranges.
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    ASSERT_TRUE(runMessageLoopUntil([&] { return !edit()->goPage().sourceText().empty(); }, 5.0));
    EXPECT_EQ(edit()->goPage().sourceText().find("built-in device map"), std::string::npos)
        << edit()->goPage().sourceText();

    // On the Pro page the cards without a range say that the device describes it once connected;
    // none waits for an answer that cannot come offline.
    content().state().execute(CantorelCommand::editMode(CantorelDetailMode::expert));
    std::vector<std::string> said;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            said = shownTexts();
            return std::any_of(said.begin(), said.end(), [](const std::string& t) {
                return t.find("the VOR 91 describes it when connected") != std::string::npos;
            });
        },
        10.0));
    for (const auto& text : said)
        EXPECT_EQ(text.find("until PCM answers"), std::string::npos) << text;
    // Every text of the page whole, the metadata strip's too: the missing map's long reason has no
    // room in the actions row, and the strip's tooltip keeps it whole.
    EXPECT_EQ(test::lines(test::cutLabels(content())), "");
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& t) {
        return t.starts_with("The device map is unavailable: device-map.json was not found");
    }));
    screenshot("offline-pro-page.png");
}

TEST_F(NoMIDIWindow, ASingleClickWithoutADeviceSaysWhyOnThePageInsteadOfAnAlert)
{
    open(100.0); // no question from the start-up search while the test runs
    auto& page = libraryPage();
    for (const char* rowID : {"preset:0:3", "preset:0:4"}) {
        auto* row = page.rowComponent(rowID);
        ASSERT_NE(row, nullptr);
        click(*row);
        ASSERT_TRUE(runMessageLoopUntil([&] { return page.selectedRowID() == std::string(rowID); }, 5.0));
        ASSERT_TRUE(statusSays(page, "The preset was not loaded in the PCM because "));
        EXPECT_TRUE(page.statusText().contains("under Device"));
        EXPECT_FALSE(content().alertTitle());
    }
    EXPECT_FALSE(session().errorText());
    screenshot("no-device-library-click.png");
}

TEST_F(NoMIDIWindow, TheCompactTitleRowShowsTheFailedMIDISystemInTheBarsRed)
{
    open(100.0);
    shell->window().setSize(980, 680);
    auto& state = content().compactConnectionState();
    ASSERT_TRUE(runMessageLoopUntil([&] { return state.isShowing() && state.dot().showsProblem(); }, 10.0));
    EXPECT_EQ(state.word().findColour(juce::Label::textColourId), PCM91ConnectionReadStateDot::problemRed);
    EXPECT_TRUE(state.word().getTooltip().contains("ALSA")) << state.word().getTooltip();
    EXPECT_TRUE(state.dot().getTooltip().contains("unavailable")) << state.dot().getTooltip();
    screenshot("compact-title-no-midi.png");

    // Offline, the word says so in the bar's amber, whatever the MIDI system.
    view().setOfflineMode(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return state.word().getText() == "Offline"; }, 5.0));
    EXPECT_EQ(state.word().findColour(juce::Label::textColourId), ConnectionBar::offlineAmber);
}

TEST_F(NoMIDIWindow, WithAMapThatDescribesTheSoundRandomParamsRunsOfflineAndTheSourceLineNamesTheMap)
{
    ASSERT_TRUE(useMillisecondsDeviceMap(2));
    open(100.0);
    view().setOfflineMode(true);
    view().openOfflinePreset(PCM91PresetDocument{.effect = VOR91Emulator::makeEffect("Imported", 2)});
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    content().state().select(AppSection::edit);
    ASSERT_TRUE(runMessageLoopUntil([&] { return windowButton("PCM91.RandomParameters") != nullptr; }, 10.0));
    auto* randomParameters = windowButton("PCM91.RandomParameters");
    ASSERT_TRUE(runMessageLoopUntil([&] { return randomParameters->isEnabled(); }, 5.0));
    EXPECT_TRUE(randomParameters->getTooltip().startsWith("B \u00B7 Randomize only the parameters"));
    EXPECT_TRUE(menuItems(3).at("Random Parameters \u00B7 Medium").first);
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return edit()->goPage().sourceText().find("ranges from the built-in device map") != std::string::npos; },
        5.0))
        << edit()->goPage().sourceText();

    // And it changes the sound.
    const auto before = *session().effect();
    view().randomParameters(ParameterRandomizationIntensity::wild, 0);
    EXPECT_TRUE(runMessageLoopUntil([&] { return session().effect() && !(*session().effect() == before); }, 5.0));
}

} // namespace
} // namespace ostrel
