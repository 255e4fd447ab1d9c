/*
 * Follows one parameter edit from the session to the simulated transport. An accepted edit changes
 * the effect, adds an undo step and asks for a write; the write is then clamped, dropped as a
 * repeat, held after a program change or sent. The tests read both ends, the effect and the
 * decoded messages, because an edit can stay in the effect although nothing was sent. The last two
 * cover reverting a parameter and what replacing the whole effect resets.
 */
#include "LiveTestSupport.h"

#include "midi/MIDITransportError.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// Expected word for word as the read status when a parameter without a known range is edited.
const std::string readOnlyText =
    "This parameter is read-only until the measured device map or PCM 0x16 provides its range and active flags.";

TEST(LiveParameterWrite, AnEditIsStoredRecordedAndWrittenOnce)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(77));
    // 150 passes here because this parameter was measured up to 200; the patchable one above ends
    // at 100.
    s.parts().soundEdits.setParameter(PCMParameterType::nonPatchable, 3, plain(150));
    ASSERT_TRUE(s.effect());
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(77));
    // Type 2 entries compare as bare numbers, while type 1 entries are PCMParameterValue objects.
    EXPECT_EQ(s.effect()->type2Parameters[3], 150);
    EXPECT_EQ(h.undoCount(), 2u);
    const auto values = h.sentValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].type, PCMParameterType::patchable);
    EXPECT_EQ(values[0].offset, 12);
    EXPECT_EQ(values[0].value, plain(77));
    EXPECT_EQ(values[1].type, PCMParameterType::nonPatchable);
    EXPECT_EQ(values[1].value, plain(150));
    EXPECT_TRUE(logContains(s, "Sent Live patchable #12 ("));
    EXPECT_TRUE(logContains(s, "Sent Live nonPatchable #3 ("));
    EXPECT_EQ(s.parts().displayRefresh.pendingValues().at({1, 12}), plain(77));

    // The same value again changes nothing and sends nothing; a refused value leaves the effect.
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(77));
    // Offset 40 has no entry in the harness metadata, so the edit is refused before the effect,
    // the undo history or the transport is touched.
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 40, plain(1));
    EXPECT_EQ(h.undoCount(), 2u);
    EXPECT_EQ(h.sentValues().size(), 2u);
    EXPECT_EQ(s.readStatus(), readOnlyText);
}

TEST(LiveParameterWrite, OfflineEditsStayLocalAndTheSendRefusesSilently)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().offline.restore(true);
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(60));
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(60));
    EXPECT_EQ(h.undoCount(), 1u);
    h.queue.runUntilIdle();
    EXPECT_TRUE(h.fake->sentSysEx().empty());

    // An offline sound waiting to be sent holds live writes off too.
    s.parts().offline.restore(false);
    s.parts().offline.setSoundAwaitsSend(true);
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(61));
    EXPECT_TRUE(h.fake->sentSysEx().empty());
}

TEST(LiveParameterWrite, AFailedSendShowsTheTransportError)
{
    LiveHarness h;
    auto& s = h.s();
    // Set before the edit, since the send takes its result from here. Running the queue afterwards
    // lets the failure reach the session.
    h.fake->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotFound());
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(9));
    h.queue.runUntilIdle();
    const std::string text = MIDITransportError::destinationNotFound().what();
    // The user sees the bare transport text; the log line adds the prefix.
    EXPECT_EQ(s.errorText(), text);
    EXPECT_TRUE(logContains(s, "Send failed: " + text));
    // The edit itself stays.
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(9));
}

TEST(LiveParameterWrite, RepeatsWithinAQuarterSecondAreDropped)
{
    LiveHarness h;
    auto& s = h.s();
    // Calls the writer directly. Going through setParameter would stop an unchanged value earlier,
    // and the repeat filter would not be tested.
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(40));
    h.queue.advance(0.1);
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(40)); // dropped
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(41)); // another value goes
    h.queue.advance(0.1);
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(900)); // clamped to 100
    h.queue.advance(0.1);
    // The filter compares values after clamping: 900 went out as 100, so 100 is a repeat.
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(100)); // equal after clamping: dropped
    // Moves the clock to 0.55 s. The last 100 was sent at 0.2 s and its dropped repeat came at 0.3
    // s.
    h.queue.advance(0.25);
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(100)); // a quarter second later: sent
    std::vector<uint16_t> values;
    for (const auto& m : h.sentValues())
        values.push_back(m.value.absoluteValue());
    EXPECT_EQ(values, (std::vector<uint16_t>{40, 41, 100, 100}));

    // A value reported by the device clears the filter.
    s.parts().soundEdits.applyEchoedValue(PCMParameterType::patchable, 12, plain(3));
    // Sent with no time passed since the previous 100. The value 3 from the device means the PCM
    // no longer holds 100, so dropping this write would leave it out of step.
    s.parts().liveEdits.writeParameter(PCMParameterType::patchable, 12, plain(100));
    EXPECT_EQ(h.sentValues().size(), 5u);
}

TEST(LiveParameterWrite, WritesDuringTheSettleWindowGoOutLatestFirstAfterIt)
{
    struct Case {
        MIDIOutputLinkKind link;
        uint64_t spacingNanoseconds;
    };
    // The link kind sets the gap between queued writes: 4 ms for wired or USB, 12 ms for
    // Bluetooth.
    for (const auto& c : {Case{MIDIOutputLinkKind::wiredOrUSB, 4'000'000}, Case{MIDIOutputLinkKind::bluetooth, 12'000'000}}) {
        LiveHarness h;
        auto& s = h.s();
        h.fake->setSelectedDestinationLinkKind(c.link);
        s.parts().programSelection.send(0, 12, 1, {});
        h.queue.advance(0.5);
        s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(10));
        s.parts().soundEdits.setParameter(PCMParameterType::patchable, 20, plain(21));
        s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(11));
        EXPECT_TRUE(h.sentValues().empty());
        // Three edits are held but the notice is logged once, so a fast drag does not flood the
        // log.
        EXPECT_EQ(logCount(s, "Deferred live edits for 2.00 s until the PCM accepts writes after the Program Change"), 1);
        h.queue.advance(2.5);
        const auto values = h.sentValues();
        ASSERT_EQ(values.size(), 2u);
        // Offset 12 was queued first, but its second edit replaced 10 with 11 and moved it behind
        // offset 20. One write per parameter remains, ordered by latest edit.
        EXPECT_EQ(values[0].offset, 20);
        EXPECT_EQ(values[1].offset, 12);
        EXPECT_EQ(values[1].value, plain(11));
        const auto& at = h.fake->sentSysExEnqueueNanoseconds();
        ASSERT_GE(at.size(), 2u);
        // Measured from the end of the list, because the two writes are the last messages sent and
        // others may come before them.
        EXPECT_EQ(at[at.size() - 1] - at[at.size() - 2], c.spacingNanoseconds);
    }
}

TEST(LiveParameterWrite, ANewSelectionDropsTheQueuedWrites)
{
    LiveHarness h;
    auto& s = h.s();
    s.parts().programSelection.send(0, 12, 1, {});
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(10));
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 20, plain(21));
    h.queue.advance(1.0);
    // Selects another program while both writes wait. They were meant for the previous sound and
    // would otherwise change the new one.
    s.parts().programSelection.send(0, 13, 1, {});
    EXPECT_TRUE(logContains(s, "Dropped 2 deferred live edit(s): another program was selected"));
    // Well past the settle window, which shows that the writes are gone and not merely postponed.
    h.queue.advance(5.0);
    EXPECT_TRUE(h.sentValues().empty());
}

TEST(LiveParameterWrite, RevertGoesToTheLoadedValueThenToTheFactoryValue)
{
    LiveHarness h;
    auto& s = h.s();
    PCMEffect loaded = *s.effect();
    // Three values keep the steps apart: 30 as loaded, 70 in the factory sound and 50 for the
    // user's edit.
    loaded.type1Parameters[12] = plain(30);
    PCMEffect factory = loaded;
    factory.type1Parameters[12] = plain(70);
    s.setEffect(loaded);
    s.parts().soundIdentity.setLoadedEffectBaseline(loaded);
    s.parts().factoryOrigin.set(FoundFactoryOrigin{loaded, PCMLibraryPreset{0, 1, "Origin", "Halls"}, factory});
    s.parts().soundEdits.setParameter(PCMParameterType::patchable, 12, plain(50));
    h.queue.advance(0.7); // apart enough to be undo steps of their own

    EXPECT_TRUE(s.parts().soundEdits.parameterDiffersFromBaseline(PCMParameterType::patchable, 12));
    // False at 50 although the value differs from the loaded one, and true once 30 is back and the
    // factory's 70 is the next target. The same revert call serves both steps.
    EXPECT_FALSE(s.parts().soundEdits.canRevertParameterToBaseline(PCMParameterType::patchable, 12));
    s.parts().soundEdits.revertParameterToBaseline(PCMParameterType::patchable, 12);
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(30));

    EXPECT_FALSE(s.parts().soundEdits.parameterDiffersFromBaseline(PCMParameterType::patchable, 12));
    EXPECT_TRUE(s.parts().soundEdits.canRevertParameterToBaseline(PCMParameterType::patchable, 12));
    h.queue.advance(0.7);
    s.parts().soundEdits.revertParameterToBaseline(PCMParameterType::patchable, 12);
    EXPECT_EQ(s.effect()->type1Parameters[12], plain(70));
    // The edit and both reverts each count, so a revert can itself be undone.
    EXPECT_EQ(h.undoCount(), 3u);
    EXPECT_EQ(h.sentValues().back().value, plain(70));
}

TEST(LiveParameterWrite, TheEffectSetterPublishesChangesOnlyAndEndsMetadataOnANewAlgorithm)
{
    LiveHarness h;
    auto& s = h.s();
    int announcements = 0;
    auto watch = s.publishedEffect().sink([&](const auto&) { ++announcements; });
    const uint64_t generation = s.parts().liveEdits.state().expertParameterEffectGeneration;
    s.parts().liveEdits.beginGesture({1, 12});
    s.setEffect(s.effect());
    EXPECT_EQ(announcements, 0);
    // Setting an equal effect announces nothing, yet it still raises the generation and ends open
    // gestures. Work tied to the earlier generation can thus tell that the effect was set again.
    EXPECT_EQ(s.parts().liveEdits.state().expertParameterEffectGeneration, generation + 1);
    EXPECT_TRUE(s.parts().liveEdits.state().expertParameterGestures.empty());

    s.parts().metadataDiscovery.setToken(s.makeToken());
    s.parts().parameterDisplayTexts.setValuesAreTheDevicesOwn(true);
    s.setEffect(effectNamed("Live", 1)); // same algorithm: discovery goes on
    EXPECT_TRUE(s.parts().metadataDiscovery.token());
    // A new algorithm gives the offsets other meanings, so the discovery token and the mark on the
    // display texts are both cleared.
    s.setEffect(effectNamed("Other", 3));
    EXPECT_FALSE(s.parts().metadataDiscovery.token());
    EXPECT_FALSE(s.parts().parameterDisplayTexts.valuesAreTheDevicesOwn());
}

} // namespace
} // namespace ostrel
