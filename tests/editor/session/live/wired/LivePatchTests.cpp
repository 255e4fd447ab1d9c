/*
 * Edits single patches of the loaded sound and checks which SysEx leaves the fake MIDI output, and
 * when. An edit passes through editPatch, which runs the given lambda on the patch and then
 * refuses the result, keeps it local or queues an upload. Time moves only when a test advances the
 * harness queue, so the upload delay and the later read-back request can be bracketed to
 * hundredths of a second. The harness decodes what was sent since its construction, so the counts
 * add up over a whole test.
 */
#include "LiveTestSupport.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

struct PatchHarness : LiveHarness {
    // The 12 given here returns as the destinationOffset of the connected patch in the burst test.
    PatchHarness() : LiveHarness({measured(1, 12, 100, "Level", 0, 3, 7)}) {}
    std::vector<PCMPatchAssignment> assignments() const
    {
        std::vector<PCMPatchAssignment> result;
        // std::get throws if a message decodes to another type, so a malformed assignment fails
        // the test instead of being skipped.
        for (const auto& m : sent(PCM91SysEx::patchAssignmentMessageID))
            result.push_back(std::get<PCMPatchAssignment>(PCM91SysEx::decode(m)));
        return result;
    }
    // Patch Assignment requests (0x7F asking for 0x13), by patch number.
    std::vector<int> readbacks() const
    {
        std::vector<int> result;
        // The length check must come first, since bytes 5 and 6 are read next: the requested
        // message kind and the zero-based patch number.
        for (const auto& m : sent(PCM91SysEx::dataRequestMessageID))
            if (m.size() > 6 && m[5] == PCM91SysEx::patchAssignmentMessageID)
                result.push_back(m[6]);
        return result;
    }
};

// The edits fall at 0, 0.1 and 0.2 s. A delay of 0.16 s restarted by the last one would end at
// 0.36 s, but the limit of 0.3 s from the first edit comes earlier, so nothing is out at 0.29 s
// and one message is out at 0.31 s.
TEST(PatchEdits, ABurstUploadsOnceAtTheLatestAfterThreeTenths)
{
    PatchHarness h;
    auto& s = h.s();
    partsOf(s).live.soundEdits().editPatch(1, std::nullopt, [](PCMPatch& p) { connect(p); });
    h.queue.advance(0.1);
    partsOf(s).live.soundEdits().editPatch(1, std::nullopt, [](PCMPatch& p) { p.points[1].value = 500; });
    h.queue.advance(0.1);
    partsOf(s).live.soundEdits().editPatch(1, std::nullopt, [](PCMPatch& p) { p.points[1].value = 600; });
    h.queue.advance(0.09);
    EXPECT_TRUE(h.assignments().empty());
    h.queue.advance(0.02); // 0.3 s after the first edit
    const auto sent = h.assignments();
    ASSERT_EQ(sent.size(), 1u);
    // Patch numbers count from 0 in the message and from 1 in texts, so patchID 1 is logged as
    // Patch 2.
    EXPECT_EQ(sent[0].patchID, 1);
    EXPECT_EQ(sent[0].destinationOffset, 12);
    EXPECT_EQ(sent[0].points[1].value, 600);
    EXPECT_TRUE(logContains(s, "Sent Patch 2 assignment ("));
    // The read-back is a separate, later step: none has been asked for at 0.31 s, and one has by
    // 0.53 s.
    EXPECT_TRUE(h.readbacks().empty());
    h.queue.advance(0.22);
    EXPECT_EQ(h.readbacks(), std::vector<int>{1});

    // A single edit of another patch goes 0.16 s later, on its own clock.
    partsOf(s).live.soundEdits().editPatch(4, std::nullopt, [](PCMPatch& p) { connect(p); });
    h.queue.advance(0.15);
    EXPECT_EQ(h.assignments().size(), 1u);
    h.queue.advance(0.02);
    ASSERT_EQ(h.assignments().size(), 2u);
    EXPECT_EQ(h.assignments()[1].patchID, 4);
}

TEST(PatchEdits, AnEditWithFallingPivotSourcesIsRefused)
{
    PatchHarness h;
    auto& s = h.s();
    // A full copy taken before the edit, so the comparison catches a change in any compared part
    // of the effect.
    const PCMEffect before = *s.effect();
    partsOf(s).live.soundEdits().editPatch(0, std::nullopt, [](PCMPatch& p) { connect(p, {10, 5, 20}); });
    EXPECT_EQ(s.effect(), before);
    EXPECT_EQ(s.readStatus(), "Patch 1: pivot Sources must rise from Pivot 1 to Pivot 3 (would be 10 · 5 · 20); the "
                              "edit was not applied.");
    EXPECT_TRUE(logContains(s, "Patch 1 edit rejected: pivot Sources must rise"));
    EXPECT_TRUE(partsOf(s).history.editHistory().undoEntries().empty());
    // One second is well past both the 0.16 s delay and the 0.3 s limit, so an upload queued in
    // spite of the refusal would show up.
    h.queue.advance(1.0);
    EXPECT_TRUE(h.fake->sentSysEx().empty());
}

TEST(PatchEdits, TempoPatchesSendTheWholeBufferAndUnknownDestinationsNothing)
{
    PatchHarness h;
    auto& s = h.s();
    partsOf(s).live.soundEdits().editPatch(2, std::nullopt, [](PCMPatch& p) {
        connect(p);
        p.tempoMode = true;
    });
    h.queue.advance(0.2);
    EXPECT_TRUE(h.assignments().empty());
    const auto dumps = h.sent(PCM91SysEx::singleEffectMessageID);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0][5], 127); // the Current Edit Buffer
    EXPECT_TRUE(logContains(s, "Sent Live tempo Patch 3 ("));
    h.queue.advance(0.3);
    // The patch is read back by its own number even though it travelled inside a whole buffer.
    EXPECT_EQ(h.readbacks(), std::vector<int>{2});

    partsOf(s).live.soundEdits().editPatch(3, std::nullopt, [](PCMPatch& p) {
        connect(p);
        p.destinationListIndex = 99; // no parameter has it
    });
    h.queue.advance(0.5);
    EXPECT_EQ(s.errorText(), "Patch 4: the selected destination has no valid PCM Type-1 offset.");
    EXPECT_TRUE(logContains(s, "Patch 4 destination could not be resolved"));
    // Counts from the start of the test, so neither the tempo patch nor the unresolved one has
    // produced an assignment.
    EXPECT_TRUE(h.assignments().empty());

    // A disconnected patch goes out with no destination.
    partsOf(s).live.soundEdits().editPatch(5, std::nullopt, [](PCMPatch& p) { p.sourceIndex = 160; });
    h.queue.advance(0.5);
    ASSERT_EQ(h.assignments().size(), 1u);
    EXPECT_EQ(h.assignments()[0].destinationOffset, 127);
}

TEST(PatchEdits, OfflineEditsStayLocalAndGesturesKeyTheirUndoSteps)
{
    PatchHarness h;
    auto& s = h.s();
    partsOf(s).files.offline().restore(true);
    const UUID gesture = s.makeToken();
    partsOf(s).live.soundEdits().editPatch(0, gesture, [](PCMPatch& p) { connect(p); });
    ASSERT_EQ(partsOf(s).history.editHistory().undoEntries().size(), 1u);
    EXPECT_EQ(partsOf(s).history.editHistory().undoEntries()[0].name, "Patch 1");
    // No token means that no upload is even pending, rather than one being held back until the
    // queue runs.
    EXPECT_TRUE(partsOf(s).live.edits().state().patchUploadTokens.empty());
    h.queue.advance(1.0);
    EXPECT_TRUE(h.fake->sentSysEx().empty());
}

} // namespace
} // namespace ostrel
