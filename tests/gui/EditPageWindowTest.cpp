#include "MessageLoop.h"

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/ComparisonSnapshotCardModel.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/shell/HTTPSFetcher.h"
#include "emulator/VOR91Emulator.h"
#include "ui/JuceMainQueue.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/edit/ComparisonSnapshotsView.h"
#include "ui/edit/CreativeRandomControls.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/PCM91EffectInfoPopover.h"
#include "ui/edit/PCM91HeaderView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/edit/SoftRowControlCard.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Ostrel91Shell.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

class NoFeed final : public HTTPSFetcher {
public:
    void get(const std::string&, Completion) override {}
};

constexpr uint8_t concertHall = 3;

// The application's window on the emulated VOR 91, which holds a Hall with ADJUST and two named
// Custom Controls over stored ranges, and a factory effect in every factory slot.
struct EditPageWindow : ::testing::Test {
    testsupport::ScratchFolder home;
    JuceMainQueue queue;
    std::unique_ptr<VOR91Emulator> device = std::make_unique<VOR91Emulator>(queue);
    std::unique_ptr<Ostrel91Shell> shell;

    static PCMEffect hall()
    {
        auto effect = VOR91Emulator::makeEffect("Hall", concertHall);
        // Low, High, Mid of ADJUST and Custom Controls 1 and 2.
        for (const auto& [at, low, high, mid] : {std::tuple{13, 0, 127, 64}, std::tuple{16, 0, 100, 50},
                                                  std::tuple{19, 20, 120, 70}}) {
            effect.type2Parameters[size_t(at)] = uint16_t(low);
            effect.type2Parameters[size_t(at + 1)] = uint16_t(high);
            effect.type2Parameters[size_t(at + 2)] = uint16_t(mid);
        }
        effect.customControls[0].name = "Sweep";
        effect.customControls[1].name = "Depth";
        effect.customControls[1].lastValue = 20;
        return effect;
    }

    void SetUp() override
    {
        device->currentEditBuffer = hall();
        for (int bank = 0; bank <= 8; ++bank)
            for (int program = 0; program < 50; ++program) {
                auto effect = VOR91Emulator::makeEffect(fmt::format("Factory {}.{:02}", bank, program),
                                                        uint8_t(1 + (bank + program) % 5));
                effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(uint16_t(10 + program));
                device->programs[{bank, program}] = effect;
            }

        Ostrel91Shell::Services services;
        services.mainQueue = &queue;
        services.paths = AppPaths::underRoot(home.path());
        services.makeTransport = [this]() -> std::shared_ptr<PCM91TransportProtocol> { return device->transport(); };
        services.updateFetcher = std::make_shared<NoFeed>();
        services.quit = [] {};
        shell = std::make_unique<Ostrel91Shell>(std::move(services));
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return session().effect() && session().effect()->name == "Hall" && edit(); }, 15.0));
    }

    void TearDown() override { shell.reset(); }

    EditorSession& session() { return *shell->session(); }
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(shell->content().page()); }
    SimpleSoftRowView& go() { return edit()->goPage(); }
    EditorSessionViewAdapter view() { return EditorSessionViewAdapter(shell->session()); }

    juce::ComponentPeer& peer() { return *shell->window().getPeer(); }
    void mouse(juce::Point<float> at, juce::ModifierKeys mods)
    {
        if (mods.isAnyMouseButtonDown() && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            mouse(at, mods.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }
    // A click at a fraction of the component's width, on its middle line.
    void click(juce::Component& c, float fraction = 0.5f)
    {
        const auto at =
            shell->window()
                .getLocalPoint(&c, juce::Point<int>(int(float(c.getWidth()) * fraction), c.getHeight() / 2))
                .toFloat();
        mouse(at, juce::ModifierKeys::leftButtonModifier);
        mouse(at, juce::ModifierKeys());
    }
    bool press(const juce::KeyPress& key)
    {
        const bool used = peer().handleKeyPress(key);
        peer().handleKeyUpOrDown(false);
        return used;
    }
    // Shows the component: the Go page scrolls it into its viewport.
    void reveal(juce::Component& c)
    {
        auto& viewport = edit()->goViewport();
        const auto at = go().getLocalPoint(&c, juce::Point<int>());
        viewport.setViewPosition(0, std::max(0, at.y - 20));
        runMessageLoopUntil([&] { return viewport.getViewArea().contains(at); }, 2.0);
    }
    void screenshot(const char* name)
    {
        auto& content = shell->content();
        const auto folder = juce::File(OSTREL_ARTEFACTS_DIR);
        ASSERT_TRUE(folder.createDirectory());
        const auto file = folder.getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(
            juce::PNGImageFormat().writeImageToStream(content.createComponentSnapshot(content.getLocalBounds()), out));
    }
    uint8_t onDevice(int control)
    {
        return control == 4 ? device->currentEditBuffer.adjust.lastValue
                            : device->currentEditBuffer.customControls[size_t(control)].lastValue;
    }
    uint8_t inEditor(int control)
    {
        return control == 4 ? session().effect()->adjust.lastValue
                            : session().effect()->customControls[size_t(control)].lastValue;
    }
};

TEST_F(EditPageWindow, TheGoPageCountsItsSoftRowAndEachControlCardMovesTheDevice)
{
    // What the Soft Row discovery learns: two Custom Controls, a group and a slot the device has not named.
    auto& softRow = session().softRowPresentation;
    softRow.catalog = std::vector<PCMSoftRowDescriptor>{{4, 5, "Group"}};
    softRow.customControlNames = std::map<uint8_t, std::string>{{0, "Sweep"}, {1, "Depth"}};
    softRow.presetAssignments =
        std::vector<std::optional<uint8_t>>{0xE0, 0xE1, 0x45, 0x50, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return go().countsText() == "4 assigned · 2 direct · 1 groups · 1 unverified"; }, 5.0))
        << go().countsText();
    ASSERT_NE(go().controlCard(0), nullptr);
    ASSERT_NE(go().controlCard(1), nullptr);
    EXPECT_EQ(go().controlCard(0)->titleText(), "Sweep");
    EXPECT_EQ(go().controlCard(1)->rangeText(), "20 → 120");
    ASSERT_NE(go().openProButton(2), nullptr) << "a group shortcut leads to Pro";
    ASSERT_NE(go().openProButton(3), nullptr) << "an unverified entry leads to Pro";
    ASSERT_NE(go().adjustCard(), nullptr);

    struct Card {
        SoftRowControlCard* card;
        int control;
    };
    for (const auto& [card, control] : {Card{go().adjustCard(), 4}, Card{go().controlCard(0), 0},
                                        Card{go().controlCard(1), 1}}) {
        const auto before = onDevice(control);
        reveal(*card->slider());
        click(*card->slider(), 0.8f);
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return inEditor(control) != before && onDevice(control) == inEditor(control); }, 5.0))
            << "control " << control << ": device " << int(onDevice(control)) << ", editor "
            << int(inEditor(control));
        EXPECT_EQ(card->lcdText(), std::to_string(int(inEditor(control)))) << "no LCD labels: the number";
    }

    // Open Pro from a group shortcut: the Edit page changes mode.
    click(*go().openProButton(2));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->proPages() && edit()->proPages()->isShowing(); }, 5.0));
    EXPECT_EQ(shell->defaults().stringValue("cantorelDetailMode"), "expert");
}

TEST_F(EditPageWindow, QuickSnapshotsCaptureAndRecallFromTheKeysWithTheStoredFade)
{
    // A factory preset loaded for editing gives the snapshots their starting preset.
    device->programs[{0, 5}] = hall();
    const auto& presets = session().library.libraryPresets.get();
    const auto entry = std::find_if(presets.begin(), presets.end(),
                                    [](const PCMLibraryPreset& p) { return p.bank == 0 && p.program == 5; });
    ASSERT_NE(entry, presets.end());
    session().loadLibraryPresetForEditing(*entry);
    ASSERT_TRUE(runMessageLoopUntil([&] { return session().canCaptureComparisonSnapshot(); }, 15.0))
        << session().readStatus().value_or("");

    shell->defaults().set("pcm91SnapshotFadeDuration", 0.3);
    auto& strip = go().snapshots();
    ASSERT_TRUE(runMessageLoopUntil([&] { return strip.fadeButton().getButtonText() == "Fade: 0.25 s"; }, 5.0))
        << strip.fadeButton().getButtonText();
    for (int p = 0; p < 24; ++p)
        EXPECT_EQ(strip.cardModel(p).number(), fmt::format("{:02d}", p + 1));
    EXPECT_FALSE(strip.saveSetButton().isEnabled());

    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    EXPECT_TRUE(press(juce::KeyPress('5', ctrlAlt.withFlags(juce::ModifierKeys::shiftModifier), 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return !strip.cardModel(4).isEmpty(); }, 5.0))
        << session().readStatus().value_or("") << session().errorText().value_or("");
    const auto captured = *strip.cardModel(4).snapshot;
    EXPECT_TRUE(strip.cardModel(4).active);
    EXPECT_TRUE(strip.saveSetButton().isEnabled());

    // Move the sound on the device, then recall the snapshot: the device comes back over the fade.
    session().setType1Value(0, PCMParameterValue::fromAbsoluteValue(90));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return device->currentEditBuffer.type1Parameters[0].absoluteValue() == 90; }, 5.0));
    EXPECT_TRUE(press(juce::KeyPress('5', ctrlAlt, 0)));
    ASSERT_TRUE(runMessageLoopUntil(
        [&] {
            return device->currentEditBuffer.type1Parameters == captured.effect.type1Parameters &&
                   session().effect()->type1Parameters == captured.effect.type1Parameters;
        },
        10.0));
    EXPECT_EQ(strip.cardModel(4).tooltip(SnapshotFadeDuration::current(shell->defaults())),
              captured.name + ": morph its parameter values over 0.25 s without reloading or reading the current " +
                  strip.cardModel(4).locationLabel() + " preset");
}

TEST_F(EditPageWindow, OfflineEditsShowInTheHeaderAndCtrlIOpensEffectInfoUntilEsc)
{
    auto& header = edit()->header();
    session().setOfflineMode(true);
    session().setType1Value(0, PCMParameterValue::fromAbsoluteValue(77));
    const auto expected = "OFFLINE · " + session().algorithmName() + " · Algorithm 3 · MODIFIED";
    ASSERT_TRUE(runMessageLoopUntil([&] { return header.statusText() == expected; }, 5.0)) << header.statusText();
    EXPECT_TRUE(header.isShowing());

    ASSERT_EQ(edit()->effectInfo(), nullptr);
    EXPECT_TRUE(press(juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() && edit()->effectInfo()->isShowing(); }, 5.0));
    EXPECT_EQ(edit()->effectInfo()->inputs().name, "Hall");
    EXPECT_EQ(edit()->effectInfo()->adjustText(), "not documented");
    EXPECT_EQ(edit()->effectInfo()->getParentComponent(), &shell->content()) << "over the window's content";
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->effectInfo() == nullptr; }, 5.0));
    EXPECT_FALSE(edit()->state().showingEffectInfo.get());
}

TEST_F(EditPageWindow, RandomFXAndWildFXFromTheCreativeRowEachLeaveOneUndoStep)
{
    auto& creative = edit()->creativeControls();
    for (auto* button : {&creative.randomFXButton(), &creative.wildFXButton()}) {
        const auto steps = view().editHistorySteps().size();
        const auto before = *session().effect();
        ASSERT_TRUE(runMessageLoopUntil([&] { return button->isEnabled() && button->isShowing(); }, 10.0));
        click(*button);
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return !session().isCreativeRandomBusy() && *session().effect() != before; }, 20.0))
            << session().readStatus().value_or("") << session().errorText().value_or("");
        ASSERT_TRUE(runMessageLoopUntil([&] { return view().editHistorySteps().size() == steps + 1; }, 10.0))
            << button->getButtonText() << ": " << view().editHistorySteps().size() << " steps, had " << steps;
    }
}

TEST_F(EditPageWindow, TheGoPageDrawsInTheCompactAndTheFullWindow)
{
    auto& softRow = session().softRowPresentation;
    softRow.customControlNames = std::map<uint8_t, std::string>{{0, "Sweep"}};
    softRow.presetAssignments = std::vector<std::optional<uint8_t>>{0xE0, std::nullopt, std::nullopt, std::nullopt,
                                                                    std::nullopt, std::nullopt, std::nullopt,
                                                                    std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(runMessageLoopUntil([&] { return go().controlCard(0) != nullptr; }, 5.0));
    for (const auto& [width, height, compact, name] : {std::tuple{980, 680, true, "go-page-compact.png"},
                                                        std::tuple{1440, 900, false, "go-page-full.png"}}) {
        shell->window().setSize(width, height);
        ASSERT_TRUE(runMessageLoopUntil(
            [&] { return shell->content().getWidth() == width && edit()->isCompactChromeShown() == compact; }, 5.0))
            << width;
        ASSERT_TRUE(runMessageLoopUntil([&] { return edit()->header().isShowing() == !compact; }, 5.0));
        if (compact)
            EXPECT_EQ(edit()->compactTitle(), "Hall");
        EXPECT_TRUE(go().isShowing());
        screenshot(name);
    }
}

} // namespace
} // namespace ostrel
