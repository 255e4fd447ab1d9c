/*
 * Follows Random FX and Wild FX from the choice of a factory preset to the recorded undo step. A
 * start opens a transaction holding the state before the action, sends a program change, and on
 * arrival of the sound sends whatever values must differ from the plain preset, then calls the
 * loaded callback and records one step. The stages fix the pick so that results are predictable,
 * and virtual time moves only through advance. Refused values, blocked starts, the candidate list
 * and unknown parameter ranges are covered as the ways this path can end differently.
 */
#include "CreativeTestSupport.h"

#include "devicemap/SyntheticDeviceMap.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include <set>

namespace ostrel {
namespace {
using namespace sessiontest;

// Takes the effect by value, so the caller's sound stays as it was. Controls Mix is the first type
// 1 parameter.
PCMEffect withControlsMix(PCMEffect effect, uint16_t value)
{
    effect.type1Parameters[0] = PCMParameterValue::fromAbsoluteValue(value);
    return effect;
}

// Editor and device on P0 1.2; Random FX will pick P1 0.3, which the device holds as `picked`.
struct RandomFXStage {
    // Declared before the session reference because members are initialized in declaration order
    // and s is taken from h.
    CreativeHarness h;
    EditorSession& s = h.s();
    PCMLibraryPreset start = factorySlot(0, 12);
    PCMLibraryPreset pick = factorySlot(1, 3);
    PCMEffect picked = effectNamed("Picked", 2);

    // The order matters for the fixture: the editor is placed on the start slot, the device is
    // given the sound stored at the pick, and only then is the pick forced. Without a forced pick
    // the program change could not be predicted.
    explicit RandomFXStage(PCMEffect startEffect = effectNamed("Start"), std::shared_ptr<const DeviceMap> map = nullptr)
        : h(false, std::move(map))
    {
        h.hold(start, startEffect);
        h.device.programs[{pick.bank, pick.program}] = picked;
        s.parts().creativeActions.choosePreset(pick);
    }
};

TEST(CreativeRandomFX, LoadsAFactoryPresetThenRecordsOneUndoStep)
{
    RandomFXStage stage;
    auto& s = stage.s;
    // Taken before the start, since both the transaction and the undo entry must carry exactly
    // this state.
    const EditorHistoryState before = s.parts().historyRestore.currentState();
    bool loaded = false;
    Seconds loadedAt = 0;

    const auto chosen = s.parts().creativeActions.randomFX(0, [&] {
        loaded = true;
        // The time is noted inside the callback because advance(3) runs on past the moment of
        // loading.
        loadedAt = stage.h.queue.now();
    });
    ASSERT_EQ(chosen, stage.pick);
    EXPECT_EQ(stage.h.programChanges(), (std::vector<std::pair<int, int>>{{1, 3}}));
    ASSERT_TRUE(s.parts().creativeActions.transaction());
    // A copy, since the session drops its transaction once the load completes.
    const auto transaction = *s.parts().creativeActions.transaction();
    // Identifiers are bank and program, both counted from zero: P1 0.3 is "1:3", just as the start
    // slot P0 1.2 is "0:12".
    EXPECT_EQ(transaction.expectedPresetID, "1:3");
    EXPECT_EQ(transaction.selectedWireBank, 1);
    // Ties the transaction to the load now in flight, so that a result can be told from that of
    // another load.
    EXPECT_EQ(transaction.expectedLoadGeneration, s.parts().presetLoadGenerations.inFlight());
    EXPECT_EQ(transaction.before, before);
    EXPECT_TRUE(s.parts().creativeActions.isBusy());
    EXPECT_EQ(s.readStatus(), "Loading P1 0.3 " + stage.pick.name + " in the VOR 91…");
    // Editing is closed during the load; an edit made now would belong to a sound that is about to
    // be replaced.
    EXPECT_FALSE(s.canEditParameters());

    stage.h.advance(3);
    ASSERT_TRUE(loaded) << s.readStatus().value_or("") << " / " << s.errorText().value_or("");
    EXPECT_EQ(s.effect(), stage.picked);
    EXPECT_EQ(s.parts().soundIdentity.loadedLibraryPreset(), stage.pick);
    // Nothing is locked, so the device already holds the final sound after the program change and
    // no value needs sending.
    EXPECT_EQ(s.readStatus(), "Random FX loaded. Sent 0 changed values.");
    EXPECT_FALSE(s.parts().creativeActions.transaction());
    EXPECT_FALSE(s.parts().creativeActions.isBusy());
    ASSERT_EQ(s.parts().editHistory.undoEntries().size(), 1u);
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().name, "Random FX");
    EXPECT_EQ(s.parts().editHistory.undoEntries().back().before, before);
    EXPECT_TRUE(s.parts().undoRedoAvailability.offersUndo());
    EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "Random FX");

    // Late dumps of the action are kept out for the drain interval.
    EXPECT_DOUBLE_EQ(s.parts().sysExIngress.unsolicitedEffectsIgnoredUntil(), loadedAt + 4.5);
}

// Mix locked at 40 in the editor; the picked preset holds 90. The device map measures Mix's
// range: the device may take Mix singly.
struct LockedMixStage : RandomFXStage {
    LockedMixStage() : RandomFXStage(withControlsMix(effectNamed("Start"), 40), measuredMap())
    {
        picked = withControlsMix(picked, 90);
        // The base constructor has already stored the unchanged sound in the device, so the
        // version with Mix at 90 must be written again; changing picked alone would not reach it.
        h.device.programs[{1, 3}] = picked;
        s.parts().creativeActions.setControlsMixLocked(true);
    }
    // Loaded once and shared by the tests that use this stage. The folder is declared before the
    // map, so it is also destroyed after it.
    static std::shared_ptr<const DeviceMap> measuredMap()
    {
        static testsupport::ScratchFolder folder;
        static const auto map = testsupport::SyntheticDeviceMap().load(folder.path() / "bundle");
        return map;
    }
};

TEST(CreativeRandomFX, ALockedControlsMixIsCarriedIntoThePickedPreset)
{
    LockedMixStage stage;
    auto& s = stage.s;

    // Caught in the callback, because the status may change again during the rest of the four
    // seconds.
    std::string statusWhenLoaded;
    s.parts().creativeActions.randomFX(0, [&] { statusWhenLoaded = s.readStatus().value_or(""); });
    // The value is known taken once the reply lane's quiet interval has passed without a Failure.
    stage.h.advance(4);
    ASSERT_TRUE(s.effect());
    // The preset arrives with 90; the locked 40 replaces it in the editor and is sent to the
    // device as a value.
    EXPECT_EQ(s.effect()->type1Parameters[0].absoluteValue(), 40);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0].absoluteValue(), 40) << "the device keeps it too";
    // rfind with position 0 tests for a prefix, which leaves the number of values sent open.
    EXPECT_EQ(statusWhenLoaded.rfind("Random FX loaded with locked Controls Mix preserved. Sent ", 0), 0u)
        << statusWhenLoaded;
    EXPECT_TRUE(logContains(s, "Creative Random preserved locked Controls Mix at 40"));
}

// The device refuses the final state's one value, though the output confirmed it at once: Random
// FX has failed, the editor does not claim the device holds the locked Mix, and no "Random FX"
// step is recorded as sent.
TEST(CreativeRandomFX, ARefusedLockedControlsMixEndsRandomFXAsFailed)
{
    LockedMixStage stage;
    auto& s = stage.s;
    // Marks where the log of received messages stands, so that only traffic caused by this action
    // is counted.
    const size_t heard = stage.h.device.received.size();

    bool loaded = false;
    s.parts().creativeActions.randomFX(0, [&] { loaded = true; });
    // The picked preset goes into the device; then its one value, which the device refuses.
    stage.h.device.refuseNextValueWrites(1);
    stage.h.advance(4);

    size_t valueWrites = 0;
    // The message identifier is the fifth byte; the size check comes first so that shorter
    // messages are skipped instead of read past their end.
    for (size_t i = heard; i < stage.h.device.received.size(); ++i)
        valueWrites += stage.h.device.received[i].size() > 4 &&
                       stage.h.device.received[i][4] == PCM91SysEx::parameterValueMessageID;
    EXPECT_GE(valueWrites, 1u);
    // The callback stands for success only, so a refused value must not trigger it.
    EXPECT_FALSE(loaded);
    EXPECT_EQ(s.errorText(), "Random FX final scalar state was not accepted (PCM returned Failure for one of the "
                             "scalar values). The editor is restoring the exact state from before the action.");
    EXPECT_FALSE(logContains(s, "Random FX loaded"));
    EXPECT_TRUE(logContains(s, "Random FX entered automatic pre-state recovery after scalar failure"));
    // The editor goes back to the sound before the action, and so does the device.
    stage.h.advance(6);
    ASSERT_TRUE(s.effect());
    EXPECT_EQ(s.effect()->name, "Start");
    EXPECT_EQ(stage.h.device.currentEditBuffer.name, "Start");
    // Other steps may exist; what must be missing is one named after the failed action, since
    // undoing it would refer to a sound the device did not accept.
    for (const auto& step : s.parts().editHistory.undoEntries())
        EXPECT_NE(step.name, "Random FX");
    EXPECT_FALSE(s.parts().creativeActions.isBusy());
}

TEST(CreativeRandomFX, StartsThatCannotRunChangeNothing)
{
    {
        SCOPED_TRACE("a transaction is pending");
        RandomFXStage stage;
        // Opens the transaction directly, without a load, so the session stays occupied for as
        // long as the test needs.
        beginCreativeTransaction(stage.s, CreativeRandomKind::randomFX, stage.s.parts().historyRestore.currentState(),
                                 true);
        EXPECT_FALSE(stage.s.parts().creativeActions.wildFX(0, {}));
        EXPECT_EQ(stage.s.readStatus(), "A preset is already loading. Wait for it to finish before starting Wild FX.");
        EXPECT_TRUE(stage.h.programChanges().empty());
    }
    {
        SCOPED_TRACE("no MIDI output");
        RandomFXStage stage;
        // Without an output the start must fail before a transaction exists, or the session would
        // stay busy with a load that cannot be sent.
        stage.s.transport().selectDestination(std::nullopt);
        EXPECT_FALSE(stage.s.parts().creativeActions.randomFX(0, {}));
        ASSERT_TRUE(stage.s.errorText());
        EXPECT_EQ(stage.s.errorText()->rfind("Random FX was not started because ", 0), 0u);
        EXPECT_FALSE(stage.s.parts().creativeActions.transaction());
    }
    {
        SCOPED_TRACE("a start Undo could not return to");
        CreativeHarness h;
        auto& s = h.s();
        // Sets a sound without a slot. The editor then has something to show but no preset that
        // Undo could select again.
        s.setEffect(effectNamed("Nowhere"));
        EXPECT_FALSE(s.parts().creativeActions.wildFX(0, {}));
        EXPECT_EQ(s.readStatus(), "Wild FX was not started because the current PCM preset location is unknown.");
        EXPECT_EQ(s.errorText(), "Wild FX needs a known starting preset so Undo can restore the PCM exactly. Open a "
                                 "factory or Native Preset first. For R0/R1, select the register with Follow PCM "
                                 "enabled and wait for Read PCM to finish.");
        EXPECT_TRUE(h.programChanges().empty());
        EXPECT_FALSE(s.parts().creativeActions.isBusy());

        // Asked without Undo, the same start goes ahead and gives up the history.
        seedHistoryStep(s, "Parameter");
        // Seeds the redo side as well, so that the emptying of both stacks is visible below.
        seedHistoryStep(s, "Parameter", true);
        EXPECT_TRUE(s.parts().creativeActions.start(CreativeRandomKind::wildFX, 0, {}, false, true));
        EXPECT_TRUE(s.parts().editHistory.undoEntries().empty());
        EXPECT_TRUE(s.parts().editHistory.redoEntries().empty());
        // The history is not just empty: the reason is kept so that the missing Undo can be
        // explained.
        EXPECT_EQ(s.parts().undoRedoAvailability.undoUnavailableReason(),
                  "Wild FX started before the PCM state was read");
        EXPECT_FALSE(s.parts().creativeActions.transaction()->recordsHistory);
    }
}

TEST(CreativeRandomFX, CandidatesLeaveOutTheProtectedBanksAndTheCurrentSlot)
{
    CreativeHarness h;
    auto& s = h.s();
    struct Case {
        bool protectedBanks;
        std::optional<std::string> excluded;
        size_t count;
    };
    // Without the protected banks P0 to P4 give 250 presets; P5 to P8 add 200, making 450.
    // Excluding "2:17" takes one away, 449, whereas excluding "7:1" changes nothing when its bank
    // is already left out, so the count stays 250.
    for (const Case& c : {Case{false, std::nullopt, 250}, Case{true, std::nullopt, 450}, Case{true, "2:17", 449},
                         Case{false, "7:1", 250}}) {
        const auto candidates = CreativeActions::presetCandidates(s.parts().deviceMapMetadata.factoryLibraryPresets(),
                                                                  c.protectedBanks, c.excluded);
        EXPECT_EQ(candidates.size(), c.count);
        EXPECT_EQ(candidates.front().id(), "0:0");
        EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end(), libraryOrderPrecedes));
        for (const auto& preset : candidates) {
            EXPECT_TRUE(c.protectedBanks || preset.bank < 5);
            // Both sides are optionals: with no exclusion the right side is empty and differs from
            // every identifier, so the check also holds for those rows.
            EXPECT_NE(std::optional(preset.id()), c.excluded);
        }
    }
    const auto list =
        CreativeActions::presetCandidates(s.parts().deviceMapMetadata.factoryLibraryPresets(), true, std::nullopt);
    EXPECT_EQ(CreativeActions::matchingPreset(3, 17, list)->id(), "3:17");
    // Bank 9 is not in the factory list, so the lookup returns empty instead of a nearest match.
    EXPECT_FALSE(CreativeActions::matchingPreset(9, 0, list));

    // The slot the editor is on is never picked, even when a developer asks for it.
    RandomFXStage stage;
    // Asks for the very slot the editor is on; the request must give way to the rule.
    stage.s.parts().creativeActions.choosePreset(stage.start);
    std::set<std::string> picks;
    for (int i = 0; i < 20; ++i) {
        // Each round loads another preset, so the editor is put back on P0 1.2 first; otherwise
        // the excluded slot would move along with the picks.
        stage.h.hold(stage.start, effectNamed("Start"));
        const auto chosen = stage.s.parts().creativeActions.loadRandomPreset(std::nullopt, {});
        ASSERT_TRUE(chosen);
        EXPECT_NE(chosen->id(), stage.start.id());
        EXPECT_LT(chosen->bank, 5) << "P5-P8 only on a proven VOR 91";
        picks.insert(chosen->id());
    }
    // The unproven route leaves 249 presets to choose from, 250 less the start. Twenty even picks
    // landing on one preset is too unlikely to disturb the test.
    EXPECT_GT(picks.size(), 1u) << "the pick is random";
}

TEST(CreativeRandomFX, WildFXVariesThePickedPresetOrSaysItFoundNothing)
{
    for (const bool ranges : {false, true}) {
        SCOPED_TRACE(ranges ? "with ranges" : "without ranges");
        CreativeHarness h;
        auto& s = h.s();
        const PCMEffect picked = effectNamed("Picked", 2);
        h.hold(factorySlot(1, 3), picked);
        h.proveVOR91(); // the device takes values in its own format
        // The first two arguments match the parameter type and offset read back below: type 1 at 1
        // and 2, type 2 at 4.
        if (ranges)
            h.publishRanges({mapRange(1, 1, 100), mapRange(1, 2, 100), mapRange(2, 4, 50, "Delay", "Time")});
        // A counter rather than a flag, so that a callback fired twice would show.
        int loaded = 0;
        std::string statusWhenLoaded;
        const UUID id =
            beginCreativeTransaction(s, CreativeRandomKind::wildFX, s.parts().historyRestore.currentState(), true);
        // Enters the action at the point where the preset has arrived. The device already holds
        // the picked sound, so no random pick or program change takes part.
        s.parts().creativeActions.presetLoaded(
            id, false,
            [&] {
                ++loaded;
                statusWhenLoaded = s.readStatus().value_or("");
            },
            0);
        if (!ranges) {
            EXPECT_EQ(s.readStatus(), "Wild FX found no active parameters to change.");
            EXPECT_FALSE(s.parts().creativeActions.transaction());
            // Finding nothing to vary still completes the action: the callback runs and the
            // transaction is closed, leaving the plain preset in place.
            EXPECT_EQ(loaded, 1);
            EXPECT_EQ(h.device.currentEditBuffer, picked) << "the device keeps the plain preset";
            continue;
        }
        EXPECT_EQ(s.readStatus(), "Wild FX · applying all target scalar values with Fade; no final CEB upload…");
        // Only three values have known ranges: the device is asked to describe the others, and
        // what it never describes is told, not claimed as sent.
        h.advance(1);
        EXPECT_NE(s.readStatus().value_or("").find("Wild FX · sent 3 of "), std::string::npos) << *s.readStatus();
        // Asking the device about the undescribed parameters takes many seconds of virtual time.
        // The loop stops on the callback and gives up after 600 steps, so a start that never
        // completes fails the next check instead of hanging.
        for (int i = 0; i < 600 && !loaded; ++i)
            h.advance(1);
        EXPECT_EQ(loaded, 1);
        const PCMEffect wild = *s.effect();
        EXPECT_NE(wild, picked);
        const std::string& status = statusWhenLoaded;
        EXPECT_EQ(status.rfind("Wild FX is in the editor, but the PCM did not take it: sent 3 of ", 0), 0u) << status;
        EXPECT_NE(status.find("Send to PCM puts the whole sound into the PCM."), std::string::npos) << status;
        // The editor holds values the device did not take, so the sound must count as unsent.
        EXPECT_TRUE(s.isDirty());
        EXPECT_TRUE(logContains(s, "Created Wild FX from a random factory preset"));
        // Every value whose range is known reaches the device.
        for (const int offset : {1, 2})
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[size_t(offset)], wild.type1Parameters[size_t(offset)]);
        EXPECT_EQ(h.device.currentEditBuffer.type2Parameters[4], wild.type2Parameters[4]);
        ASSERT_FALSE(s.parts().editHistory.undoEntries().empty());
        // The step is recorded even though only three values went out, because the editor's sound
        // did change and Undo must be able to take it back.
        EXPECT_EQ(s.parts().editHistory.undoEntries().back().name, "Wild FX");
    }
}

} // namespace
} // namespace ostrel
