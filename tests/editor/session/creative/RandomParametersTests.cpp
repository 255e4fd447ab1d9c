/*
 * Checks Random Parameters from the single draw up to the recorded step, together with the real
 * CreativeActions and CreativeStartup over fake hosts. A request without a loaded sound is parked
 * in the actions, waits for a state read and perhaps a range read, and runs on a later turn of the
 * fake clock; with a sound and ranges, randomize works at once. The tests play the device by
 * filling the shared context and calling the stored callbacks, then look at the steps, fades,
 * applied sounds and messages.
 */
#include "editor/session/creative/RandomParameters.h"

#include "../FakeSessionContext.h"
#include "FakeCreativeHost.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace ostrel {
namespace {

using Intensity = ParameterRandomizationIntensity;

// Builds one parameter's range; offset is its index in the list for that type. The defaults
// describe a parameter that may change: no flags, a row and name that rewire nothing, and a range
// vouched for by the device map.
EditorParameterMetadata range(uint8_t type, int offset, uint16_t maximum, std::string row = "Reverb",
                              std::string name = "Size", uint8_t flags = 0)
{
    EditorParameterMetadata entry;
    entry.key = {type, offset};
    entry.rowName = std::move(row);
    entry.parameterName = std::move(name);
    entry.maximumValue = maximum;
    entry.flags = flags;
    entry.cameFromDeviceMap = true;
    return entry;
}

// Eight values of 40 in each list, so against the usual maximum of 100 a draw has room both below
// and above. Type 1 entries can also carry a tempo form, while Type 2 entries are plain numbers.
PCMEffect sound()
{
    PCMEffect effect;
    effect.type1Parameters.assign(8, PCMParameterValue::fromAbsoluteValue(40));
    effect.type2Parameters.assign(8, 40);
    return effect;
}

// The two hosts share the sound and history through context but keep separate logs: requests from
// the actions and start-up land in actionsEditor, those from random in editor. The tests therefore
// look for steps, fades and reads in editor.
struct Fixture {
    FakeSessionContext context;
    FakeCreativeHost actionsEditor{context};
    FakeCreativeHost editor{context};
    ObservableObject owner;
    // This object is handed startup and random before they are constructed, so its constructor may
    // keep references to them but must not call them. Declaration order sets construction order,
    // and context has to stay first because the others refer to it.
    CreativeActions actions{context, actionsEditor, actionsEditor, owner, startup, random};
    CreativeStartup startup{context, actionsEditor, actionsEditor, actions};
    RandomParameters random{context, editor, editor, actions};

    Fixture()
    {
        editor.unavailableReason = [](bool, bool) { return std::string("no MIDI input is selected"); };
    }
    void holdSound()
    {
        // The sound has to be in both places: context.sound is the one held for the session, while
        // editor.state is the history state from which the steps are checked.
        context.sound = sound();
        editor.state.effect = context.sound;
    }
    bool saw(const std::string& status) const
    {
        // Searches the whole list, since other statuses may follow the wanted one; tests that need
        // the final message use back() instead.
        return std::find(context.statuses.begin(), context.statuses.end(), status) != context.statuses.end();
    }
};

TEST(RandomParameters, NewValuesStayInTheirSpanAndNeverRepeatTheOldOne)
{
    Fixture f;
    struct Case {
        Intensity intensity;
        uint16_t current;
        uint16_t maximum;
        int lowest;
        int highest;
    };
    // The bounds are the current value plus and minus the span, cut to 0 and the maximum. Medium
    // from 5 of 5 has span 2, so 3 to 7 becomes 3 to 5. Subtle from 15 of 10 starts at 10 with
    // span 1, and since the old value is excluded only 9 is left.
    const Case cases[] = {
        {Intensity::subtle, 60, 127, 47, 73}, // span 13 (12.7 rounded)
        {Intensity::medium, 60, 127, 16, 104}, // span 44
        {Intensity::wild, 60, 127, 0, 127},
        {Intensity::subtle, 0, 5, 0, 1},   // span 1 (0.5 rounded away from zero)
        {Intensity::medium, 5, 5, 3, 5},   // span 2
        {Intensity::subtle, 15, 10, 9, 9}, // a value above the maximum counts as the maximum
        {Intensity::wild, 0, 1, 1, 1},
        {Intensity::wild, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.intensity) << " " << c.current << " of " << c.maximum);
        // One draw could land inside the bounds by luck; 200 draws make a wrong bound or a
        // repeated old value likely to show.
        for (int draw = 0; draw < 200; ++draw) {
            const int value = f.random.randomizedValue(c.current, c.maximum, c.intensity);
            ASSERT_GE(value, c.lowest);
            ASSERT_LE(value, c.highest);
            ASSERT_NE(value, std::min(c.current, c.maximum));
        }
    }
    // A maximum of 0 returns the value unchanged instead of cutting 7 down to 0, so here the rule
    // against repeating the old value does not apply.
    EXPECT_EQ(f.random.randomizedValue(7, 0, Intensity::wild), 7) << "no range, no change";
}

// Without the device's state the request waits for one read of its own, at once or once the
// input is quiet, or for the read or load already under way; without a route it cannot.
// The program's own session draws from the system's secure generator; a test's seeded generator
// repeats its run, and a draw through the source stays unbiased over the whole bounded range.
TEST(RandomParameters, DrawsComeFromTheSecureSourceUnlessATestSeedsThem)
{
    SessionRandomSource secure;
    SessionRandomSource otherSecure;
    EXPECT_FALSE(secure.isSeeded());
    std::vector<uint64_t> first, second;
    for (int i = 0; i < 8; ++i) {
        first.push_back(secure());
        second.push_back(otherSecure());
    }
    // Eight 64-bit draws from two independent sources agree only with negligible chance; the next
    // check also rules out a source that is stuck on one value.
    EXPECT_NE(first, second);
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), 1u);

    SessionRandomSource seeded(std::make_shared<std::mt19937_64>(91));
    SessionRandomSource sameSeed(std::make_shared<std::mt19937_64>(91));
    EXPECT_TRUE(seeded.isSeeded());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(seeded(), sameSeed());

    // With five equally likely values, 400 draws miss one of them with a chance below one in
    // 10^37, so the test does not fail by chance.
    std::set<int> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(std::uniform_int_distribution<int>(0, 4)(secure));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(RandomParameters, WithoutTheDevicesStateTheRequestWaitsForOneRead)
{
    // Each case sets one obstacle on editor. parks says whether the request is kept, readsNow
    // counts reads started in the call, and readsOnceQuiet says whether a read was put off until
    // the input is quiet.
    struct Case {
        const char* name;
        std::function<void(FakeCreativeHost&)> arrange;
        bool parks;
        int readsNow;
        bool readsOnceQuiet;
        std::string status;
    };
    const std::string reading = "No PCM state is loaded · reading the Current Edit Buffer before Random Parameters; no "
                                "Program Change will be sent.";
    const Case cases[] = {
        {"quiet input", [](FakeCreativeHost&) {}, true, 1, false, reading},
        {"bytes still arriving", [](FakeCreativeHost& e) { e.inputQuiet = false; }, true, 0, true, reading},
        {"a read already runs", [](FakeCreativeHost& e) { e.readWaiting = true; }, true, 0, false, reading},
        {"the start-up read runs", [](FakeCreativeHost& e) { e.startupRead = true; }, true, 0, false,
         "Random Parameters is waiting for startup Read PCM to receive the current state; no Program Change will be "
         "sent."},
        {"a preset is loading", [](FakeCreativeHost& e) { e.selectionUnsettled = true; }, true, 0, false,
         "Random Parameters is waiting for the selected PCM preset to finish loading; it will then send parameters "
         "without another read or Program Change."},
        {"no route", [](FakeCreativeHost& e) { e.routed = false; }, false, 0, false,
         "Random Parameters was not started because no PCM state is loaded and the MIDI route is unavailable."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f.editor);
        // The result is 0 whether the request was parked or refused, because no parameter has
        // changed yet; only the parked request and the status tell the two apart.
        EXPECT_EQ(f.random.run(Intensity::medium, 0), 0);
        EXPECT_EQ(f.context.statuses.back(), c.status);
        EXPECT_EQ(f.actions.startupRandomParameters().has_value(), c.parks);
        // Undo is held exactly as long as a request is parked, so a refused request must not leave
        // it held.
        EXPECT_EQ(f.actions.holdsUndo(), c.parks);
        EXPECT_EQ(f.editor.reads, c.readsNow);
        // The parked request remembers the token of the read it started; stateReadFailed later
        // matches a failure against it.
        if (c.readsNow) {
            EXPECT_EQ(f.actions.startupRandomParameters()->expectedReadToken, f.editor.readToken);
        }
        EXPECT_EQ(f.editor.quietReadsFor.size(), c.readsOnceQuiet ? 1u : 0u);
        if (!c.parks) {
            EXPECT_EQ(f.context.alert, "Random Parameters needs a Current Edit Buffer before it can change values, but "
                                       "no MIDI input is selected.");
            continue;
        }
        // A second request is turned away with a status while the first stays parked.
        f.random.run(Intensity::wild, 0);
        EXPECT_EQ(f.context.statuses.back(), "Random Parameters is already waiting for the current PCM state.");
        f.random.cancel("another preset superseded it", true);
        EXPECT_FALSE(f.actions.startupRandomParameters());
        // Cancelling reports the read as dropped once in each parked case, including those where
        // no read had been started and the token is empty.
        EXPECT_EQ(f.editor.droppedRandomParametersReads.size(), 1u);
        EXPECT_EQ(f.context.statuses.back(), "Random Parameters was not started because another preset superseded it.");
    }
}

TEST(RandomParameters, TheReadStateRunsOnceTheRangesAreKnown)
{
    // rangeReadSucceeds is empty when no range read is expected, and otherwise gives the answer
    // the test passes to the callback.
    struct Case {
        const char* name;
        bool rangesKnown;
        std::optional<bool> rangeReadSucceeds;
        bool runs;
    };
    const Case cases[] = {
        {"ranges known", true, std::nullopt, true},
        {"ranges read", false, true, true},
        {"ranges refused", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // No sound is held yet, so this parks the request and starts a state read; holdSound below
        // then plays the arrival of that state.
        f.random.run(Intensity::subtle, 0);
        const auto parked = *f.actions.startupRandomParameters();
        f.holdSound();
        if (c.rangesKnown)
            f.context.metadata = {range(1, 1, 100), range(1, 2, 100)};
        f.random.stateArrived(parked.id);
        if (c.rangeReadSucceeds) {
            ASSERT_TRUE(f.editor.rangeRead);
            // The ranges go into the context before the callback reports success, as a finished
            // range read would leave them.
            if (*c.rangeReadSucceeds)
                f.context.metadata = {range(1, 1, 100), range(1, 2, 100)};
            f.editor.rangeRead(*c.rangeReadSucceeds);
        }
        EXPECT_TRUE(f.editor.steps.empty()) << "nothing runs on the turn of the read";
        // Advancing by zero runs the work that was put off to the next turn. In the refused case
        // too, the request is gone afterwards, so it cannot block a later one.
        f.context.advance(0);
        EXPECT_FALSE(f.actions.startupRandomParameters());
        EXPECT_EQ(f.editor.steps.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(f.editor.steps[0].label, "Random Parameters · Subtle");
            EXPECT_TRUE(f.saw("Randomized 2 active parameters · Subtle."));
        } else {
            EXPECT_EQ(f.context.alert, "Random Parameters read the current state, but the PCM did not return the 0x16 "
                                       "ranges needed to change it safely.");
        }
        // Only a range read that succeeded is ended here; with the ranges known, or refused, the
        // count stays 0.
        EXPECT_EQ(f.editor.rangeReadsEnded, c.rangeReadSucceeds.value_or(false) ? 1 : 0);
    }
}

TEST(RandomParameters, TheResultIsOneStepFadedToOnTheDeviceOrKeptInTheEditor)
{
    // appliedAtOnce and appliedInTheEnd differ only where the fade is refused and the sound is
    // applied as a fallback; the display text change is expected in that case alone.
    struct Case {
        const char* name;
        double fade;
        bool sends;
        bool fadeStarts;
        size_t appliedAtOnce;
        size_t appliedInTheEnd;
    };
    const Case cases[] = {
        {"a fade", 2.0, true, true, 0, 0},
        {"no fade time", 0, true, true, 1, 1},
        {"offline", 2.0, false, true, 1, 1},
        {"the fade cannot start", 2.0, true, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.holdSound();
        // Four ranges but two changes: the lock keeps Type 1 offset 0, and the ADJUST row excludes
        // Type 2 offset 4, which leaves Type 1 offset 1 and Type 2 offset 3.
        f.context.metadata = {range(1, 0, 100, "Controls"), range(1, 1, 100), range(2, 3, 100),
                              range(2, 4, 100, "ADJUST")};
        f.actions.setControlsMixLocked(true);
        f.editor.sends = c.sends;
        f.editor.fadeStarts = c.fadeStarts;
        EXPECT_EQ(f.random.randomize(Intensity::wild, c.fade), 2) << "Mix is locked, ADJUST rewires";
        // The step is recorded in all four cases, so undo works the same whether the result faded,
        // was applied at once or stayed offline.
        ASSERT_EQ(f.editor.steps.size(), 1u);
        const PCMEffect& result = *f.editor.steps[0].after.effect;
        EXPECT_EQ(result.type1Parameters[0], sound().type1Parameters[0]);
        EXPECT_NE(result.type1Parameters[1], sound().type1Parameters[1]);
        EXPECT_NE(result.type2Parameters[3], sound().type2Parameters[3]);
        EXPECT_EQ(result.type2Parameters[4], sound().type2Parameters[4]);
        // A sending session goes through fade() even with a duration of 0; only an offline one
        // skips it.
        EXPECT_EQ(f.editor.fades.size(), c.sends ? 1u : 0u);
        EXPECT_EQ(f.editor.applied.size(), c.appliedInTheEnd);
        EXPECT_EQ(f.context.displayTextChanges, c.appliedInTheEnd > c.appliedAtOnce ? 1 : 0);
        for (const auto& applied : f.editor.applied)
            EXPECT_EQ(applied, result);
        EXPECT_EQ(f.context.logLines.back(), "Randomized 2 active parameters · Wild");
    }
}

// Turning Follow PCM off leaves a request that counted on Follow's read without one: it reads once
// the input is quiet. A request with a read of its own, or none parked, asks for nothing.
TEST(RandomParameters, TurningFollowOffReadsOnlyForARequestWithoutARead)
{
    struct Case {
        const char* name;
        bool parked;
        bool ownRead;
        bool readsOnceQuiet;
    };
    const Case cases[] = {
        {"waits for Follow's read", true, false, true},
        {"has a read of its own", true, true, false},
        {"nothing parked", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const UUID id = f.context.makeToken();
        if (c.parked)
            f.actions.parkRandomParameters(PendingStartupRandomParametersAction{id});
        if (c.ownRead)
            f.actions.expectRandomParametersRead(f.context.makeToken());
        f.random.followTurnedOff();
        // The fake's input is quiet by default, so an ID lands in quietReadsFor only because the
        // request asked for a read once quiet. An immediate read would have raised reads instead.
        EXPECT_EQ(f.editor.quietReadsFor, c.readsOnceQuiet ? std::vector{id} : std::vector<UUID>{});
        // A parked request stays parked: losing Follow changes which read it waits for, not
        // whether it runs.
        EXPECT_EQ(f.actions.startupRandomParameters().has_value(), c.parked);
    }
}

TEST(RandomParameters, AFailedStateReadEndsTheRequestThatWaitedForIt)
{
    Fixture f;
    const UUID read = f.context.makeToken();
    f.actions.parkRandomParameters(PendingStartupRandomParametersAction{f.context.makeToken()});
    f.actions.expectRandomParametersRead(read);

    // A failure with another token belongs to some other read, so it returns false and leaves both
    // the request and the load alone.
    EXPECT_FALSE(f.random.stateReadFailed(f.context.makeToken(), 4, "timed out"));
    EXPECT_TRUE(f.actions.startupRandomParameters());
    EXPECT_TRUE(f.editor.cancelledReads.empty());

    EXPECT_TRUE(f.random.stateReadFailed(read, 4, "timed out"));
    EXPECT_FALSE(f.actions.startupRandomParameters());
    EXPECT_FALSE(f.actions.holdsUndo());
    // The generation given with the failure, 4, is passed on so that the matching preset read is
    // ended.
    EXPECT_EQ(f.editor.cancelledReads, std::vector<std::optional<uint64_t>>{4});
    EXPECT_EQ(f.context.deviceBusyChanges, 1);
    // The status gives the plain outcome, while the error line also carries the cause, here the
    // timeout.
    EXPECT_EQ(f.context.statuses.back(),
              "Random Parameters was not started because no current PCM state could be read.");
    EXPECT_EQ(f.context.errors.back(), "Random Parameters could not capture a starting Current Edit Buffer: timed out");
}

// Only active parameters with a range the device or its map vouch for change, and of Type 2 only
// those that do not rewire the sound; a tempo value comes out plain. The result is one step, sent
// to the device as one scalar change.
TEST(RandomParameters, OnlyActiveParametersWithKnownRangesChange)
{
    constexpr uint8_t type1 = 1;
    constexpr uint8_t type2 = 2;
    Fixture f;
    PCMEffect start = sound();
    start.type1Parameters[7] = PCMParameterValue::fromTempo(3, 4);
    // Ten entries instead of eight, because the one Type 2 parameter expected to change is at
    // offset 8.
    start.type2Parameters.assign(10, 40);
    f.context.sound = start;
    f.editor.state.effect = start;
    auto unknown = range(type1, 5, 100);
    unknown.cameFromDeviceMap = false;
    // Type 1 offsets 1, 6 and 7 and Type 2 offset 8 may change, which gives the 4 below. The
    // others are ruled out by a flag, a zero maximum, an unvouched range, an index past the list,
    // or a Type 2 row or name that rewires; the spaces around T Src check that names are trimmed.
    f.context.metadata = {
        range(type1, 1, 100),
        range(type1, 2, 100, "Reverb", "Rate", EditorParameterMetadata::tempoLinkableFlag),
        range(type1, 3, 0),
        range(type1, 4, 100, "Reverb", "Size", EditorParameterMetadata::inactiveFlag),
        unknown,
        range(type1, 6, 100, "ADJUST", "Src"), // names count only for Type 2
        range(type1, 7, 100),
        range(type1, 90, 100), // beyond the effect's list
        range(type2, 1, 100, "Mod", "Src"),
        range(type2, 2, 100, "Mod", " T Src "),
        range(type2, 3, 100, "Env", "Trigger"),
        range(type2, 4, 100, "ADJUST", "Level"),
        range(type2, 5, 100, "Custom 1", "Level"),
        range(type2, 6, 100, "Tempo", "Rate"),
        range(type2, 8, 100, "Delay", "Time"),
    };

    EXPECT_EQ(f.random.randomize(Intensity::medium, 0), 4);
    ASSERT_EQ(f.editor.steps.size(), 1u);
    const PCMEffect& result = *f.editor.steps[0].after.effect;
    for (int offset : {1, 6, 7})
        EXPECT_NE(result.type1Parameters[size_t(offset)], start.type1Parameters[size_t(offset)]) << offset;
    EXPECT_FALSE(result.type1Parameters[7].tempoMode) << "a tempo value comes out plain";
    for (int offset : {2, 3, 4, 5})
        EXPECT_EQ(result.type1Parameters[size_t(offset)], start.type1Parameters[size_t(offset)]) << offset;
    for (int offset : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(result.type2Parameters[size_t(offset)], start.type2Parameters[size_t(offset)]) << offset;
    EXPECT_NE(result.type2Parameters[8], start.type2Parameters[8]);

    EXPECT_EQ(f.editor.steps[0].label, "Random Parameters · Medium");
    // The step starts from the untouched sound, tempo form included, so undo brings back the 3 and
    // 4 tempo value and not a plain number.
    EXPECT_EQ(f.editor.steps[0].before.effect, start);
    ASSERT_EQ(f.editor.fades.size(), 1u);
    EXPECT_EQ(f.editor.fades[0].label, "Random Parameters · Medium");
    EXPECT_EQ(f.editor.fades[0].changed, 4);
    EXPECT_EQ(f.editor.fades[0].start, start);
    EXPECT_EQ(f.editor.fades[0].target, result);
    EXPECT_EQ(f.editor.applied, std::vector<PCMEffect>{result}) << "without a Fade the editor holds it at once";
    EXPECT_EQ(f.context.logLines.back(), "Randomized 4 active parameters · Medium");
}

// A locked Controls Mix keeps its exact value, tempo form included, at every intensity; with
// nothing else to change there is nothing to do.
TEST(RandomParameters, TheLockedControlsMixKeepsItsExactValue)
{
    for (const auto intensity : allParameterRandomizationIntensities) {
        SCOPED_TRACE(int(intensity));
        Fixture f;
        PCMEffect start = sound();
        start.type1Parameters[0] = PCMParameterValue::fromTempo(1, 2);
        f.context.sound = start;
        f.editor.state.effect = start;
        f.context.metadata = {range(1, 0, 100, "Controls", "Mix"), range(1, 1, 100)};
        f.actions.setControlsMixLocked(true);
        // Only offset 1 counts; the locked Mix must not be included in the number reported.
        EXPECT_EQ(f.random.randomize(intensity, 0), 1);
        ASSERT_EQ(f.editor.steps.size(), 1u);
        EXPECT_EQ(f.editor.steps[0].after.effect->type1Parameters[0], start.type1Parameters[0]);

        // With the Mix as the only range, every candidate is locked, so the call returns 0 and the
        // step count stays at 1.
        f.context.metadata = {range(1, 0, 100, "Controls", "Mix")};
        EXPECT_EQ(f.random.randomize(intensity, 0), 0);
        EXPECT_EQ(f.context.statuses.back(), "No active parameters were available to randomize.");
        EXPECT_EQ(f.editor.steps.size(), 1u);
    }
    PCMEffect bare = sound();
    bare.type1Parameters.clear();
    // An effect with no Type 1 values has no slot for the Mix and must come back unchanged,
    // without an access past the empty list.
    EXPECT_EQ(CreativeActions::withControlsMix(bare, PCMParameterValue::fromAbsoluteValue(40)), bare);
}

// Without ranges the sound stays as it is; a sound the device does not hold yet changes in the
// editor only; Wild FX's local form neither sends nor records a step of its own.
TEST(RandomParameters, WithoutRangesOrWithAnUnsentSoundNothingReachesTheDevice)
{
    Fixture f;
    f.holdSound();
    // A held sound alone is not enough: without ranges there is no maximum to draw against, so the
    // call reports 0 and leaves no step behind.
    EXPECT_EQ(f.random.randomize(Intensity::wild, 0), 0);
    EXPECT_EQ(f.context.statuses.back(), "Random Parameters is waiting for authoritative device-map or live 0x16 ranges.");
    EXPECT_TRUE(f.editor.steps.empty());
    EXPECT_TRUE(f.editor.applied.empty());

    f.context.metadata = {range(1, 1, 100), range(1, 2, 100)};
    f.editor.sends = false;
    // The fade time of 2.0 has no effect offline: the result is applied in one go and fades stays
    // empty.
    EXPECT_EQ(f.random.randomize(Intensity::wild, 2.0), 2);
    ASSERT_EQ(f.editor.applied.size(), 1u) << "kept in the editor at once";
    EXPECT_NE(f.editor.applied[0], sound());
    EXPECT_TRUE(f.editor.fades.empty());

    // Sending is on again so that the missing fade below comes from the local form and not from
    // being offline. The step count is taken first because the offline run above has already
    // recorded a step.
    f.editor.sends = true;
    const size_t steps = f.editor.steps.size();
    // The local form still returns the number of changed parameters, 2, so its caller can tell
    // whether there was a change.
    EXPECT_EQ(f.random.randomize(Intensity::wild, 0, false, true), 2);
    EXPECT_EQ(f.editor.steps.size(), steps);
    EXPECT_TRUE(f.editor.fades.empty());
}

} // namespace
} // namespace ostrel
