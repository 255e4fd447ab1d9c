#include "EmulatorSession.h"
#include "SnapshotStage.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "snapshots/e2e/SnapshotRecallPending.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

constexpr uint8_t softRowDisplayID = PCM91SysEx::softRowDisplayMessageID;

// The device declines the first metadata request of the discovery after a read (it has no Soft Row
// catalogue), but takes `delay` to say so; everything it answers after that decline comes behind it.
void readAndSlowlyDeclineTheCatalogue(EmulatorSession& h, Seconds delay)
{
    h.device.nextSlowRefusal = {softRowDisplayID, delay};
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return !h.requestsFor(softRowDisplayID).empty(); }, 5));
}

// What the user starts while the decline is still to come, and how its success shows.
struct Behind {
    const char* name;
    std::function<void(EmulatorSession&)> start;
    std::function<bool(EmulatorSession&)> succeeded;
};

const PCMLibraryPreset keptInR0{9, 3, "Kept In R0", "Algorithm 2"};

const std::vector<Behind> requestsBehind = {
    {"a Store", [](EmulatorSession& h) { h.library().storeInRegister(9, 12, "Behind"); },
     [](EmulatorSession& h) {
         // The PCM 90 addressing was taken: the native form is never tried.
         return h.library().libraryStatus() == "Stored R0 1.2 Behind" &&
                h.registerWrites() == std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "Behind"}};
     }},
    // The window asks for one bank only after a whole Library scan or as the backup before Send R0
    // writes offline slots; this request must go right behind the decline, so it is started as the
    // Library's bank read starts it.
    {"an R0 bank read", [](EmulatorSession& h) { partsOf(h.s()).library.bankReads().read(9, {}, {}); },
     [](EmulatorSession& h) { return h.library().libraryStatus().starts_with("Loaded R0 ·"); }},
    {"an edit-buffer read",
     [](EmulatorSession& h) {
         h.device.currentEditBuffer = VOR91Emulator::makeEffect("Read Behind", 3);
         h.view().readPCM();
     },
     [](EmulatorSession& h) { return h.s().effect() && h.s().effect()->name == "Read Behind"; }},
    {"a Library load", [](EmulatorSession& h) { h.library().loadLibraryPreset(keptInR0, {}); },
     [](EmulatorSession& h) { return h.s().effect() && h.s().effect()->name == "Kept In R0"; }},
};

// The device answers in the order the requests reached it: a decline that comes late, after the
// metadata lane's own quiet wait, still answers the metadata request, and the request sent behind it
// is accepted as the device accepted it.
TEST(AnswerOrder, ALateMetadataDeclineIsNotTakenForTheRefusalOfTheRequestBehindIt)
{
    for (const Seconds delay : {0.7, 2.0}) {
        for (const auto& behind : requestsBehind) {
            SCOPED_TRACE(fmt::format("{} behind a decline {:.1f} s late", behind.name, delay));
            EmulatorSession h;
            h.device.programs[{9, 3}] = VOR91Emulator::makeEffect("Kept In R0", 2);
            readAndSlowlyDeclineTheCatalogue(h, delay);
            behind.start(h);
            EXPECT_TRUE(h.advanceUntil([&] { return behind.succeeded(h); }, 20)) << logText(h);
            h.advance(3);

            EXPECT_TRUE(behind.succeeded(h));
            EXPECT_EQ(h.s().errorText(), std::nullopt) << logText(h);
            EXPECT_FALSE(h.logged("VOR 91 rejected")) << logText(h);
            EXPECT_FALSE(h.logged("VOR 91 returned Failure"));
            EXPECT_FALSE(h.logged("PCM rejected the complete R0/R1 bank request"));
            // The metadata lane had the decline: as its own decline, or as a late reply it waits out.
            EXPECT_TRUE(h.logged("PCM declined optional Soft Row Display 0x24") ||
                        h.logged("Discarded late unkeyed Failure") || h.logged("metadata Failure"))
                << logText(h);
        }
    }
}

// The other way round: the device refuses the Store as well. The late decline is the metadata
// lane's, and the Failures after it are the Store's: both forms are tried and the Store fails.
TEST(AnswerOrder, AFailureThatAnswersTheStoreBehindALateDeclineIsTheStores)
{
    EmulatorSession h;
    h.device.refusesRegisterWrites = true;
    readAndSlowlyDeclineTheCatalogue(h, 0.7);
    h.library().storeInRegister(9, 12, "Refused");
    h.advance(12);

    EXPECT_EQ(h.registerWrites(),
              (std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "Refused"}, {0x11, 9, 12, "Refused"}}))
        << logText(h);
    EXPECT_EQ(h.s().readStatus(), "VOR 91 rejected the register write.");
    EXPECT_FALSE(h.device.programs.count({9, 12}));
    EXPECT_FALSE(h.logged("Stored R0 1.2"));
    EXPECT_TRUE(h.logged("PCM declined optional Soft Row Display 0x24") || h.logged("Discarded late unkeyed Failure") ||
                h.logged("metadata Failure"))
        << logText(h);
}

// The output confirms each value at once, and the device refuses the last one: the work has failed,
// though the output said the message went.
TEST(AnswerOrder, ARefusedLastValueEndsAHistoryRestoreAndASnapshotMorphAsFailed)
{
    {
        SCOPED_TRACE("Undo across a load, one value to go");
        SnapshotStage stage(testsupport::sharedCompleteMap());
        auto& s = stage.s;
        auto& h = stage.h;
        stage.edit(0, 90);
        PCMEffect room = VOR91Emulator::makeEffect("Room");
        room.type1Parameters[0] = plain(44);
        h.device.programs[{1, 7}] = room;
        stage.load(1, 7);
        const size_t heard = h.device.received.size();
        h.device.refuseNextValueWrites(1);

        h.view().undo();
        ASSERT_TRUE(h.advanceUntil([&] { return h.view().canRedo(); }, 60));
        h.advance(1);
        ASSERT_EQ(stage.valueWrites(heard).size(), 1u) << "the Undo's one value";
        EXPECT_NE(h.device.currentEditBuffer.type1Parameters[0], plain(90)) << "the device did not take it";
        EXPECT_FALSE(h.logged(" restored P0 0.5 with ")) << logText(h);
        EXPECT_EQ(s.readStatus(), "Undo/Redo restored the editor locally, but hardware scalar synchronization failed.")
            << logText(h);
        EXPECT_TRUE(s.errorText().has_value());
    }
    {
        SCOPED_TRACE("a snapshot recalled at once, one value to go");
        SnapshotStage stage;
        auto& s = stage.s;
        auto& h = stage.h;
        h.view().captureComparisonSnapshot(0);
        stage.edit(0, 90);
        h.view().captureComparisonSnapshot(1);
        const uint16_t before = h.view().comparisonSnapshots()[0]->effect.type1Parameters[0].absoluteValue();
        const size_t heard = stage.h.device.received.size();
        stage.h.device.refuseNextValueWrites(1);

        h.view().recallComparisonSnapshot(0, 0);
        ASSERT_TRUE(stage.h.advanceUntil([&] { return !recalling(stage); }, 10));
        stage.h.advance(1);
        ASSERT_EQ(stage.valueWrites(heard).size(), 1u);
        EXPECT_NE(stage.h.device.currentEditBuffer.type1Parameters[0].absoluteValue(), before);
        EXPECT_NE(s.errorText().value_or("").find("could not be sent: one of the parameter changes was not accepted"),
                  std::string::npos)
            << logText(stage.h);
        EXPECT_FALSE(stage.h.logged("Recalled comparison Snapshot 1"));
    }
}

} // namespace
} // namespace ostrel
