/*
 * Runs Library preset loads through a whole session against a fake PCM and checks which requests
 * reach the wire, what the session then holds and how often the completion runs. A register
 * already cached, or any slot while offline, opens inside the load call. Otherwise a load may
 * first ask for the slot's name, then asks for the preset and waits for it under a deadline. Time
 * moves in seconds through `advance`, so the numbers passed there are what place each check before
 * or after a timeout.
 */
#include "LibraryTestSupport.h"
#include "identity/wired/SoundIdentityOf.h"

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Request kinds as `sentRequests` matches them against byte 5 of a data request: this one is the
// name probe, the next the preset itself.
constexpr uint8_t effectInformationID = 0x1A;
constexpr uint8_t singleEffectID = 0x02;

// The first listed preset of the slot, or nullptr when none is listed. The tests dereference the
// result at once, so they rely on the slot being in the list.
const PCMLibraryPreset* libraryEntry(EditorSession& s, uint8_t bank, uint8_t program)
{
    for (const auto& preset : partsOf(s).library.scans().presetList())
        if (preset.bank == bank && preset.program == program)
            return &preset;
    return nullptr;
}

TEST(LibraryPresetLoad, ADumpedRegisterLoadsWithoutMIDI)
{
    ReadingHarness h;
    const PCMEffect dumped = effectNamed("Dumped", 2);
    // The cache key is "bank:program", so "9:5" has to agree with the bank 9 and program 5 of
    // `slot` below. Status and log show the same slot as R0 0.5.
    partsOf(h.s()).library.bankCache().putDumpedEffect("9:5", dumped);
    const PCMLibraryPreset slot{9, 5, "Dumped", "Hall"};
    int completions = 0;
    partsOf(h.s()).library.presetLoads().load(slot, [&] { ++completions; });
    // No time has passed since the load, so the completion ran inside the call.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(h.wire->sentSysEx().empty());
    EXPECT_EQ(h.s().effect(), dumped);
    // The loaded effect is also the baseline, which goes with the session not being dirty below,
    // although the sound still awaits its send to the PCM.
    EXPECT_EQ(SoundIdentityOf(h.s()).loadedEffectBaseline(), dumped);
    EXPECT_EQ(SoundIdentityOf(h.s()).loadedLibraryPreset(), slot);
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_TRUE(viewOf(h.s()).offlineSoundAwaitsSend());
    EXPECT_EQ(h.s().readStatus(),
              "Loaded R0 0.5 Dumped from the received bank dump · edits stay in the editor until Send to PCM.");
    EXPECT_TRUE(logContains(h.s(), "Opened R0 0.5 from cached bank dump"));
}

TEST(LibraryPresetLoad, APlaceholderRegisterIsProbedOnceThenLoaded)
{
    ReadingHarness h;
    h.device.programs[{9, 12}] = effectNamed("Stored Name", 2);
    int completions = 0;
    // This name and category mark a slot whose real name is not known yet, which makes the load
    // probe first. Program 12 is logged as 1.2: tens digit, then units.
    partsOf(h.s()).library.presetLoads().load({9, 12, "Register slot", "User register"}, [&] { ++completions; });
    EXPECT_TRUE(logContains(h.s(), "Asking the PCM for the name of R0 1.2 before loading it"));
    EXPECT_EQ(sentRequests(*h.wire, effectInformationID), (std::vector<std::pair<int, int>>{{9, 12}}));
    // The preset request is held back until the name is in; both going out at once would fail
    // here.
    EXPECT_TRUE(sentRequests(*h.wire, singleEffectID).empty());
    h.advance(0.1);
    EXPECT_EQ(libraryEntry(h.s(), 9, 12)->name, "Stored Name");
    EXPECT_TRUE(logContains(h.s(), "Name of 9:12: \"Stored Name\""));
    EXPECT_EQ(sentRequests(*h.wire, singleEffectID), (std::vector<std::pair<int, int>>{{9, 12}}));
    // Runs past the seven seconds a load may wait, so a deadline left armed after the reply would
    // show up in the checks below.
    h.advance(8);
    EXPECT_EQ(completions, 1);
    // Stops the test here if nothing was loaded, because the next line dereferences the optional.
    ASSERT_TRUE(h.s().effect());
    EXPECT_EQ(h.s().effect()->name, "Stored Name");
    EXPECT_EQ(sentRequests(*h.wire, effectInformationID).size(), 1u);
}

TEST(LibraryPresetLoad, AFailureNamesTheSlotEmptyAndTheLoadGoesOn)
{
    ReadingHarness h;
    // The fake device holds no program at 10:3, so it answers the probe with a Failure. The empty
    // completion is a legal argument.
    partsOf(h.s()).library.presetLoads().load({10, 3, "Register slot", "User register"}, {});
    h.advance(0.1);
    EXPECT_EQ(libraryEntry(h.s(), 10, 3)->name, "Empty register");
    EXPECT_TRUE(logContains(h.s(), "Name of 10:3: empty slot (Failure)"));
    // The resumed load asks for the preset, which the empty slot refuses too.
    EXPECT_EQ(sentRequests(*h.wire, singleEffectID), (std::vector<std::pair<int, int>>{{10, 3}}));
    // Time for the second Failure, this one to the preset request. It ends the load with an error
    // and leaves no buffer awaited.
    h.advance(0.1);
    EXPECT_EQ(h.s().errorText(), "VOR 91 could not load that preset. It may require an unavailable algorithm card.");
    EXPECT_FALSE(partsOf(h.s()).library.presetLoads().awaitsBuffer());
}

TEST(LibraryPresetLoad, ALateNameResumesNothingASecondTime)
{
    ReadingHarness h;
    h.device.programs[{9, 1}] = effectNamed("Slow", 2);
    // The name reply comes 2 s after its request, later than the load waits for it. At 1.25 s the
    // load has gone on without the name; at 2.25 s the name has arrived, and the count of preset
    // requests must still be one.
    h.device.replyDelay = 2.0;
    partsOf(h.s()).library.presetLoads().load({9, 1, "Register slot", "User register"}, {});
    h.advance(1.25);
    EXPECT_TRUE(logContains(h.s(), "Name of 9:1: no answer"));
    EXPECT_EQ(sentRequests(*h.wire, singleEffectID).size(), 1u);
    h.advance(1);
    EXPECT_EQ(sentRequests(*h.wire, singleEffectID).size(), 1u);
    // The late name still renames the slot.
    EXPECT_EQ(libraryEntry(h.s(), 9, 1)->name, "Slow");
}

TEST(LibraryPresetLoad, TheNameWaitCountsFromTheSendNotFromASlowConfirmation)
{
    ReadingHarness h;
    h.device.dropNextReplies(1);
    // The output confirms each send 1 s late. The name wait is 1.2 s from the send, so it is still
    // open at 1.19 s and over at 1.21 s; counted from the confirmation it would last until 2.2 s.
    h.wire->sendCompletionDelay = 1.0;
    partsOf(h.s()).library.presetLoads().load({9, 1, "Register slot", "User register"}, {});
    h.advance(1.19);
    EXPECT_FALSE(logContains(h.s(), "Name of 9:1:"));
    EXPECT_TRUE(logContains(h.s(), "Sent Name of R0 0.1 ("));
    h.advance(0.02);
    EXPECT_TRUE(logContains(h.s(), "Name of 9:1: no answer"));
    // The load goes on under the name it had, and the name is not asked again.
    h.advance(3);
    EXPECT_EQ(sentRequests(*h.wire, singleEffectID), (std::vector<std::pair<int, int>>{{9, 1}}));
    EXPECT_EQ(sentRequests(*h.wire, effectInformationID).size(), 1u);
}

TEST(LibraryPresetLoad, APresetThatNeverArrivesEndsAfterSevenSeconds)
{
    ReadingHarness h;
    // More replies dropped than the load asks for, so the silence lasts through the whole test.
    h.device.dropNextReplies(10);
    int completions = 0;
    partsOf(h.s()).library.presetLoads().load({9, 7, "Known Name", "Hall"}, [&] { ++completions; });
    EXPECT_EQ(h.s().readStatus(), "Loading R0 0.7 Known Name…");
    EXPECT_TRUE(sentRequests(*h.wire, effectInformationID).empty()); // a real name needs no probe
    // The two advances bracket the deadline: still waiting at 6.9 s, given up at 7.1 s.
    h.advance(6.9);
    EXPECT_TRUE(partsOf(h.s()).library.presetLoads().awaitsBuffer());
    h.advance(0.2);
    EXPECT_FALSE(partsOf(h.s()).library.presetLoads().awaitsBuffer());
    EXPECT_EQ(h.s().readStatus(), "PCM did not return R0 0.7.");
    EXPECT_EQ(h.s().errorText(), "This VOR 91 did not answer the preset request. Select the preset on the PCM and "
                                 "send CurrentPgm, or import R0/R1 with a complete bank dump.");
    h.advance(10);
    // A load that times out reports through the status and error text; its completion does not
    // run, even long afterwards.
    EXPECT_EQ(completions, 0);
}

TEST(LibraryPresetLoad, ANewerLoadRetiresTheFirstOnesDeadline)
{
    ReadingHarness h;
    // Loses the reply to the first load only, so the second one can be answered.
    h.device.dropNextReplies(1);
    partsOf(h.s()).library.presetLoads().load({9, 7, "First", "Hall"}, {});
    h.advance(3);
    h.device.programs[{9, 8}] = effectNamed("Second", 2);
    int completions = 0;
    partsOf(h.s()).library.presetLoads().load({9, 8, "Second", "Hall"}, [&] { ++completions; });
    // The first load's deadline falls at 7 s and the second's at 10 s. The clock now goes from 3 s
    // to 8 s, past the first alone, so an error here could come only from the retired load.
    h.advance(5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.s().errorText());
    EXPECT_EQ(h.s().effect()->name, "Second");
}

TEST(LibraryPresetLoad, OfflineBothLoadsOpenTheOfflineBankWithoutMIDI)
{
    ReadingHarness h;
    partsOf(h.s()).files.offline().restore(true);
    partsOf(h.s()).library.store().storeInOfflineBank(effectNamed("Offline Slot", 2), 9, 1, "Offline Slot");
    // Clears the current effect so that the name checked next can only come from the load. The
    // same is done before `loadForEditing`.
    h.s().setEffect(std::nullopt);
    int completions = 0;
    partsOf(h.s()).library.presetLoads().load({9, 1, "Register slot", "User register"}, [&] { ++completions; });
    EXPECT_EQ(h.s().effect()->name, "Offline Slot");
    h.s().setEffect(std::nullopt);
    partsOf(h.s()).library.presetLoads().loadForEditing({9, 1, "Register slot", "User register"},
                                                        [&] { ++completions; });
    EXPECT_EQ(h.s().effect()->name, "Offline Slot");
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(h.wire->sentSysEx().empty()); // no probe offline either
}

} // namespace
} // namespace ostrel
