/*
 * Checks how an edit of the sound is validated, stored, recorded and sent live, and how answers
 * from the device are taken into the sound. Each test builds a Fixture, calls SoundEdits (or the
 * value check of LiveEdits beneath it) and then reads the outcome in several places: the sound and
 * statuses in the context, undo steps and display requests in `editor`, and messages sent live in
 * `liveEditor`. Edits by the user are expected to leave an undo step, while values reported by the
 * device change the sound without one. The clock is never advanced here, so only what happens at
 * once is seen.
 */
#include "editor/session/live/SoundEdits.h"

#include "../FakeSessionContext.h"
#include "../ParameterFixtures.h"
#include "FakeLiveHost.h"
#include "editor/session/live/LiveEdits.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

const std::string readOnlyText =
    "This parameter is read-only until the measured device map or PCM 0x16 provides its range and active flags.";

// Two hosts keep the traces apart: what LiveEdits sends lands in `liveEditor`, while the steps and
// displays SoundEdits asks for land in `editor`. The member order matters, because members are
// built in declaration order and `live` and `edits` refer to the ones above them.
struct Fixture {
    FakeSessionContext context;
    FakeLiveHost liveEditor;
    LiveEdits live{context, liveEditor, liveEditor};
    FakeLiveHost editor{context};
    SoundEdits edits{context, editor, editor, live};

    // Starts with an empty register as the sound, since edits without a sound are refused; tests
    // of that case reset it afterwards. Without metadata no parameter is writable, so a test lists
    // each parameter it means to write.
    explicit Fixture(std::vector<EditorParameterMetadata> metadata = {})
    {
        context.sound = PCMEffect::emptyRegister();
        context.metadata = std::move(metadata);
    }
};

TEST(LiveParameterValues, ValidationClampsSnapsAndRefuses)
{
    // The snapping of source codes is tied to the parameter's name, so Type 2 #5 is given a real
    // selector name below.
    const std::string selector = parameter_catalog_tables::sourceSelectorNames().front();
    // Has a range like the others but did not come from the device map, which alone must make it
    // read-only.
    EditorParameterMetadata generic = measured(1, 30, 100);
    generic.cameFromDeviceMap = false;
    EditorParameterMetadata inactive = measured(1, 31, 100, "Level", EditorParameterMetadata::inactiveFlag);
    struct Case {
        PCMParameterType type;
        int offset;
        PCMParameterValue value;
        std::optional<PCMParameterValue> expected;
        std::optional<std::string> status;
    };
    const PCMParameterValue tempo = PCMParameterValue::fromTempo(3, 4);
    // An expected value of nullopt is a refusal, and an empty status means it is refused without a
    // word, as for offset 128 and the system type. Type 2 #5 has a maximum of 255, so clamping
    // alone would let 170 through; the selector rule turns it into 254, and 171 into 162. The same
    // 170 on Type 2 #3, whose maximum is 200, stays 170.
    const Case cases[] = {
        {PCMParameterType::patchable, 12, plain(50), plain(50), {}},
        {PCMParameterType::patchable, 12, plain(900), plain(100), {}}, // clamped to the maximum
        {PCMParameterType::patchable, 13, tempo, tempo, {}},           // tempo-linkable: unclamped
        {PCMParameterType::patchable, 12, tempo, {},
         "The authoritative parameter specification does not permit tempo mode for this parameter."},
        {PCMParameterType::nonPatchable, 3, tempo, {},
         "This tempo-capable parameter cannot be written as a plain scalar value."},
        {PCMParameterType::patchable, 30, plain(5), {}, readOnlyText}, // generic metadata only
        {PCMParameterType::patchable, 31, plain(5), {}, readOnlyText}, // inactive
        {PCMParameterType::patchable, 40, plain(5), {}, readOnlyText}, // no metadata at all
        {PCMParameterType::patchable, 128, plain(5), {}, {}},
        {PCMParameterType::system, 12, plain(5), {}, {}}, // measured, but never written live
        // Source selectors keep only the device's own codes above 162.
        {PCMParameterType::nonPatchable, 5, plain(170), plain(254), {}},
        {PCMParameterType::nonPatchable, 5, plain(171), plain(162), {}},
        {PCMParameterType::nonPatchable, 5, plain(163), plain(254), {}},
        {PCMParameterType::nonPatchable, 5, plain(164), plain(255), {}},
        {PCMParameterType::nonPatchable, 5, plain(253), plain(162), {}},
        {PCMParameterType::nonPatchable, 5, plain(254), plain(254), {}},
        {PCMParameterType::nonPatchable, 5, plain(255), plain(255), {}},
        {PCMParameterType::nonPatchable, 3, plain(170), plain(170), {}}, // not a selector
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps an earlier case's status from being taken for this
        // one's. The system entry at offset 12 is there so that its refusal cannot be put down to
        // missing metadata.
        Fixture f({measured(1, 12, 100), measured(1, 13, 100, "Time", EditorParameterMetadata::tempoLinkableFlag),
                   measured(2, 3, 200), measured(2, 5, 255, selector), measured(0, 12, 100), generic, inactive});
        EXPECT_EQ(f.live.writableValue(c.type, c.offset, c.value), c.expected) << c.offset;
        EXPECT_EQ(f.context.statuses.empty() ? std::nullopt : std::optional(f.context.statuses.back()), c.status)
            << c.offset;
    }
    Fixture f({measured(1, 12, 100)});
    // The value 5 is within the range of 100, so the missing sound is the only reason left to
    // refuse it.
    f.context.sound.reset();
    EXPECT_EQ(f.live.writableValue(PCMParameterType::patchable, 12, plain(5)), std::nullopt);
}

TEST(SoundEditPatches, PivotSourcesMustRise)
{
    struct Case {
        std::vector<uint8_t> positions;
        bool connected;
        std::optional<std::string> reason;
    };
    // The rise must be strict: 10 then 10 is a problem, as is 5 after 10. A single pivot has
    // nothing to be compared with, and a disconnected patch may hold positions in any order.
    const Case cases[] = {
        {{10, 5, 20}, true, "pivot Sources must rise from Pivot 1 to Pivot 3 (would be 10 · 5 · 20)"},
        {{10, 5, 20}, false, std::nullopt},
        {{10, 10}, true, "pivot Sources must rise from Pivot 1 to Pivot 2 (would be 10 · 10)"},
        {{10, 20, 30}, true, std::nullopt},
        {{30}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        PCMPatch patch;
        patch.points.assign(PCMPatch::storedPointCount, {});
        connect(patch, c.positions);
        // Set after connect(), so that the flag of the case has the last word.
        patch.isConnected = c.connected;
        EXPECT_EQ(SoundEdits::pivotSourcesProblem(patch), c.reason);
    }
}

TEST(SoundEditPatches, TheDevicesAnswerBecomesThePatch)
{
    // The last two arguments place the parameter at index 7 of destination list 3. The device's
    // answer names only offset 12, and the patch must get back to 3 and 7 through this entry.
    Fixture f({measured(1, 12, 100, "Level", 0, 3, 7)});
    // The patch's tempo mode is taken from the parameter it drives: true for offset 12 here, false
    // once the answer names offset 40.
    f.context.sound->type1Parameters[12].tempoMode = true;
    PCMPatchAssignment answer;
    answer.patchID = 2;
    answer.sourceIndex = 157;
    answer.destinationOffset = 12;
    answer.pointCount = 2;
    answer.points.assign(8, {});
    // The stored point keeps only the first two of these four numbers, 127 and 1024.
    answer.points[1] = {127, 1024, 1, 1};
    f.edits.applyPatchAssignment(answer);
    const PCMPatch& confirmed = f.context.sound->patches[2];
    EXPECT_TRUE(confirmed.isConnected);
    EXPECT_TRUE(confirmed.tempoMode);
    EXPECT_EQ(confirmed.destinationListID, 3);
    EXPECT_EQ(confirmed.destinationListIndex, 7);
    EXPECT_EQ(confirmed.pointCount, 2);
    EXPECT_EQ(confirmed.points[1], (PCMStoredPatchPoint{127, 1024}));
    EXPECT_EQ(f.context.statuses.back(), "PCM confirmed Patch 3 destination.");

    answer.destinationOffset = 40; // a parameter the metadata does not know
    f.edits.applyPatchAssignment(answer);
    // With no list entry to point to, the patch keeps the raw offset: list 127, index 40.
    EXPECT_EQ(f.context.sound->patches[2].destinationListID, 127);
    EXPECT_EQ(f.context.sound->patches[2].destinationListIndex, 40);
    EXPECT_FALSE(f.context.sound->patches[2].tempoMode);

    // Offset 127 stands for no destination. The point count drops to 0 although the answer still
    // says 2, and the old index stays.
    answer.destinationOffset = 127;
    f.edits.applyPatchAssignment(answer);
    EXPECT_FALSE(f.context.sound->patches[2].isConnected);
    EXPECT_EQ(f.context.sound->patches[2].pointCount, 0);
    EXPECT_EQ(f.context.sound->patches[2].destinationListIndex, 40); // kept
    EXPECT_EQ(f.context.statuses.back(), "PCM confirmed Patch 3 is disconnected.");
    // None of the three answers may become an undo step, since they are the device's state and not
    // an edit by the user.
    EXPECT_TRUE(f.editor.steps.empty());

    answer.patchID = 12;
    // The whole sound is copied, so a stray write to any other patch would show as well.
    const PCMEffect before = *f.context.sound;
    f.edits.applyPatchAssignment(answer);
    EXPECT_EQ(f.context.sound, before);
}

// Every edit of the sound is one undo step under its own label and merge key, and only while the
// editor takes edits; an edit that changes nothing records nothing.
TEST(SoundEditSteps, EachEditIsRecordedUnderItsLabelAndKey)
{
    Fixture f({measured(1, 12, 100), measured(2, 3, 200)});
    f.edits.setParameter(PCMParameterType::patchable, 12, plain(7));
    f.edits.setParameter(PCMParameterType::patchable, 12, plain(7)); // no change
    f.edits.setParameter(PCMParameterType::nonPatchable, 3, plain(150));
    f.edits.setControlValue(PCMCustomControl::adjustID, 9);
    f.edits.setControlText(1, &PCMCustomControl::name, "Swell");
    f.edits.editPatch(4, std::nullopt, [](PCMPatch& p) { p.sourceIndex = 160; });
    // From here on the editor refuses edits; the 8 and the 3 below must reach neither the sound
    // nor the steps.
    f.context.editable = false;
    f.edits.setParameter(PCMParameterType::patchable, 12, plain(8));
    f.edits.setControlValue(0, 3);

    std::vector<std::pair<std::string, std::string>> steps;
    for (const auto& step : f.editor.steps)
        steps.emplace_back(step.label, step.mergeKey);
    // Eight calls leave five steps: the repeated 7 and the two refused edits are absent. Labels
    // count from one and merge keys from zero, so patch index 4 is "Patch 5" under "patch:4".
    const std::vector<std::pair<std::string, std::string>> expected{{"Parameter", "type1:12"},
                                                                    {"Parameter", "type2:3"},
                                                                    {"ADJUST", "control:4"},
                                                                    {"Custom Control 2", "control:1"},
                                                                    {"Patch 5", "patch:4"}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(f.context.sound->type1Parameters[12], plain(7));
    EXPECT_EQ(f.context.sound->type2Parameters[3], 150);
    EXPECT_EQ(f.context.sound->customControls[1].name, "Swell");
    // Live, each value went out once and its card asks again for its text.
    EXPECT_EQ(f.liveEditor.labels(), (std::vector<std::string>{"Live patchable #12", "Live nonPatchable #3"}));
    // Only the two parameter changes ask for a display; the repeated 7 does not.
    EXPECT_EQ(f.editor.displays.size(), 2u);
}

// Only a sound confirmed in its register takes a name here, cut to the device's twelve characters.
TEST(SoundEditSteps, APresetNameIsTakenOnlyForASoundConfirmedInItsRegister)
{
    struct Case {
        const char* name;
        bool editable, inItsRegister;
        std::string text, expected;
    };
    const Case cases[] = {
        {"renamed", true, true, "A name of twenty ch", "A name of tw"},
        {"the same name", true, true, "Live", "Live"},
        {"the editor is busy", false, true, "Other", "Live"},
        {"not confirmed in its register", true, false, "Other", "Live"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.context.sound->name = "Live";
        f.context.editable = c.editable;
        f.editor.inItsRegister = c.inItsRegister;
        f.edits.setPresetName(c.text);
        EXPECT_EQ(f.context.sound->name, c.expected);
        // An unchanged name covers both the refusals and the case where the same name is typed
        // again, and each of them must leave no step.
        const bool changed = c.expected != "Live";
        ASSERT_EQ(f.editor.steps.size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_EQ(f.editor.steps[0].label + "/" + f.editor.steps[0].mergeKey, "Preset Name/name");
        }
        EXPECT_TRUE(f.liveEditor.labels().empty()); // the device gets the name with the sound
    }
    Fixture none;
    // Without a sound the call must return before it touches the name.
    none.context.sound = std::nullopt;
    none.edits.setPresetName("Other");
    EXPECT_TRUE(none.editor.steps.empty());
}

// A sound may hold fewer Custom Controls than the device has: the missing ones and numbers past
// ADJUST take no edit, no text and no value, and differ from nothing.
TEST(SoundEditControls, ControlsTheSoundLacksChangeNothing)
{
    Fixture f;
    // Leaves controls 0 to 2. Number 3 is then missing, 4 is still ADJUST, which is held apart
    // from the list, and 5 and 7 lie past it.
    f.context.sound->customControls.resize(3);
    // Taken after the resize, so the baseline lacks the same control and ADJUST starts out equal
    // to it.
    f.context.record.baseline = f.context.sound;
    const PCMEffect before = *f.context.sound;
    f.edits.setControlValue(3, 9);
    f.edits.setControlValue(5, 9);
    f.edits.setControlText(3, &PCMCustomControl::name, "Gone");
    f.edits.applyControlValue(3, 1);
    f.edits.applyControlValue(7, 1);
    EXPECT_EQ(f.context.sound, before);
    EXPECT_TRUE(f.editor.steps.empty());
    EXPECT_FALSE(f.edits.controlDiffersFromBaseline(3));

    f.edits.applyControlValue(PCMCustomControl::adjustID, 77); // the device's own value: no step
    EXPECT_EQ(f.context.sound->adjust.lastValue, 77);
    EXPECT_TRUE(f.edits.controlDiffersFromBaseline(PCMCustomControl::adjustID));
    EXPECT_FALSE(f.edits.controlDiffersFromBaseline(0));
    EXPECT_TRUE(f.editor.steps.empty());
    // A value that came from the device must not be sent back to it.
    EXPECT_TRUE(f.liveEditor.sends.empty());
}

// A drag begins only on a writable parameter while no other sound is coming in; its commit is one
// undo step of its own, goes live once and holds the device's echo off for a while.
TEST(SoundEditDrags, ACommitIsAnUndoStepOfItsOwn)
{
    Fixture f({measured(1, 12, 100)});
    EXPECT_FALSE(f.edits.beginDrag(PCMParameterType::patchable, 40));
    EXPECT_EQ(f.context.statuses.back(), readOnlyText);
    // Offset 12 is writable, so this refusal can only come from the sound being replaced.
    f.editor.replacing = true;
    EXPECT_FALSE(f.edits.beginDrag(PCMParameterType::patchable, 12));
    f.editor.replacing = false;

    const auto gesture = f.edits.beginDrag(PCMParameterType::patchable, 12);
    ASSERT_TRUE(gesture);
    f.edits.commitDrag(PCMParameterType::patchable, 12, plain(300), *gesture);
    ASSERT_EQ(f.editor.steps.size(), 1u);
    // The gesture's own ID ends the key, so two drags of the same parameter get different keys and
    // stay separate steps.
    EXPECT_EQ(f.editor.steps[0].mergeKey, "expert-drag:1:12:" + gesture->uuidString());
    // The 300 is cut to the maximum of 100 before it is stored.
    EXPECT_EQ(f.context.sound->type1Parameters[12], plain(100)); // clamped
    EXPECT_EQ(f.liveEditor.labels(), std::vector<std::string>{"Live patchable #12"});
    EXPECT_DOUBLE_EQ(f.editor.feedbackHeldOffUntil, f.context.clock + 0.35);

    // The drag is over: a late commit of it changes nothing.
    f.edits.commitDrag(PCMParameterType::patchable, 12, plain(5), *gesture);
    // Going from 100 to 5 would be a real change, so the step count staying at one shows that the
    // ended gesture was turned away.
    EXPECT_EQ(f.editor.steps.size(), 1u);
}

} // namespace
} // namespace ostrel
