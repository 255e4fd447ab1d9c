#include "CreativeTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <set>

namespace ostrel {
namespace {
using namespace sessiontest;

// Editor and device on P0 1.2; Random FX will pick P1 0.3, which the device holds as `picked`.
struct RandomFXStage {
    CreativeHarness h;
    EditorSession& s = h.s();
    PCMLibraryPreset start = factorySlot(0, 12);
    PCMLibraryPreset pick = factorySlot(1, 3);
    PCMEffect picked = effectNamed("Picked", 2);

    explicit RandomFXStage(PCMEffect startEffect = effectNamed("Start"), std::shared_ptr<const DeviceMap> map = nullptr)
        : h(false, std::move(map))
    {
        h.hold(start, startEffect);
        h.device.programs[{pick.bank, pick.program}] = picked;
        partsOf(s).creative.actions().choosePreset(pick);
    }
};

// Random FX's load, its locked Controls Mix and its refusal are on the emulator
// (e2e/CreativeRandomFXE2ETests.cpp), with a start while a load runs and one without an output.
// What stays here the window cannot reach: an action's own refusal while its transaction is
// pending (the load's gate answers first), a start with no location Undo could return to and
// its start without Undo, the candidate list and a pick forced onto the current slot, and Wild
// FX on a loaded preset with and without known ranges (the window's Wild FX picks its preset
// at random and asks the device to describe the rest).
TEST(CreativeRandomFX, StartsThatCannotRunChangeNothing)
{
    {
        SCOPED_TRACE("a transaction is pending");
        RandomFXStage stage;
        beginCreativeTransaction(stage.s, CreativeRandomKind::randomFX,
                                 partsOf(stage.s).history.historyRestore().currentState(), true);
        EXPECT_FALSE(partsOf(stage.s).creative.actions().wildFX(0, {}));
        EXPECT_EQ(stage.s.readStatus(), "A preset is already loading. Wait for it to finish before starting Wild FX.");
        EXPECT_TRUE(stage.h.programChanges().empty());
    }
    {
        SCOPED_TRACE("no MIDI output");
        RandomFXStage stage;
        stage.s.transport().selectDestination(std::nullopt);
        EXPECT_FALSE(partsOf(stage.s).creative.actions().randomFX(0, {}));
        ASSERT_TRUE(stage.s.errorText());
        EXPECT_EQ(stage.s.errorText()->rfind("Random FX was not started because ", 0), 0u);
        EXPECT_FALSE(partsOf(stage.s).creative.actions().transaction());
    }
    {
        SCOPED_TRACE("a start Undo could not return to");
        CreativeHarness h;
        auto& s = h.s();
        s.setEffect(effectNamed("Nowhere"));
        EXPECT_FALSE(partsOf(s).creative.actions().wildFX(0, {}));
        EXPECT_EQ(s.readStatus(), "Wild FX was not started because the current PCM preset location is unknown.");
        EXPECT_EQ(s.errorText(), "Wild FX needs a known starting preset so Undo can restore the PCM exactly. Open a "
                                 "factory or Native Preset first. For R0/R1, select the register with Follow PCM "
                                 "enabled and wait for Read PCM to finish.");
        EXPECT_TRUE(h.programChanges().empty());
        EXPECT_FALSE(partsOf(s).creative.actions().isBusy());

        // Asked without Undo, the same start goes ahead and gives up the history.
        seedHistoryStep(s, "Parameter");
        seedHistoryStep(s, "Parameter", true);
        EXPECT_TRUE(partsOf(s).creative.actions().start(CreativeRandomKind::wildFX, 0, {}, false, true));
        EXPECT_TRUE(partsOf(s).history.editHistory().undoEntries().empty());
        EXPECT_TRUE(partsOf(s).history.editHistory().redoEntries().empty());
        EXPECT_EQ(partsOf(s).history.undoRedoAvailability().undoUnavailableReason(),
                  "Wild FX started before the PCM state was read");
        EXPECT_FALSE(partsOf(s).creative.actions().transaction()->recordsHistory);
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
    for (const Case& c : {Case{false, std::nullopt, 250}, Case{true, std::nullopt, 450}, Case{true, "2:17", 449},
                          Case{false, "7:1", 250}}) {
        const auto candidates =
            CreativeActions::presetCandidates(DeviceMapOf(s).factoryLibraryPresets(), c.protectedBanks, c.excluded);
        EXPECT_EQ(candidates.size(), c.count);
        EXPECT_EQ(candidates.front().id(), "0:0");
        EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end(), libraryOrderPrecedes));
        for (const auto& preset : candidates) {
            EXPECT_TRUE(c.protectedBanks || preset.bank < 5);
            EXPECT_NE(std::optional(preset.id()), c.excluded);
        }
    }
    const auto list = CreativeActions::presetCandidates(DeviceMapOf(s).factoryLibraryPresets(), true, std::nullopt);
    EXPECT_EQ(CreativeActions::matchingPreset(3, 17, list)->id(), "3:17");
    EXPECT_FALSE(CreativeActions::matchingPreset(9, 0, list));

    // The slot the editor is on is never picked, even when a developer asks for it.
    RandomFXStage stage;
    partsOf(stage.s).creative.actions().choosePreset(stage.start);
    std::set<std::string> picks;
    for (int i = 0; i < 20; ++i) {
        stage.h.hold(stage.start, effectNamed("Start"));
        const auto chosen = partsOf(stage.s).creative.actions().loadRandomPreset(std::nullopt, {});
        ASSERT_TRUE(chosen);
        EXPECT_NE(chosen->id(), stage.start.id());
        EXPECT_LT(chosen->bank, 5) << "P5-P8 only on a proven VOR 91";
        picks.insert(chosen->id());
    }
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
        if (ranges)
            h.publishRanges({mapRange(1, 1, 100), mapRange(1, 2, 100), mapRange(2, 4, 50, "Delay", "Time")});
        int loaded = 0;
        std::string statusWhenLoaded;
        const UUID id = beginCreativeTransaction(s, CreativeRandomKind::wildFX,
                                                 partsOf(s).history.historyRestore().currentState(), true);
        partsOf(s).creative.actions().presetLoaded(
            id, false,
            [&] {
                ++loaded;
                statusWhenLoaded = s.readStatus().value_or("");
            },
            0);
        if (!ranges) {
            EXPECT_EQ(s.readStatus(), "Wild FX found no active parameters to change.");
            EXPECT_FALSE(partsOf(s).creative.actions().transaction());
            EXPECT_EQ(loaded, 1);
            EXPECT_EQ(h.device.currentEditBuffer, picked) << "the device keeps the plain preset";
            continue;
        }
        EXPECT_EQ(s.readStatus(), "Wild FX · applying all target scalar values with Fade; no final CEB upload…");
        // Only three values have known ranges: the device is asked to describe the others, and
        // what it never describes is told, not claimed as sent.
        h.advance(1);
        EXPECT_NE(s.readStatus().value_or("").find("Wild FX · sent 3 of "), std::string::npos) << *s.readStatus();
        for (int i = 0; i < 600 && !loaded; ++i)
            h.advance(1);
        EXPECT_EQ(loaded, 1);
        const PCMEffect wild = *s.effect();
        EXPECT_NE(wild, picked);
        const std::string& status = statusWhenLoaded;
        EXPECT_EQ(status.rfind("Wild FX is in the editor, but the PCM did not take it: sent 3 of ", 0), 0u) << status;
        EXPECT_NE(status.find("Send to PCM puts the whole sound into the PCM."), std::string::npos) << status;
        EXPECT_TRUE(s.isDirty());
        EXPECT_TRUE(logContains(s, "Created Wild FX from a random factory preset"));
        // Every value whose range is known reaches the device.
        for (const int offset : {1, 2})
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters[size_t(offset)], wild.type1Parameters[size_t(offset)]);
        EXPECT_EQ(h.device.currentEditBuffer.type2Parameters[4], wild.type2Parameters[4]);
        ASSERT_FALSE(partsOf(s).history.editHistory().undoEntries().empty());
        EXPECT_EQ(partsOf(s).history.editHistory().undoEntries().back().name, "Wild FX");
    }
}

} // namespace
} // namespace ostrel
