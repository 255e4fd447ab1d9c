/*
 * Drives the model behind the preview controls as the interface would, over a player built by the
 * fixture. A test reads back what the model shows, then checks what reached the player. The model
 * reports uses through a callback that raises a counter, so the tests can tell which actions count
 * as a use and at what moment. Menu choices, the file panel and the wet mix slider each have their
 * own moment for that.
 */
#include "PreviewPlayerFixture.h"

#include "editor/preview/IRPreviewControlsModel.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Item = IRPreviewControlsModel::MenuItem;
using Kind = Item::Kind;

class IRPreviewControlsModelTest : public previewtest::PreviewPlayerFixture {
protected:
    // The callback captures the fixture itself, so a model must not outlive the test that made it.
    // Models made in one test share the player and the counter.
    IRPreviewControlsModel model(bool compact = false)
    {
        return IRPreviewControlsModel(player, compact, [this] { ++uses; });
    }

    std::shared_ptr<IRPreviewPlayer> player = makePlayer();
    int uses = 0;
};

TEST_F(IRPreviewControlsModelTest, ThePercentageRoundsHalvesAwayFromZero)
{
    struct Case {
        double wetMix;
        const char* text;
    };
    // 0.345 is 34.5 percent and 0.005 is 0.5, which must go up to 35 and 1; rounding halves to
    // even would give 34 and 0. At 0.4 percent the value falls to 0.
    const Case cases[] = {{0.345, "35 %"}, {0.0, "0 %"}, {1.0, "100 %"}, {0.6, "60 %"}, {0.005, "1 %"}, {0.004, "0 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(IRPreviewControlsModel::percentText(c.wetMix), c.text) << c.wetMix;
    player->setWetMix(0.345);
    EXPECT_EQ(model().percentText(), "35 %");
}

TEST_F(IRPreviewControlsModelTest, WithThePreviewOffOnlyTheSwitchWorksAndNoProblemShows)
{
    auto controls = model();
    player->setEnabled(true);
    // This preset has no impulse response, so the request leaves a problem for the model first to
    // show and then to hide.
    player->preview(9, 0);
    ASSERT_TRUE(player->lastProblem());
    EXPECT_EQ(controls.shownProblem(), "No impulse response: only factory presets have one.");
    EXPECT_TRUE(controls.controlsEnabled());

    controls.setEnabled(false);
    EXPECT_EQ(uses, 1);
    EXPECT_FALSE(player->isEnabled());
    EXPECT_FALSE(controls.controlsEnabled());
    EXPECT_FALSE(controls.shownProblem());
    EXPECT_TRUE(player->lastProblem()); // hidden, not cleared
}

TEST_F(IRPreviewControlsModelTest, TheSampleMenuFollowsThePlayersChoice)
{
    auto controls = model();
    const std::vector<Item> builtIn = {
        {Kind::builtInSample, "Snare", true, IRPreviewSample::snare},
        {Kind::builtInSample, "Female vox", false, IRPreviewSample::femaleVox},
        {Kind::builtInSample, "Male vox", false, IRPreviewSample::maleVox},
        {Kind::separator, "", false, std::nullopt},
        {Kind::chooseFile, "Choose Preview Sample…", false, std::nullopt},
    };
    EXPECT_EQ(controls.menuItems(), builtIn);
    EXPECT_EQ(controls.sampleMenuHelp(), "Preview sample: Snare");

    controls.choose(controls.menuItems()[1], {});
    EXPECT_EQ(player->builtInSample(), IRPreviewSample::femaleVox);
    EXPECT_EQ(controls.sampleMenuHelp(), "Preview sample: Female vox");
    EXPECT_EQ(uses, 1);

    // The checked item changes nothing, but it was still a use.
    player->setEnabled(true);
    player->preview(9, 0);
    // A real change of sample clears the player's last problem, so the problem surviving this
    // choice shows that the player was left alone.
    controls.choose(controls.menuItems()[1], {});
    EXPECT_TRUE(player->lastProblem());
    EXPECT_EQ(uses, 2);

    previewtest::writeWav(folder / "Loop 4.wav", {{0.1f, 0.2f}}, 48000);
    player->useCustomSample(folder / "Loop 4.wav");
    // The custom sample takes the fourth place, ahead of the separator, and turns the five items
    // into six.
    auto items = controls.menuItems();
    ASSERT_EQ(items.size(), 6u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(items[i].checked) << items[i].title;
    EXPECT_EQ(items[3], (Item{Kind::customSample, "Loop 4", true, std::nullopt}));
    // Unlike the checked built-in item, the checked custom item does not count as a use: the
    // counter stays at 2.
    controls.choose(items[3], {});
    EXPECT_EQ(uses, 2);
    EXPECT_EQ(controls.panelFolder(), folder.path());

    // Picking a built-in sample drops the custom one, and with it the folder the file panel would
    // start in.
    controls.choose(items[0], {});
    EXPECT_FALSE(player->customSampleURL());
    EXPECT_EQ(player->builtInSample(), IRPreviewSample::snare);
    EXPECT_FALSE(controls.panelFolder());
}

TEST_F(IRPreviewControlsModelTest, TheFilePanelTakesOnlyAReadableFileAndCountsAsAUseEitherWay)
{
    auto controls = model();
    bool opened = false;
    // The last item only asks for the panel to be opened. The use is counted when the panel's
    // outcome reaches finishChoosingFile.
    controls.choose(controls.menuItems().back(), [&] { opened = true; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(uses, 0);

    std::vector<std::string> alerts;
    std::function<void()> dismiss;
    // Keeps the completion instead of calling it, so the test decides when the alert goes away and
    // can look at the counter before and after.
    const auto alert = [&](const std::string& reason, std::function<void()> done) {
        alerts.push_back(reason);
        dismiss = std::move(done);
    };
    controls.finishChoosingFile(std::nullopt, alert); // cancelled
    EXPECT_EQ(uses, 1);
    EXPECT_FALSE(player->customSampleURL());

    // The extension is an accepted one but the content is plain text, so the refusal has to come
    // from trying to read the file.
    previewtest::writeText(folder / "Readme.wav", "text");
    controls.finishChoosingFile(folder / "Readme.wav", alert);
    EXPECT_EQ(alerts, (std::vector<std::string>{
                          "“Readme.wav” could not be read as audio. Choose a WAV, AIFF, MP3 or CAF file."}));
    EXPECT_EQ(uses, 1); // counted once the alert is gone
    dismiss();
    EXPECT_EQ(uses, 2);
    EXPECT_FALSE(player->customSampleURL());

    previewtest::writeWav(folder / "Voice.wav", {{0.1f, 0.2f}}, 48000);
    controls.finishChoosingFile(folder / "Voice.wav", alert);
    // Still the one alert from before: a readable file is taken without an alert, and its use is
    // counted at once.
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(uses, 3);
    EXPECT_EQ(player->customSampleURL(), folder / "Voice.wav");
}

TEST_F(IRPreviewControlsModelTest, TheCompactFormIsNarrower)
{
    EXPECT_EQ(model(true).itemSpacing(), 6);
    EXPECT_EQ(model(true).sliderWidth(), 90);
    EXPECT_EQ(model(false).itemSpacing(), 8);
    EXPECT_EQ(model(false).sliderWidth(), 130);

    auto controls = model();
    // Each step of a drag reaches the player straight away, while the end of the drag counts as
    // one use however many steps it had.
    controls.setWetMix(0.5);
    EXPECT_EQ(player->wetMix(), 0.5);
    EXPECT_EQ(uses, 0); // dragging is not yet a use
    controls.endWetMixDrag();
    EXPECT_EQ(uses, 1);
}

} // namespace
} // namespace ostrel
