#include "editor/session/live/LiveEdits.h"

#include "../FakeSessionContext.h"
#include "FakeLiveHost.h"

#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

struct Fixture {
    FakeSessionContext context;
    FakeLiveHost editor;
    LiveEdits live{context, editor, editor};

    Fixture() { context.sound = PCMEffect::emptyRegister(); }
};

// Writes go at once, a repeat of the value just written is dropped; after a Program Change they
// wait for the device to settle and then go one by one, the newest value of each; the next
// Program Change drops what still waits.
TEST(LiveParameterValues, WritesWaitAfterAProgramChangeAndRepeatsAreDropped)
{
    Fixture f;
    const auto value = [](uint16_t v) { return PCMParameterValue::fromAbsoluteValue(v); };
    const auto patchable = PCMParameterType::patchable;
    // The device map measured these two; Type 1 #30 it does not know, so it stays read-only.
    for (const PCMParameterKey key : {PCMParameterKey{1, 12}, PCMParameterKey{2, 20}}) {
        EditorParameterMetadata measured;
        measured.key = key;
        measured.maximumValue = 100;
        measured.cameFromDeviceMap = true;
        f.context.metadata.push_back(measured);
    }
    f.live.writeParameter(patchable, 12, value(40));
    f.context.advance(0.1);
    f.live.writeParameter(patchable, 12, value(40)); // a repeat
    f.live.writeParameter(patchable, 12, value(41));
    f.live.writeParameter(patchable, 30, value(1)); // refused
    f.live.forgetLastWrites();                      // the device reported a value of its own
    f.live.writeParameter(patchable, 12, value(41));
    EXPECT_EQ(f.editor.labels(), std::vector<std::string>(3, "Live patchable #12"));

    f.live.programSelected();
    EXPECT_DOUBLE_EQ(f.live.writesWaitFor(), 2.5);
    f.live.writeParameter(patchable, 12, value(10));
    f.live.writeParameter(PCMParameterType::nonPatchable, 20, value(21));
    f.live.writeParameter(patchable, 12, value(11));
    f.context.advance(2.499);
    EXPECT_EQ(f.editor.sends.size(), 3u);
    EXPECT_EQ(f.context.logLines,
              std::vector<std::string>{"Deferred live edits for 2.50 s until the PCM accepts writes after the Program Change"});
    f.context.advance(0.0015);
    EXPECT_EQ(f.editor.sends.back().label, "Live nonPatchable #20");
    f.context.advance(0.002);
    EXPECT_EQ(f.editor.sends.size(), 4u);
    f.context.advance(0.002); // the wired link's spacing is 4 ms
    ASSERT_EQ(f.editor.sends.size(), 5u);
    const auto last = std::get<PCMParameterValueMessage>(PCM91SysEx::decode(f.editor.sends.back().message));
    EXPECT_EQ(last.offset, 12);
    EXPECT_EQ(last.value, value(11));

    f.live.programSelected();
    f.live.writeParameter(patchable, 12, value(12));
    f.live.programSelected();
    EXPECT_EQ(f.context.logLines.back(), "Dropped 1 deferred live edit(s): another program was selected");
    f.context.advance(5.0);
    EXPECT_EQ(f.editor.sends.size(), 5u);
}

// A drag's previews go at most once per interval, the newest value of those that came meanwhile;
// a value the editor does not take leaves the next one free to go at once.
TEST(LiveExpertDrags, PreviewsArePacedAndTheNewestValueWins)
{
    Fixture f;
    const PCMParameterKey level{1, 12};
    const auto value = [](uint16_t v) { return PCMParameterValue::fromAbsoluteValue(v); };
    using Previews = std::vector<std::pair<PCMParameterKey, PCMParameterValue>>;
    f.live.previewValue(level, value(1));
    f.live.previewValue(level, value(2));
    f.live.previewValue(level, value(3));
    f.live.previewValue({1, 20}, value(9)); // another parameter does not wait
    EXPECT_EQ(f.editor.previews, (Previews{{level, value(1)}, {{1, 20}, value(9)}}));
    f.context.advance(0.039);
    EXPECT_EQ(f.editor.previews.size(), 2u);
    f.context.advance(0.002);
    EXPECT_EQ(f.editor.previews.back(), (std::pair{level, value(3)}));

    f.editor.previewsGo = false;
    f.context.advance(0.05);
    f.live.previewValue(level, value(4)); // refused
    f.editor.previewsGo = true;
    f.live.previewValue(level, value(5));
    EXPECT_EQ(f.editor.previews.size(), 5u);
    f.live.previewValue(level, value(6)); // waits for the interval
    f.live.endGesture(f.live.beginGesture(level)); // a new drag of it drops the waiting value
    f.context.advance(1.0);
    EXPECT_EQ(f.editor.previews.back(), (std::pair{level, value(5)}));
}

TEST(LiveExpertDrags, ADragIsCurrentForItsParameterAndSoundOnly)
{
    Fixture f;
    const PCMParameterKey level{1, 12};
    const UUID first = f.live.beginGesture(level);
    EXPECT_TRUE(f.live.isCurrentGesture(first, level));
    EXPECT_FALSE(f.live.isCurrentGesture(first, {1, 20}));
    const UUID second = f.live.beginGesture(level); // replaces the first
    EXPECT_FALSE(f.live.isCurrentGesture(first, level));
    EXPECT_FALSE(f.live.endGesture(first));
    const UUID other = f.live.beginGesture({2, 3});
    EXPECT_TRUE(f.live.hasCurrentGesture(level));

    const auto ended = f.live.endGesture(second);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->key, level);
    EXPECT_TRUE(f.live.isOfCurrentSound(*ended));
    EXPECT_FALSE(f.live.hasCurrentGesture(level));

    f.live.soundChanged();
    EXPECT_FALSE(f.live.hasCurrentGesture({2, 3}));
    EXPECT_FALSE(f.live.endGesture(other));
    EXPECT_FALSE(f.live.isOfCurrentSound(*ended));
}

// Sent or failed, the control's lane moves on to its newest waiting value once the message has
// left, no sooner than the send interval; other controls never wait for it.
TEST(LiveControlValues, EachLaneSendsOneValueAtATimeAndThenTheNewestWaiting)
{
    struct Case {
        const char* name;
        std::function<void(FakeLiveHost::Send&)> end; // what happens to the first message
    };
    const Case cases[] = {
        {"sent", [](FakeLiveHost::Send& s) { s.sent(); }},
        {"failed", [](FakeLiveHost::Send& s) { s.failed(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.confirms = false;
        f.live.sendControlValue(0, 10);
        f.live.sendControlValue(0, 11);
        f.live.sendControlValue(0, 12);
        f.live.sendControlValue(4, 64); // ADJUST is a lane of its own
        EXPECT_EQ(f.editor.labels(), (std::vector<std::string>{"Custom 1 10", "ADJUST 64"}));
        f.context.advance(0.02);
        EXPECT_EQ(f.editor.sends.size(), 2u); // still on its way
        c.end(f.editor.sends[0]);
        f.context.advance(0.019); // 0.04 s after the first value went

        EXPECT_EQ(f.editor.sends.size(), 2u);
        f.context.advance(0.002);
        EXPECT_EQ(f.editor.labels(), (std::vector<std::string>{"Custom 1 10", "ADJUST 64", "Custom 1 12"}));
    }
}

// However late the clock, the lane's next value goes once the interval has passed: at some hours
// the interval less the time gone by rounds to a wait the clock cannot reach.
TEST(LiveControlValues, TheNextValueGoesAtAnyHourOfTheClock)
{
    for (const Seconds start : {0.0, 250.7, 86'400.1}) {
        SCOPED_TRACE(start);
        Fixture f;
        f.context.clock = start;
        f.live.sendControlValue(1, 10);
        f.context.advance(0.013);
        f.live.sendControlValue(1, 11);
        EXPECT_EQ(f.editor.labels(), std::vector<std::string>{"Custom 2 10"});
        f.context.advance(0.1);
        EXPECT_EQ(f.editor.labels(), (std::vector<std::string>{"Custom 2 10", "Custom 2 11"}));
    }
}

// The device echoes every ADJUST value sent; the echoes are taken in the order sent, one each, and
// an echo that overtakes an older value makes that one a front-panel move. Echoes not heard within
// their window are forgotten.
TEST(LiveControlValues, AdjustEchoesAreConsumedInOrderWithinTheirWindow)
{
    Fixture f;
    f.live.sendControlValue(4, 64);
    f.context.advance(0.05);
    f.live.sendControlValue(4, 70);
    EXPECT_TRUE(f.live.consumeAdjustEcho(64));
    EXPECT_TRUE(f.live.consumeAdjustEcho(70));
    EXPECT_FALSE(f.live.consumeAdjustEcho(70));

    // 70 first overtakes 64, which is then a front-panel move.
    f.context.advance(0.05);
    f.live.sendControlValue(4, 64);
    f.context.advance(0.05);
    f.live.sendControlValue(4, 70);
    EXPECT_TRUE(f.live.consumeAdjustEcho(70));
    EXPECT_FALSE(f.live.consumeAdjustEcho(64));

    f.context.advance(0.05);
    f.live.sendControlValue(4, 90);
    f.context.advance(4.5);
    EXPECT_FALSE(f.live.consumeAdjustEcho(90));
    EXPECT_TRUE(f.live.state().expectedAdjustEchoes.empty());
}

// A message whose end never comes holds its control's lane for a second at most.
TEST(LiveControlValues, AValueTheMessageCannotCarryIsShownAndHoldsItsLane)
{
    Fixture f;
    f.live.sendControlValue(2, 200);
    EXPECT_TRUE(f.editor.sends.empty());
    ASSERT_EQ(f.context.errors.size(), 1u);
    EXPECT_EQ(f.context.errors[0].rfind("Control: ", 0), 0u);
    f.live.sendControlValue(2, 30);
    EXPECT_TRUE(f.editor.sends.empty());
    f.context.advance(1.0);
    f.live.sendControlValue(2, 31);
    EXPECT_EQ(f.editor.labels(), std::vector<std::string>{"Custom 3 31"});
}

TEST(LiveControlNames, ALaterEditReArmsTheUploadAndAnUploadNowDropsIt)
{
    Fixture f;
    f.context.sound->customControls[0].name = "Wash";
    f.live.scheduleControlNameUpload(0);
    f.context.advance(0.3);
    f.live.scheduleControlNameUpload(0);
    f.context.advance(0.49);
    EXPECT_TRUE(f.editor.sends.empty());
    f.context.advance(0.02);
    ASSERT_EQ(f.editor.labels(), std::vector<std::string>{"Custom 1 name"});
    const auto sent = std::get<PCMCustomControlName>(PCM91SysEx::decode(f.editor.sends[0].message));
    EXPECT_EQ(sent.name, "Wash");

    f.live.scheduleControlNameUpload(4);
    f.live.uploadControlName(4); // Undo and Redo send at once
    f.context.advance(1.0);
    EXPECT_EQ(f.editor.labels(), (std::vector<std::string>{"Custom 1 name", "ADJUST name"}));

    f.editor.live = false;
    f.live.scheduleControlNameUpload(1);
    EXPECT_TRUE(f.live.state().customControlNameUploads.empty());
    f.context.advance(1.0);
    EXPECT_EQ(f.editor.sends.size(), 2u);
}

// Undo and Redo send the texts they put back at once; the upload armed for the edit they undo is
// dropped, so the device hears the texts once.
TEST(LiveControlNames, ARestoresSendDropsTheArmedUpload)
{
    Fixture f;
    f.context.sound->customControls[2].lowLabel = "Dry";
    f.live.scheduleControlNameUpload(2);
    f.context.sound->customControls[2].lowLabel = "";
    f.live.sendControlName(2, f.context.sound->customControls[2], "Undo");
    f.context.advance(1.0);
    ASSERT_EQ(f.editor.labels(), std::vector<std::string>{"Custom 3 name"});
    EXPECT_EQ(std::get<PCMCustomControlName>(PCM91SysEx::decode(f.editor.sends[0].message)).lowLabel, "");
}

TEST(LiveControlNames, DifferencesOfTheTextsOnly)
{
    const PCMEffect a = PCMEffect::emptyRegister();
    PCMEffect b = a;
    b.customControls[1].lastValue = 9;
    EXPECT_FALSE(LiveEdits::customControlTextsDiffer(a, b, 1));
    b.customControls[1].midLabel = "Mid";
    EXPECT_TRUE(LiveEdits::customControlTextsDiffer(a, b, 1));
    b.adjust.name = "Depth";
    EXPECT_TRUE(LiveEdits::customControlTextsDiffer(a, b, 4));
    EXPECT_FALSE(LiveEdits::customControlTextsDiffer(a, b, 5));
    EXPECT_FALSE(LiveEdits::customControlTextsDiffer(a, b, -1));
}

struct PatchFixture : Fixture {
    PatchFixture()
    {
        EditorParameterMetadata level;
        level.key = {1, 12};
        level.destinationListID = 3;
        level.destinationListIndex = 7;
        context.metadata = {level};
        for (int index : {2, 3}) {
            auto& patch = context.sound->patches[size_t(index)];
            patch.isConnected = true;
            patch.pointCount = 2;
            patch.points[1].position = 100;
            patch.destinationListID = 3;
            patch.destinationListIndex = index == 2 ? 7 : 9; // patch 4's destination is unknown
        }
    }
};

TEST(LivePatchUploads, ABurstOfEditsGoesOnceNoLaterThanTheMaximumWaitAndIsReadBack)
{
    PatchFixture f;
    for (int i = 0; i < 3; ++i) {
        f.live.schedulePatchUpload(2);
        f.context.advance(0.1);
    }
    EXPECT_TRUE(f.editor.sends.empty()); // 0.3 s after the first edit, not 0.16 s after the last
    f.context.advance(0.001);
    ASSERT_EQ(f.editor.labels(), std::vector<std::string>{"Patch 3 assignment"});
    const auto sent = std::get<PCMPatchAssignment>(PCM91SysEx::decode(f.editor.sends[0].message));
    EXPECT_EQ(sent.patchID, 2);
    EXPECT_EQ(sent.destinationOffset, 12);
    EXPECT_TRUE(f.live.state().patchUploadTokens.empty());
    f.context.advance(0.21);
    EXPECT_TRUE(f.editor.requests.empty());
    f.context.advance(0.02);
    ASSERT_EQ(f.editor.requests.size(), 1u);
    EXPECT_EQ(f.editor.requests[0], PCM91SysEx::requestPatchAssignment(0, PCMProductID::pcm91, 2));
}

TEST(LivePatchUploads, AnUnknownDestinationIsShownAndAForgottenUploadNeverGoes)
{
    PatchFixture f;
    f.live.schedulePatchUpload(3);
    f.live.schedulePatchUpload(2);
    f.live.forgetPatchUpload(2);
    f.context.advance(1.0);
    EXPECT_TRUE(f.editor.sends.empty());
    EXPECT_EQ(f.context.errors, std::vector<std::string>{"Patch 4: the selected destination has no valid PCM Type-1 offset."});

    f.live.schedulePatchUpload(2);
    f.live.forgetPatchUploads(); // a Snapshot recall sends the whole sound instead
    f.editor.destination.reset();
    f.live.schedulePatchUpload(2);
    f.context.advance(1.0);
    EXPECT_TRUE(f.editor.sends.empty());
}

// The patches a transition changed go one by one to the parameters they drive (a disconnected one
// to none); a tempo patch, or one whose destination no single write reaches, sends the whole
// buffer once instead.
TEST(LivePatchUploads, ChangedPatchesGoSinglyUnlessOneNeedsTheWholeBuffer)
{
    const std::string whole = "Snapshot 1 · whole Current Edit Buffer for the Patch Matrix";
    struct Case {
        std::string what;
        std::function<void(PatchFixture&, PCMEffect&)> change;
        bool forceAll;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"a connected patch",
         [](PatchFixture&, PCMEffect& s) { s.patches[2].points[1].position = 90; },
         false,
         {"Snapshot 1 · Patch 3"}},
        {"a disconnected patch",
         [](PatchFixture&, PCMEffect& s) { s.patches[0].destinationListIndex = 4; },
         false,
         {"Snapshot 1 · Patch 1"}},
        {"an unknown destination",
         [](PatchFixture&, PCMEffect& s) { s.patches[3].points[1].position = 90; },
         false,
         {whole}},
        {"a tempo patch", [](PatchFixture&, PCMEffect& s) { s.patches[2].tempoMode = true; }, false, {whole}},
        {"nothing changed", [](PatchFixture&, PCMEffect&) {}, false, {}},
        {"every patch", [](PatchFixture&, PCMEffect&) {}, true, {whole}},
        {"no output",
         [](PatchFixture& f, PCMEffect& s) {
             f.editor.destination.reset();
             s.patches[2].points[1].position = 90;
         },
         false,
         {}},
    };
    for (const auto& c : cases) {
        PatchFixture f;
        const PCMEffect from = *f.context.sound;
        PCMEffect to = from;
        c.change(f, to);
        f.live.sendChangedPatches(from, to, "Snapshot 1", c.forceAll);
        EXPECT_EQ(f.editor.labels(), c.labels) << c.what;
    }
    PatchFixture f;
    PCMEffect to = *f.context.sound;
    to.patches[2].points[1].position = 90;
    to.patches[0].destinationListIndex = 4;
    f.live.sendChangedPatches(*f.context.sound, to, "Snapshot 1", false);
    ASSERT_EQ(f.editor.sends.size(), 2u);
    EXPECT_EQ(std::get<PCMPatchAssignment>(PCM91SysEx::decode(f.editor.sends[0].message)).destinationOffset, 127);
    EXPECT_EQ(std::get<PCMPatchAssignment>(PCM91SysEx::decode(f.editor.sends[1].message)).destinationOffset, 12);
}

TEST(LiveDisplays, DependentDisplaysWaitForTheLastSettle)
{
    Fixture f;
    f.live.settleDependentDisplays({{1, 12}});
    f.context.advance(0.3);
    f.live.settleDependentDisplays({{1, 20}});
    f.context.advance(0.3); // the first settle's time: replaced, it does nothing
    EXPECT_EQ(f.live.state().dependentParameterDisplayChangedKeys.size(), 2u);
    EXPECT_EQ(f.editor.republishes, 0);
    f.context.advance(0.25);
    EXPECT_TRUE(f.live.state().dependentParameterDisplayChangedKeys.empty());
    EXPECT_FALSE(f.live.state().dependentParameterDisplaySettleToken);
    EXPECT_EQ(f.editor.republishes, 1);
    f.live.settleDependentDisplays({});
    EXPECT_FALSE(f.live.state().dependentParameterDisplaySettleToken);

    // The written values' displays count their own settle from the last write.
    EXPECT_DOUBLE_EQ(f.live.remainingPostWriteSettle({1, 12}), 0.0);
    f.live.noteValueWritten({1, 12});
    f.context.advance(0.2);
    EXPECT_NEAR(f.live.remainingPostWriteSettle({1, 12}), 0.3, 1e-9);
    f.context.advance(0.3);
    EXPECT_DOUBLE_EQ(f.live.remainingPostWriteSettle({1, 12}), 0.0);
    EXPECT_FALSE(f.live.state().parameterValueChangedAt.count({1, 12}));
}

TEST(LiveDisplays, ABlockedRequestAsksAgainAtMostTwentyFiveTimesInARow)
{
    Fixture f;
    for (int i = 0; i < 30; ++i) {
        f.live.retryBlockedDisplay();
        f.live.retryBlockedDisplay(); // one retry at a time
        f.context.advance(0.4);
    }
    EXPECT_EQ(f.editor.republishes, 25);
    f.live.displayRequestWentOut();
    f.live.retryBlockedDisplay();
    f.context.advance(0.4);
    EXPECT_EQ(f.editor.republishes, 26);
}

TEST(LiveEdits, MessageSpacingFollowsTheLinkUnlessTheTestTimingReplacesIt)
{
    struct Case {
        bool wired;
        std::optional<double> override_;
        double spacing;
    };
    const Case cases[] = {{true, {}, 0.004}, {false, {}, 0.012}, {true, 0.02, 0.02}, {false, 0.0, 0.001}};
    for (const auto& c : cases) {
        Fixture f;
        f.editor.wired = c.wired;
        f.context.sessionTimings.comparisonSnapshotMorphMessageIntervalOverride = c.override_;
        EXPECT_DOUBLE_EQ(f.live.messageSpacing(), c.spacing);
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

// The live lanes of an editor whose sound the refusals put back.
struct RefusalFixture {
    FakeSessionContext context;
    FakeLiveHost editor{context};
    LiveEdits live{context, editor, editor};

    RefusalFixture() { context.sound = PCMEffect::emptyRegister(); }
};

// The device refuses a value written live, up to the reply lane's quiet interval after its send.
// With one value open, that one was refused: the editor takes the value before back. With several,
// the refused one cannot be told: each goes back to the device as it held it. A value sent back
// that is refused too leaves the sound waiting for Send.
TEST(LiveValueRefusals, TheEditorTakesBackWhatTheDeviceKept)
{
    const auto value = [](uint16_t v) { return PCMParameterValue::fromAbsoluteValue(v); };
    const auto patchable = PCMParameterType::patchable;
    RefusalFixture f;
    for (const auto& [offset, name] : {std::pair{12, "Level"}, std::pair{20, "Size"}}) {
        EditorParameterMetadata entry;
        entry.key = {1, offset};
        entry.rowName = " Reverb ";
        entry.parameterName = name;
        entry.maximumValue = 100;
        entry.cameFromDeviceMap = true;
        f.context.metadata.push_back(entry);
    }
    f.context.sound->type1Parameters[12] = value(30);
    f.context.sound->type1Parameters[20] = value(40);
    // The edit has put 70 in the editor; the device held 30.
    f.context.sound->type1Parameters[12] = value(70);
    f.live.writeParameter(patchable, 12, value(70), value(30));
    ASSERT_EQ(f.editor.sends.size(), 1u);
    EXPECT_TRUE(f.live.failureReplyArrived(PCMProductID::pcm90, true)) << "another product's is only ignored";
    EXPECT_TRUE(f.live.failureReplyArrived(PCMProductID::pcm91, true));
    EXPECT_EQ(f.context.sound->type1Parameters[12], value(30));
    ASSERT_EQ(f.editor.refusals.size(), 1u);
    EXPECT_EQ(f.editor.refusals[0].first.type1Parameters[12], value(70));
    EXPECT_EQ(f.context.alert, "PCM refused the new value of Level \u00B7 Reverb; the editor shows the value the PCM kept.");
    EXPECT_EQ(f.editor.sends.size(), 1u) << "the one refused value needs nothing sent back";
    EXPECT_FALSE(f.live.failureReplyArrived(PCMProductID::pcm91, true)) << "nothing is open any more";

    // Two values, one refused.
    f.context.sound->type1Parameters[12] = value(71);
    f.live.writeParameter(patchable, 12, value(71), value(30));
    f.context.sound->type1Parameters[20] = value(81);
    f.live.writeParameter(patchable, 20, value(81), value(40));
    f.context.advance(0.2);
    EXPECT_TRUE(f.live.failureReplyArrived(PCMProductID::pcm91, true));
    EXPECT_EQ(f.context.sound->type1Parameters[12], value(30));
    EXPECT_EQ(f.context.sound->type1Parameters[20], value(40));
    ASSERT_EQ(f.editor.sends.size(), 5u);
    for (const auto& [index, offset, held] : {std::tuple{3, 12, 30}, std::tuple{4, 20, 40}}) {
        const auto back = std::get<PCMParameterValueMessage>(PCM91SysEx::decode(f.editor.sends[size_t(index)].message));
        EXPECT_EQ(back.offset, offset);
        EXPECT_EQ(back.value, value(uint16_t(held)));
    }
    EXPECT_EQ(f.context.alert, "PCM refused one of the new values of Level \u00B7 Reverb, Size \u00B7 Reverb; the "
                               "editor shows the values the PCM holds.");
    EXPECT_TRUE(f.live.failureReplyArrived(PCMProductID::pcm91, true)) << "a value sent back, refused too";
    EXPECT_TRUE(f.editor.awaitsSend);
    f.context.advance(1);
    EXPECT_FALSE(f.live.valueMayBeRefused());
}

// A control's value before is the one the editor had before its edit, however many values of the
// control wait on its lane meanwhile.
TEST(LiveValueRefusals, AControlGoesBackToItsValueBeforeTheEdit)
{
    RefusalFixture f;
    f.context.sound->customControls[1].lastValue = 90; // the edit made it 90; it was 12
    f.live.noteControlEdited(1, 12);
    f.live.sendControlValue(1, 90);
    ASSERT_EQ(f.editor.sends.size(), 1u);
    EXPECT_TRUE(f.live.failureReplyArrived(PCMProductID::pcm91, true));
    EXPECT_EQ(f.context.sound->customControls[1].lastValue, 12);
    EXPECT_EQ(f.context.alert, "PCM refused the new value of Custom Control 2; the editor shows the value the PCM kept.");
}

} // namespace
} // namespace ostrel
