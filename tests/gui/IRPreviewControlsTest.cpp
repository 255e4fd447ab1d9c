/*
 * Checks the impulse response preview's row of controls and its audio output with no sound device
 * and no impulse response library. The controls write to a shared player and redraw when it
 * announces a change, so a test reads the player at once but waits on the message loop for the
 * widgets. Settings go to a scratch folder. Two tests go further: one draws both forms into an
 * image and samples a pixel, the other works the file chooser and the alert as windows found on
 * the desktop.
 */
#include "DesktopWindow.h"
#include "MessageLoop.h"

#include "devicemap/ScratchFolder.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/preview/IRPreviewPlayer.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/preview/IRPreviewControls.h"
#include "ui/preview/JuceIRPreviewAudioOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// The settings file of one test, removed after it (and after the settings are gone).
struct ScratchDefaults {
    // Must stay the first member: the settings' path is built from it, and members are destroyed
    // in reverse order, so the settings go before the folder. Tests declare this struct before the
    // player, which shares the settings, for the same reason.
    testsupport::ScratchFolder folder{"preview"};
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(folder / "defaults.json");
};

// The player's environment keeps a plain pointer to the queue, so the queue has to outlive the
// player; the tests declare it first.
std::shared_ptr<IRPreviewPlayer> playerWithoutLibrary(MainQueue& queue, std::shared_ptr<UserDefaults> defaults)
{
    IRPreviewPlayerEnvironment environment;
    environment.mainQueue = &queue;
    environment.defaults = std::move(defaults);
    // The real sound output, never started: there is no sound device here.
    environment.output = std::make_shared<JuceIRPreviewAudioOutput>();
    // No library: this is what disables the switch and makes each preview here end in the "No
    // impulse response" problem.
    environment.library = [] { return std::optional<IRPreviewLibrary>(); };
    environment.sampleResource = [](IRPreviewSample) { return std::optional<std::filesystem::path>(); };
    return IRPreviewPlayer::create(std::move(environment));
}

TEST(JuceIRPreviewAudioOutput, OpensNoDeviceUntilAPreviewPlays)
{
    JuceIRPreviewAudioOutput output;
    EXPECT_FALSE(output.isRunning());
    // A clip is refused when its channels hold no samples, or when its second value is 0 as in the
    // next case; one sample in each of two channels is enough to be accepted.
    EXPECT_FALSE(output.load(std::make_shared<const IRPreviewClip>(IRPreviewClip{{{}, {}}, 48000})));
    EXPECT_FALSE(output.load(std::make_shared<const IRPreviewClip>(IRPreviewClip{{{0.1f}}, 0})));
    EXPECT_TRUE(output.load(std::make_shared<const IRPreviewClip>(IRPreviewClip{{{0.1f}, {0.2f}}, 48000})));
    // Stopping and pausing with nothing playing must not open the device either.
    output.stopPlayback();
    output.pause();
    EXPECT_FALSE(output.isRunning());
}

TEST(IRPreviewControlsView, ShowsThePlayerAndChangesOnlyThePlayer)
{
    ManualMainQueue queue;
    ScratchDefaults scratch;
    auto player = playerWithoutLibrary(queue, scratch.defaults);
    // Counts calls of the callback given to the controls, which reports a use of them.
    int uses = 0;
    IRPreviewControls controls(player, false, [&] { ++uses; });
    controls.setSize(controls.preferredWidth(), IRPreviewControls::rowHeight);

    // Off: only the switch works, and the row is dimmed. Without impulse responses the switch
    // cannot be turned on from the window: it is disabled and says why.
    EXPECT_FALSE(controls.previewSwitch().getToggleState());
    EXPECT_FALSE(controls.previewSwitch().isEnabled());
    EXPECT_EQ(controls.previewSwitch().getTooltip(), IRPreviewControlsModel::noLibraryHelp);
    EXPECT_FALSE(controls.wetMixSlider().isEnabled());
    EXPECT_FALSE(controls.sampleMenuButton().isEnabled());
    // The settings file is new, so 35 % and Snare are the defaults.
    EXPECT_EQ(controls.percentLabel().getText(), "35 %");
    EXPECT_EQ(controls.previewSwitch().getButtonText(), "Preview");
    EXPECT_EQ(controls.sampleMenuButton().getTooltip(), "Preview sample: Snare");

    // Disabling a button stops only the user's clicks, so code can still turn it on. The
    // synchronous notification runs the handlers before the call returns, which lets the player be
    // checked on the next line.
    controls.previewSwitch().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(player->isEnabled());
    EXPECT_EQ(uses, 1);
    EXPECT_TRUE(runMessageLoopUntil([&] { return controls.wetMixSlider().isEnabled(); }));
    EXPECT_TRUE(controls.sampleMenuButton().isEnabled());

    // The slider writes the player; the percentage follows once the change is announced.
    controls.wetMixSlider().setValue(0.6, juce::sendNotificationSync);
    EXPECT_EQ(player->wetMix(), 0.6);
    EXPECT_TRUE(runMessageLoopUntil([&] { return controls.percentLabel().getText() == "60 %"; }));
    EXPECT_EQ(uses, 1); // a drag's end is the use, not each value

    // A problem shows as text in the wide form, only while the preview is on.
    player->preview(0, 0);
    // With no library any preview fails, so the bank and program given here do not matter.
    EXPECT_TRUE(runMessageLoopUntil([&] { return controls.problemIndicator().isVisible(); }));
    // In the wide form the indicator is a label. The cast to a reference throws if it is anything
    // else.
    auto& problem = dynamic_cast<juce::Label&>(controls.problemIndicator());
    EXPECT_EQ(problem.getText(), "No impulse response: only factory presets have one.");
    player->setEnabled(false);
    EXPECT_TRUE(runMessageLoopUntil([&] { return !controls.problemIndicator().isVisible(); }));

    // The sample menu: the three built-in samples with the current one ticked, then the file item.
    player->setEnabled(true);
    const auto menu = controls.sampleMenu();
    // Each entry is its text and its tick. Separators are recorded as a dash, so the comparison
    // also fixes where the line stands.
    std::vector<std::pair<std::string, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.emplace_back(it.getItem().isSeparator ? "—" : it.getItem().text.toStdString(), it.getItem().isTicked);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Snare", true}, {"Female vox", false}, {"Male vox", false}, {"—", false}, {"Choose Preview Sample…", false}};
    EXPECT_EQ(items, expected);
    // Item IDs start at 1, as JUCE keeps 0 for a menu closed without a choice; 2 is therefore the
    // second sample, Female vox.
    controls.chooseMenuItem(2);
    EXPECT_EQ(player->builtInSample(), IRPreviewSample::femaleVox);
    // The choice is stored under the sample's name, so renaming a sample would change what saved
    // settings mean.
    EXPECT_EQ(scratch.defaults->stringValue("pcm91IRPreviewBuiltInSample"), "Female vox");
    EXPECT_TRUE(
        runMessageLoopUntil([&] { return controls.sampleMenuButton().getTooltip() == "Preview sample: Female vox"; }));
}

TEST(IRPreviewControlsView, TheCompactFormShowsTheProblemAsAWarningMark)
{
    ManualMainQueue queue;
    ScratchDefaults scratch;
    auto player = playerWithoutLibrary(queue, scratch.defaults);
    // The problem exists before the controls do, and no message loop runs here, so the constructor
    // itself has to show the player's present state.
    player->setEnabled(true);
    player->preview(3, 3);
    IRPreviewControls compact(player, true, {});
    IRPreviewControls wide(player, false, {});
    EXPECT_TRUE(compact.problemIndicator().isVisible());
    // The mark has no room for the sentence, so the compact form carries it as a tooltip.
    EXPECT_EQ(dynamic_cast<juce::SettableTooltipClient&>(compact.problemIndicator()).getTooltip(),
              "No impulse response: only factory presets have one.");
    EXPECT_EQ(compact.wetMixSlider().getWidth(), 90);
    EXPECT_EQ(wide.wetMixSlider().getWidth(), 130);
    EXPECT_LT(compact.preferredWidth(), wide.preferredWidth());
}

// Both forms on the editor's dark panel, photographed for a person to look at; the warning mark is
// drawn in orange where the compact row puts it.
TEST(IRPreviewControlsView, DrawsBothFormsInTheEditorsLook)
{
    ManualMainQueue queue;
    ScratchDefaults scratch;
    auto player = playerWithoutLibrary(queue, scratch.defaults);
    player->setEnabled(true);
    player->preview(3, 3);

    PCM91Theme theme;
    struct Panel final : juce::Component {
        void paint(juce::Graphics& g) override { g.fillAll(PCM91Theme::colour(PCM91Palette::backgroundPanel)); }
    } panel;
    panel.setLookAndFeel(&theme);
    IRPreviewControls wide(player, false, {});
    IRPreviewControls compact(player, true, {});
    // Margins of 10: both sides make 20 in width; above, between and below the two rows make 30 in
    // height. The wide form sets the width, being the wider one.
    panel.setSize(wide.preferredWidth() + 20, 2 * IRPreviewControls::rowHeight + 30);
    panel.addAndMakeVisible(wide);
    panel.addAndMakeVisible(compact);
    wide.setBounds(10, 10, wide.preferredWidth(), IRPreviewControls::rowHeight);
    compact.setBounds(10, 20 + IRPreviewControls::rowHeight, compact.preferredWidth(), IRPreviewControls::rowHeight);
    // The message loop does not run in this test, so both forms are brought up to date by hand
    // before they are drawn.
    wide.refresh();
    compact.refresh();

    // Drawn at twice the size, so a point on the panel lies at double its coordinates in the
    // image.
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, 2.0f);
    const auto folder = juce::File(OSTREL_ARTEFACTS_DIR);
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("preview-controls.png");
    // JUCE's file stream writes at the end of an existing file, so an earlier picture has to go
    // first.
    file.deleteFile();
    {
        // The inner scope closes the stream, which writes out what it still buffers.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    // The mark's bounds are relative to the compact row; moving them by the row's position gives
    // panel coordinates.
    const auto mark = compact.problemIndicator().getBounds().translated(compact.getX(), compact.getY());
    // Inside the triangle near its base, left of the exclamation mark.
    const auto pixel = image.getPixelAt((mark.getX() + mark.getWidth() / 3) * 2, (mark.getBottom() - 3) * 2);
    // Orange has much red and little blue, so the two limits tell it from a grey or white pixel
    // without fixing the exact shade.
    EXPECT_GT(pixel.getRed(), 200) << pixel.toDisplayString(true);
    EXPECT_LT(pixel.getBlue(), 80) << pixel.toDisplayString(true);
    panel.setLookAndFeel(nullptr);
}

// A file that is no sound is refused in an alert, made and drawn in the look of the window the
// controls are in.
TEST(IRPreviewControlsView, ARefusedSampleIsSaidInTheLookOfTheControlsWindow)
{
    ManualMainQueue queue;
    ScratchDefaults scratch;
    auto player = playerWithoutLibrary(queue, scratch.defaults);
    player->setEnabled(true);
    const auto notSound = scratch.folder / "notes.wav";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is chosen. Only its extension suggests a sound.
    std::ofstream(notSound) << "not a sound";

    PCM91Theme theme;
    IRPreviewControls controls(player, false, {});
    controls.setLookAndFeel(&theme);
    controls.setSize(controls.preferredWidth(), IRPreviewControls::rowHeight);
    // Stays 0 if the item is missing, since a selectable item has a nonzero ID.
    int choose = 0;
    const auto menu = controls.sampleMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == juce::String::fromUTF8("Choose Preview Sample\xe2\x80\xa6"))
            choose = it.getItem().itemID;
    ASSERT_NE(choose, 0);
    controls.chooseMenuItem(choose);
    juce::FileChooserDialogBox* panel = nullptr;
    ASSERT_TRUE(runMessageLoopUntil(
        [&] { return (panel = test::desktopWindow<juce::FileChooserDialogBox>()) != nullptr; }, 5.0));
    juce::FileBrowserComponent* browser = nullptr;
    // A std::function because a lambda cannot call itself by name. It searches the whole tree,
    // since the browser may lie several levels down in the dialog.
    std::function<void(juce::Component&)> find = [&](juce::Component& c) {
        for (auto* child : c.getChildren()) {
            if (auto* b = dynamic_cast<juce::FileBrowserComponent*>(child))
                browser = b;
            find(*child);
        }
    };
    find(*panel);
    ASSERT_NE(browser, nullptr);
    // The folder and then the name together select notes.wav, as a user would by browsing.
    browser->setRoot(juce::File(scratch.folder.path().string()));
    browser->setFileName("notes.wav");
    // A nonzero result closes the dialog as accepted; 0 would count as cancelled.
    panel->exitModalState(1);

    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(
        runMessageLoopUntil([&] { return (alert = test::desktopWindow<juce::AlertWindow>()) != nullptr; }, 5.0));
    EXPECT_EQ(alert->getName(), IRPreviewControlsModel::refusedSampleMessage);
    // Compares addresses: the alert must use this very theme object, not just one of the same
    // type.
    EXPECT_EQ(&alert->getLookAndFeel(), &theme);
    alert->exitModalState(0);
    // The alert draws with the local theme, so it has to be gone before the test ends and the
    // theme with it.
    ASSERT_TRUE(runMessageLoopUntil([&] { return test::desktopWindow<juce::AlertWindow>() == nullptr; }, 5.0));
    controls.setLookAndFeel(nullptr);
}

} // namespace
} // namespace ostrel
