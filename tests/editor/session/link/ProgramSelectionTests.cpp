/*
 * Drives program selection from both sides, the editor's sends and the device's front panel, and
 * checks which of them wins and what is read afterwards. Sends pile up on a fake wire and stay
 * unfinished until a test confirms them, so late, missing and overtaken completions can be staged.
 * A front panel change leads to a follow read after a settle delay, or to a quiet read when the
 * lane is busy. If an older editor write is still on its way, the panel's choice is first sent
 * again after it.
 */
#include "editor/session/link/ProgramSelection.h"

#include "../FakeSessionContext.h"
#include "FakeLinkHost.h"
#include "editor/session/link/SysExIngress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr auto pcm91 = PCMProductID::pcm91;
using Read = FakeLinkHost::PresetRead;

// The ingress has a host of its own, so a test can make it look busy receiving without changing
// what the selection sees in `editor`.
struct Selection {
    FakeSessionContext context;
    FakeLinkHost editor;
    FakeLinkHost ingressEditor;
    SysExIngress ingress{context, ingressEditor, ingressEditor};
    ProgramSelection selection{context, editor, editor, ingress};
    std::vector<MIDISendResult> completed;

    void send(uint8_t bank, uint8_t program)
    {
        selection.send(bank, program, 1, [this](const MIDISendResult& result) { completed.push_back(result); });
    }
    // The output takes Program Change `i`; what its completion sends joins the wire.
    void confirm(size_t i)
    {
        // Copied out before the call because the completion may append to `selectionWire`. The
        // vector could then move its elements and destroy the function while it runs.
        auto done = editor.selectionWire.at(i).done;
        done(MIDISendResult{});
    }
};

TEST(ProgramSelection, AFrontPanelChangeIsFollowedByOneReadOfTheSelectedProgram)
{
    const PCMLibraryPreset p1_05{1, 5, "", ""};
    struct Case {
        const char* what;
        std::optional<PCMProductID> product; // a 0x15 report names it; channel MIDI does not
        bool laneIdle;
        std::vector<Read> delayedReads;
        std::vector<int> quietReads;
    };
    // The 2 in the last row's quiet reads is a follow generation, not a program or device. The
    // next test compares the same list with `followGeneration()`.
    const Case cases[] = {
        {"channel MIDI on a quiet lane: read after the settle delay", std::nullopt, true, {{p1_05, {}, {}, false}}, {}},
        {"a VOR 91's 0x15: read in its product and Device ID", pcm91, true, {{p1_05, pcm91, 2, true}}, {}},
        {"a read in flight: one read once the lane is quiet", std::nullopt, false, {}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Selection t;
        t.editor.laneIdle = c.laneIdle;
        // Device ID 2 is passed in each row, yet it reaches the read only together with a product.
        // The channel MIDI row expects a read with neither.
        t.selection.frontPanelChanged(1, 5, 1, false, c.product, 2, "");
        EXPECT_EQ(t.editor.playing, p1_05);
        EXPECT_TRUE(t.selection.isAwaitingReadback());
        EXPECT_EQ(t.editor.supersessionCount, 1);
        EXPECT_EQ(t.editor.followQuietReads, c.quietReads);
        // The two advances bracket the delay: nothing is read 0.01 s before it ends, and the read
        // is there 0.01 s after.
        t.context.advance(t.context.sessionTimings.followProgramChangeReadDelay - 0.01);
        EXPECT_TRUE(t.editor.presetReads.empty());
        t.context.advance(0.02);
        EXPECT_EQ(t.editor.presetReads, c.delayedReads);
        EXPECT_FALSE(t.selection.hasFollowReadWaiting());
    }
}

TEST(ProgramSelection, AFollowReadWaitsForAnOlderDumpStillArrivingAndKeepsTheDevicesEchoesOut)
{
    Selection t;
    t.selection.frontPanelChanged(1, 5, 1, false, std::nullopt, 2, "");
    // Set after the change, so the delayed read is already scheduled. The busy ingress is noticed
    // when the read falls due, and the read then becomes a quiet read.
    t.ingressEditor.receiving = true; // an older Current Edit Buffer is still streaming when the read is due
    t.context.advance(t.context.sessionTimings.followProgramChangeReadDelay + 0.01);
    const std::string strict = "Follow PCM found an older Current Edit Buffer still streaming; entering strict "
                               "quiescence before ";
    // The notice must appear exactly once, however often the stream is checked while it goes on.
    EXPECT_EQ(std::count_if(t.context.logLines.begin(), t.context.logLines.end(),
                            [&](const std::string& line) { return line.starts_with(strict); }),
              1);
    EXPECT_TRUE(t.editor.presetReads.empty());
    EXPECT_EQ(t.editor.followQuietReads, std::vector<int>{t.selection.followGeneration()});
    // The 1.25 s window was opened when the read fell due, about 0.01 s before the present time,
    // and the tolerance covers that gap.
    EXPECT_NEAR(t.ingress.hardwareFeedbackIgnoredUntil(), t.context.now() + 1.25, 0.02)
        << "the device's echoes of the reselection are not followed";
}

TEST(ProgramSelection, TheEditorsOwnEchoIsNoFrontPanelChange)
{
    Selection t;
    t.send(1, 5);
    t.selection.frontPanelChanged(1, 5, 1, false, std::nullopt, std::nullopt, "");
    EXPECT_TRUE(t.context.logged("Ignored app Program Change echo; the originating action owns its follow-up"));
    EXPECT_FALSE(t.editor.playing);
    // The guard lasts its while; then the same program from the front panel is followed.
    t.confirm(0);
    t.context.advance(t.context.sessionTimings.appProgramSelectionEchoGuardDuration + 0.01);
    t.selection.frontPanelChanged(1, 5, 1, false, std::nullopt, std::nullopt, "");
    EXPECT_TRUE(t.editor.playing);
}

TEST(ProgramSelection, AFrontPanelChangeSupersedesTheEditorsSendAndIsReassertedAfterIt)
{
    Selection t;
    t.send(0, 12);
    t.selection.frontPanelChanged(1, 5, 1, false, std::nullopt, std::nullopt, "");
    EXPECT_TRUE(t.selection.holdsDeviceSynchronization());
    EXPECT_TRUE(t.selection.isUnsettled());
    EXPECT_TRUE(t.context.logged("Queued latest external selection P1 0.5 after an older editor MIDI write"));
    // The panel's choice must wait for the older write to finish. Sent now, it would join the wire
    // while 0:12 is still unconfirmed.
    ASSERT_EQ(t.editor.selectionWire.size(), 1u);

    // One confirmation does two things: it ends the overtaken send without calling its completion,
    // and it puts the panel's 1:5 on the wire as the second entry.
    t.confirm(0);
    EXPECT_TRUE(t.completed.empty()) << "the superseded send's completion is not called";
    EXPECT_TRUE(t.context.logged("Suppressed completion of a Program Change superseded by the PCM front panel"));
    ASSERT_EQ(t.editor.selectionWire.size(), 2u);
    EXPECT_EQ(std::pair(t.editor.selectionWire[1].bank, t.editor.selectionWire[1].program),
              std::pair(uint8_t(1), uint8_t(5)));

    // Device synchronization is held until the reasserted selection is confirmed too, and the
    // follow read comes the settle delay after that.
    t.confirm(1);
    EXPECT_FALSE(t.selection.holdsDeviceSynchronization());
    t.context.advance(t.context.sessionTimings.followProgramChangeReadDelay + 0.01);
    EXPECT_EQ(t.editor.presetReads, (std::vector<Read>{{PCMLibraryPreset{1, 5, "", ""}, {}, {}, false}}));
}

TEST(ProgramSelection, WatchdogsEndWhatTheOutputNeverConfirms)
{
    {
        SCOPED_TRACE("the editor's send");
        Selection t;
        t.send(0, 12);
        t.context.advance(t.context.sessionTimings.programSelectionCompletionTimeout);
        ASSERT_EQ(t.completed.size(), 1u);
        EXPECT_TRUE(t.completed[0].failed());
        EXPECT_TRUE(t.context.logged("Program Change transport completion watchdog expired for bank 0, program 12"));
        EXPECT_FALSE(t.selection.hasSendsInFlight());
        // The watchdog has already reported a failure, so the late confirmation must not complete
        // the same send twice.
        t.confirm(0);
        EXPECT_EQ(t.completed.size(), 1u);
        EXPECT_TRUE(
            t.context.logged("Ignored late Program Change transport completion after its send owner had ended"));
        EXPECT_TRUE(t.selection.wasRecentlySelectedByApp(0, 12)) << "the device may still have taken it";
    }
    {
        SCOPED_TRACE("a scalar write that never reports back");
        Selection t;
        t.editor.scalarSending = true;
        t.selection.frontPanelChanged(1, 5, 1, false, std::nullopt, std::nullopt, "");
        t.context.advance(t.context.sessionTimings.scalarMessageCompletionTimeout + 0.02);
        EXPECT_TRUE(t.editor.selectionWire.empty()) << "the write may still be sending";
        EXPECT_TRUE(t.selection.holdsDeviceSynchronization());

        // Clearing the flag reports nothing by itself. The watchdog started by the next selection
        // finds the write finished and releases the wait, sending program 6 and dropping the
        // earlier 5.
        t.editor.scalarSending = false;
        t.selection.frontPanelChanged(1, 6, 1, false, std::nullopt, std::nullopt, "");
        t.context.advance(t.context.sessionTimings.scalarMessageCompletionTimeout + 0.02);
        EXPECT_TRUE(t.context.logged("Scalar send completion watchdog released the latest external selection"));
        ASSERT_EQ(t.editor.selectionWire.size(), 1u);
        EXPECT_EQ(int(t.editor.selectionWire[0].program), 6) << "only the latest selection is reasserted";
    }
}

TEST(ProgramSelection, AFollowedSelectionNoSlotNamesIsNamedByItsWireBank)
{
    // Bank 6 has no panel name here, so the raw numbers are shown, where bank 1, program 5 is
    // logged as "P1 0.5".
    EXPECT_EQ(wireLocationText({6, 12}), "wire bank 6, program 12");
}

} // namespace
} // namespace ostrel
