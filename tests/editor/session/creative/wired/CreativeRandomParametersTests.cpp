#include "CreativeTestSupport.h"
#include "library/wired/PresetLoadsOf.h"
#include "link/wired/LinkOf.h"
#include "reading/wired/ReadsOf.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel {
namespace {
using namespace sessiontest;

// Randomizing a sound the editor holds ends a start-up read that is only scheduled and any read
// that belongs to no preset. The emulator session does not reach that pair through the view (the
// read after a reconnect already counts as running, so the request waits for it), so this stays
// on the session.
TEST(CreativeRandomParameters, PreparingCancelsUnlocatedReadsAndWaitsForALoadingPreset)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(0, 1), effectNamed("Start"));
    PresetLoadsOf(s).awaitBuffer(factorySlot(0, 2), {});
    EXPECT_FALSE(partsOf(s).creative.randomParameters().prepare());
    EXPECT_EQ(s.readStatus(), "Finish loading the selected PCM preset before randomizing its parameters.");
    PresetLoadsOf(s).dropAwaitedBuffer();

    partsOf(s).reading.startupRead().readinessChanged(); // the start-up read is scheduled
    ASSERT_TRUE(partsOf(s).reading.startupRead().isScheduled());
    ReadsOf(s).arm(std::nullopt, std::nullopt, false);
    const Seconds now = h.queue.now();
    EXPECT_TRUE(partsOf(s).creative.randomParameters().prepare());
    EXPECT_FALSE(ReadsOf(s).token());
    EXPECT_FALSE(s.isReadingCurrentBuffer());
    EXPECT_DOUBLE_EQ(IngressOf(s).unsolicitedEffectsIgnoredUntil(), now + 0.75 + 3.5);
    EXPECT_TRUE(logContains(s, "Cancelled the scheduled startup Current Edit Buffer read before Random Parameters"));
    EXPECT_TRUE(logContains(s, "Cancelled an unlocated Current Edit Buffer read before Random Parameters"));
    EXPECT_FALSE(partsOf(s).reading.startupRead().isScheduled());
    h.advance(1);
    EXPECT_FALSE(partsOf(s).reading.quiescence().pending()) << "the start-up read did not start";
    EXPECT_FALSE(ReadsOf(s).token());
    EXPECT_EQ(s.effect(), effectNamed("Start")) << "the cancelled read's reply is not applied";
}

} // namespace
} // namespace ostrel
