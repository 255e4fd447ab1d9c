/*
 * Runs the preview player against a fake audio output and queues that the test steps by hand. An
 * accepted request puts a job on the render queue, the job posts its result to the main queue, and
 * only there does the clip go to the output or a problem get recorded. A newer request or a stop
 * makes earlier work outdated wherever it stands on that path. The tests also follow the stored
 * settings, the caches of the decoded sample and the wet signals, and the route through the
 * plug-in.
 */
#include "PreviewPlayerFixture.h"

#include "editor/preview/IRPreviewRenderResult.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using previewtest::FakeAudioOutput;
using previewtest::indexPreset;
using Calls = std::vector<std::string>;

class IRPreviewPlayerTest : public previewtest::PreviewPlayerFixture {};

TEST_F(IRPreviewPlayerTest, StartsFromTheStoredSettingsAndForgetsACustomSampleThatIsGone)
{
    // The settings have to be in place before makePlayer, as the new player takes its state from
    // them.
    defaults->set("pcm91IRPreviewEnabled", true);
    defaults->set("pcm91IRPreviewWetMix", 0.6);
    defaults->set("pcm91IRPreviewBuiltInSample", "Male vox");
    defaults->set("pcm91IRPreviewSamplePath", (folder / "gone.wav").string());
    auto player = makePlayer();
    EXPECT_TRUE(player->isEnabled());
    EXPECT_EQ(player->wetMix(), 0.6);
    EXPECT_EQ(player->builtInSample(), IRPreviewSample::maleVox);
    EXPECT_FALSE(player->customSampleURL());
    // The path of the missing file is removed from the settings too, not just ignored for this
    // run.
    EXPECT_FALSE(defaults->value("pcm91IRPreviewSamplePath"));
    EXPECT_EQ(player->sampleTitle(), "Male vox");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->lastProblem());
    EXPECT_TRUE(renderQueueLabel.ends_with(".irpreview")) << renderQueueLabel;

    // Unusable values fall back one by one: the unknown name to the snare, the text in place of a
    // number to 0.35, the missing switch to off.
    defaults->set("pcm91IRPreviewBuiltInSample", "Tuba");
    defaults->set("pcm91IRPreviewWetMix", "lots");
    defaults->remove("pcm91IRPreviewEnabled");
    previewtest::writeWav(folder / "Kick.wav", {{0.5f}}, 44100);
    defaults->set("pcm91IRPreviewSamplePath", (folder / "Kick.wav").string());
    auto again = makePlayer();
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(again->wetMix(), 0.35);
    EXPECT_EQ(again->builtInSample(), IRPreviewSample::snare);
    EXPECT_EQ(again->customSampleURL(), folder / "Kick.wav");
    EXPECT_EQ(again->sampleTitle(), "Kick");
}

TEST_F(IRPreviewPlayerTest, RendersThePresetThroughItsResponseAndPlaysIt)
{
    auto player = enabledPlayer();
    // True means that the request was accepted, not that anything has been rendered or played yet.
    EXPECT_TRUE(player->preview(0, 12));
    EXPECT_TRUE(output->calls.empty()); // nothing plays before the render is back
    render();

    // Renders the same input directly, with a callback that always says the result is still
    // wanted, to get the clip the player should have produced.
    IRPreviewRenderInput input{folder / "bundle/PreviewSnare.wav", folder / "irs/hall.wav", rate, 0.35, {}, {}};
    const auto expected = renderPreview(input, [] { return true; });
    ASSERT_TRUE(expected);
    ASSERT_EQ(output->played.size(), 1u);
    EXPECT_EQ(*output->played[0], *expected->output);
    // A full convolution of 400 sample frames with 3 response frames is 400 + 3 - 1 = 402 frames
    // long, so the tail is not cut off.
    EXPECT_EQ(output->played[0]->channels[0].size(), 400u + 3 - 1);
    // The old sound is stopped only after loading and starting have succeeded, so a device that
    // fails to start is noticed before anything is cut off.
    EXPECT_EQ(output->calls, (Calls{"load", "start", "stopPlayback", "play"}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(log, (std::vector<std::string>{"Preview P0 1.2 Hall · Snare · Wet 35 % · ready in 0.00 s"}));
    // The key is bank × 50 + program, here 0 × 50 + 12.
    EXPECT_EQ(player->cachedWetKeys(), (std::vector<int64_t>{12}));
    EXPECT_EQ(player->cachedSampleSource(), folder / "bundle/PreviewSnare.wav");

    // Played back: the audio thread tells the main thread, which lets the device rest.
    output->finished();
    EXPECT_TRUE(player->isPlaying());
    queue.runUntilIdle();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(output->calls.back(), "pause");
}

TEST_F(IRPreviewPlayerTest, RefusedRequestsLeaveTheSoundingPreviewAlone)
{
    auto player = makePlayer();
    EXPECT_FALSE(player->preview(0, 12)); // switched off: ignored entirely
    EXPECT_FALSE(player->lastProblem());
    EXPECT_EQ(renderQueue->pendingCount(), 0u);

    player->setEnabled(true);
    player->preview(0, 12);
    render();
    ASSERT_TRUE(player->isPlaying());
    // Emptied so that any call made by the refused request below would stand out.
    output->calls.clear();

    EXPECT_FALSE(player->preview(9, 0)); // a register: not in the index
    EXPECT_EQ(player->lastProblem(), "No impulse response: only factory presets have one.");
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(output->calls.empty());

    player->setEnabled(false);
    // While switched off, the player returns before it touches the last problem, so the message
    // from the earlier refusal is still there.
    EXPECT_FALSE(player->preview(9, 0));
    EXPECT_EQ(player->lastProblem(), "No impulse response: only factory presets have one.");

    // The finish of the preview that was sounding still counts: nothing overtook it.
    player->setEnabled(true);
    // A missing sample is noticed when the preview is requested, so the call returns false and no
    // render job is queued.
    std::filesystem::remove(folder / "bundle/PreviewSnare.wav");
    EXPECT_FALSE(player->preview(0, 12));
    EXPECT_EQ(player->lastProblem(), "No preview sample: choose one in the Library.");
    EXPECT_EQ(renderQueue->pendingCount(), 0u);
}

TEST_F(IRPreviewPlayerTest, WithoutALibraryEveryPresetHasNoImpulseResponse)
{
    // The index goes before the player is made, so the player has no library to find presets in.
    std::filesystem::remove(folder / "irs/index.json");
    auto player = enabledPlayer();
    EXPECT_FALSE(player->library());
    EXPECT_FALSE(player->preview(0, 12));
    EXPECT_EQ(player->lastProblem(), "No impulse response: only factory presets have one.");
    // A refusal is kept as the last problem but not logged, whereas a failed render is logged as
    // well.
    EXPECT_TRUE(log.empty());
}

TEST_F(IRPreviewPlayerTest, ANewerRequestOrAStopOvertakesEverythingBefore)
{
    writeLibrary({indexPreset(0, 12, "Hall", "hall.wav"), indexPreset(2, 7, "Plate", "hall.wav")});
    auto player = enabledPlayer();
    player->preview(0, 12);
    // Both requests are queued before either job runs. Only the later one plays, and the sole
    // cached key is 2 × 50 + 7 = 107, so the overtaken job leaves no wet signal behind.
    player->preview(2, 7);
    render();
    ASSERT_EQ(output->played.size(), 1u);
    EXPECT_EQ(player->cachedWetKeys(), (std::vector<int64_t>{107}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("Preview P2 0.7 Plate")) << log[0];

    output->calls.clear();
    player->preview(0, 12);
    // The stop comes while the job is still waiting. Running the job afterwards must add no load
    // or play to the calls.
    player->stop();
    render();
    EXPECT_EQ(output->calls, (Calls{"stopPlayback", "pause"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log.size(), 1u);

    // The finish of a preview that a stop overtook changes nothing.
    player->preview(0, 12);
    render();
    // Keeps the callback that belongs to the first clip, so that it can fire late, after the
    // second preview has begun to play.
    auto finishedEarlier = output->finished;
    player->preview(2, 7);
    render();
    finishedEarlier();
    queue.runUntilIdle();
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(IRPreviewPlayerTest, ARenderOvertakenInTheQueueOrWhileRenderingPostsNothing)
{
    auto player = enabledPlayer();
    player->preview(0, 12);
    // The main queue may already hold other work, so the test compares against this count and not
    // against zero.
    const size_t before = queue.pendingCount();
    player->preview(0, 12);
    EXPECT_TRUE(renderQueue->runNext()); // the first job sees that it is outdated
    EXPECT_EQ(queue.pendingCount(), before);
    EXPECT_TRUE(renderQueue->runNext());
    EXPECT_EQ(queue.pendingCount(), before + 1);

    // The checkpoints inside a render: one that stops being wanted after the sample ends there.
    int asked = 0;
    IRPreviewRenderInput input{folder / "bundle/PreviewSnare.wav", folder / "irs/missing.wav", rate, 0.35, {}, {}};
    // The first question already gets the answer no, since asked becomes 1 and 1 < 1 is false. The
    // render must then give up without asking again.
    EXPECT_FALSE(renderPreview(input, [&] { return ++asked < 1; }));
    EXPECT_EQ(asked, 1); // the missing response was never read
}

TEST_F(IRPreviewPlayerTest, ARepeatOrANewMixReusesTheDecodedSampleAndTheWetSignal)
{
    auto player = enabledPlayer();
    player->preview(0, 12);
    render();
    // Neither file could be read again now.
    previewtest::writeText(folder / "bundle/PreviewSnare.wav", "gone");
    previewtest::writeText(folder / "irs/hall.wav", "gone");

    player->setWetMix(0.6);
    EXPECT_TRUE(player->preview(0, 12));
    render();
    // A render that had tried to read either overwritten file would have left a problem here.
    EXPECT_FALSE(player->lastProblem());
    ASSERT_EQ(output->played.size(), 2u);
    // The mix is applied after the cached stage, so the clip differs although the sample and the
    // wet signal were reused.
    EXPECT_NE(*output->played[0], *output->played[1]);
    EXPECT_EQ(log.back(), "Preview P0 1.2 Hall · Snare · Wet 60 % · ready in 0.00 s");
    EXPECT_EQ(defaults->doubleValue("pcm91IRPreviewWetMix"), 0.6);

    // A mix beyond the range is stored as it is; the mix itself clamps.
    player->setWetMix(1.7);
    player->preview(0, 12);
    render();
    EXPECT_EQ(defaults->doubleValue("pcm91IRPreviewWetMix"), 1.7);
    EXPECT_TRUE(log.back().ends_with("Wet 170 % · ready in 0.00 s")) << log.back();
}

TEST_F(IRPreviewPlayerTest, KeepsTheWetSignalsOfTheTwelveMostRecentPresets)
{
    std::vector<nlohmann::json> presets;
    // Thirteen presets are one more than the cache holds. They share a response file but are
    // cached separately, since the key comes from bank and program.
    for (int program = 0; program < 13; ++program)
        presets.push_back(indexPreset(3, program, "P" + std::to_string(program), "hall.wav"));
    writeLibrary(presets);
    auto player = enabledPlayer();
    for (uint8_t program = 0; program < 13; ++program) {
        player->preview(3, program);
        render();
    }
    // Bank 3 starts at key 150. Program 0 was used longest ago and has been dropped, leaving 151
    // to 162 with the oldest first.
    std::vector<int64_t> keys;
    for (int64_t program = 1; program < 13; ++program)
        keys.push_back(150 + program);
    EXPECT_EQ(player->cachedWetKeys(), keys);

    // Using a cached preset again moves it to the recent end, so 151 goes from first to last and
    // nothing is dropped.
    player->preview(3, 1);
    render();
    keys.erase(keys.begin());
    keys.push_back(151);
    EXPECT_EQ(player->cachedWetKeys(), keys);
}

TEST_F(IRPreviewPlayerTest, ChangingTheSampleDropsTheCachesAndPersistsTheChoice)
{
    auto player = enabledPlayer();
    player->preview(0, 12);
    render();
    player->preview(1, 0); // fails, and leaves a problem to clear
    render();
    ASSERT_TRUE(player->lastProblem());

    // The name has two extensions, and the title must lose only the last one.
    previewtest::writeWav(folder / "My Take.aiff.wav", {{0.25f, 0.5f}}, 44100);
    player->useCustomSample(folder / "My Take.aiff.wav");
    EXPECT_EQ(player->customSampleURL(), folder / "My Take.aiff.wav");
    EXPECT_EQ(player->sampleTitle(), "My Take.aiff");
    EXPECT_EQ(defaults->stringValue("pcm91IRPreviewSamplePath"), (folder / "My Take.aiff.wav").string());
    EXPECT_FALSE(player->lastProblem());
    // Wet signals are made from the sample, so those of the old sample would be wrong for the new
    // one and have to go with it.
    EXPECT_TRUE(player->cachedWetKeys().empty());
    EXPECT_FALSE(player->cachedSampleSource());
    // The built-in choice is kept underneath the custom sample, ready for when the custom one is
    // gone.
    EXPECT_EQ(player->builtInSample(), IRPreviewSample::snare);

    // Fills the caches again, so that the switch back to a built-in sample has something to drop.
    player->preview(0, 12);
    render();
    EXPECT_EQ(player->cachedSampleSource(), folder / "My Take.aiff.wav");
    player->useBuiltInSample(IRPreviewSample::maleVox);
    EXPECT_FALSE(player->customSampleURL());
    EXPECT_FALSE(defaults->value("pcm91IRPreviewSamplePath"));
    EXPECT_EQ(defaults->stringValue("pcm91IRPreviewBuiltInSample"), "Male vox");
    EXPECT_TRUE(player->cachedWetKeys().empty());
    EXPECT_EQ(player->currentSampleURL(), folder / "bundle/PreviewMaleVox.wav");
}

TEST_F(IRPreviewPlayerTest, ADeletedCustomSampleFallsBackToTheBuiltInOne)
{
    auto player = enabledPlayer();
    previewtest::writeWav(folder / "Take.wav", {{0.25f, 0.5f}}, 44100);
    player->useCustomSample(folder / "Take.wav");
    // The file disappears after it was chosen, so the player finds out only at the next request.
    // That request still succeeds, with the built-in sample, and the stored path is forgotten.
    std::filesystem::remove(folder / "Take.wav");
    EXPECT_TRUE(player->preview(0, 12));
    EXPECT_FALSE(player->customSampleURL());
    EXPECT_FALSE(defaults->value("pcm91IRPreviewSamplePath"));
    render();
    EXPECT_EQ(player->cachedSampleSource(), folder / "bundle/PreviewSnare.wav");
    EXPECT_TRUE(log.back().starts_with("Preview P0 1.2 Hall · Snare ·")) << log.back();
}

TEST_F(IRPreviewPlayerTest, AFileThatCannotBeReadIsExplainedAndNothingPlays)
{
    auto player = enabledPlayer();
    // The index lists this preset, so the request is accepted and the failure appears only in the
    // render. The user gets a general message, while the log names the file and the cause.
    player->preview(1, 0); // its response file is missing
    render();
    EXPECT_EQ(player->lastProblem(), "Preview failed: PreviewSnare.wav or the impulse response could not be read.");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("Preview P1 0.0 Missing · Snare · Wet 35 % failed: The file “missing.wav” could "
                                   "not be opened"))
        << log[0];
    EXPECT_TRUE(output->calls.empty());
    EXPECT_FALSE(player->isPlaying());

    // With a custom sample that cannot be read, the message names that file and lists the usable
    // formats instead.
    previewtest::writeText(folder / "Words.wav", "words");
    player->useCustomSample(folder / "Words.wav");
    player->preview(0, 12);
    render();
    EXPECT_EQ(player->lastProblem(), "Preview failed: “Words.wav” could not be read as audio. Choose a WAV, AIFF, MP3 or "
                                     "CAF file.");
}

TEST_F(IRPreviewPlayerTest, AnIndexRateThatNoAudioCanHaveFailsThePreviewInsteadOfRenderingIt)
{
    // Zero, a negative rate and an absurdly high one all load as numbers, so the render has to
    // refuse them before any clip reaches the output.
    for (const double rate : {0.0, -48000.0, 1.0e12}) {
        previewtest::writeText(
            folder / "irs/index.json",
            nlohmann::json{{"sampleRate", rate}, {"presets", {indexPreset(0, 12, "Hall", "hall.wav")}}}.dump());
        auto player = enabledPlayer();
        ASSERT_TRUE(player->library()) << rate; // the index itself is not checked
        EXPECT_TRUE(player->preview(0, 12));
        render();
        EXPECT_EQ(player->lastProblem(), "Preview failed: PreviewSnare.wav or the impulse response could not be read.");
        EXPECT_TRUE(output->calls.empty());
    }
}

TEST_F(IRPreviewPlayerTest, AnOutputThatDoesNotStartIsReportedAndTriedAgainNextTime)
{
    auto player = enabledPlayer();
    // The failure applies to a single start: the second request below succeeds although the test
    // does not reset it.
    output->startFailure = "no sound device";
    player->preview(0, 12);
    render();
    EXPECT_EQ(player->lastProblem(), "Audio output failed: no sound device");
    EXPECT_EQ(log.back(), "Preview audio output failed: no sound device");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(output->calls, (Calls{"load", "start"}));

    player->preview(0, 12);
    // Accepting a new request clears the old problem at once, before its render is back.
    EXPECT_FALSE(player->lastProblem());
    render();
    EXPECT_TRUE(player->isPlaying());
    // The list still begins with the failed attempt. The retry loads and starts again from the
    // beginning, then goes on to play.
    EXPECT_EQ(output->calls, (Calls{"load", "start", "load", "start", "stopPlayback", "play"}));

    // An output that cannot take the clip plays nothing and says nothing.
    output->refuseBuffers = true;
    output->calls.clear();
    player->preview(0, 12);
    render();
    // A refused load ends the attempt there: the device is not started and whatever was sounding
    // is not stopped.
    EXPECT_EQ(output->calls, (Calls{"load"}));
    EXPECT_FALSE(player->lastProblem());
}

TEST_F(IRPreviewPlayerTest, SwitchingOffPersistsAndStops)
{
    auto player = enabledPlayer();
    // Already stored by the switching on in enabledPlayer, so the check for false further down
    // sees a real change.
    EXPECT_EQ(defaults->boolValue("pcm91IRPreviewEnabled"), true);
    player->preview(0, 12);
    render();
    ASSERT_TRUE(player->isPlaying());
    player->setEnabled(false);
    EXPECT_EQ(defaults->boolValue("pcm91IRPreviewEnabled"), false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(output->calls.back(), "pause");
}

TEST_F(IRPreviewPlayerTest, InThePlugInTheControllingInstanceCanTakeThePreview)
{
    auto player = enabledPlayer();
    std::vector<size_t> offered;
    bool takes = true;
    // The returned value tells the player whether the clip was taken. If it was, the player's own
    // output is not touched at all.
    player->setRouteThroughPlugin([&](const IRPreviewClip& clip) {
        offered.push_back(clip.longestChannel());
        return takes;
    });
    player->preview(0, 12);
    render();
    EXPECT_EQ(offered, (std::vector<size_t>{402}));
    EXPECT_TRUE(output->calls.empty());
    EXPECT_TRUE(player->isPlaying());
    // No device reports the end on this route, so the player times it from the clip's length: 402
    // frames divided by the rate. One millisecond before that it still counts as playing, one
    // millisecond after it does not.
    queue.advance(402 / rate - 0.001);
    EXPECT_TRUE(player->isPlaying());
    queue.advance(0.002);
    EXPECT_FALSE(player->isPlaying());

    // When the other side declines, the clip goes to the player's own output with the usual
    // sequence of calls.
    takes = false;
    player->preview(0, 12);
    render();
    EXPECT_EQ(output->calls, (Calls{"load", "start", "stopPlayback", "play"}));
}

TEST_F(IRPreviewPlayerTest, WillChangeIsAnnouncedBeforeTheValueChanges)
{
    auto player = makePlayer();
    std::vector<bool> seen;
    // The handler reads the player during the announcement itself. The first value seen must
    // therefore be the old one, false, even though the player is being switched on.
    auto subscription = player->objectWillChange().connect([&] { seen.push_back(player->isEnabled()); });
    player->setEnabled(true);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.front());
}

} // namespace
} // namespace ostrel
