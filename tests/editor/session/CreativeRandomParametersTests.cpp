#include "CreativeTestSupport.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"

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
    s.parts().library.presetLoads().awaitBuffer(factorySlot(0, 2), {});
    EXPECT_FALSE(s.parts().creative.randomParameters().prepare());
    EXPECT_EQ(s.readStatus(), "Finish loading the selected PCM preset before randomizing its parameters.");
    s.parts().library.presetLoads().dropAwaitedBuffer();

    s.parts().reading.startupRead().readinessChanged(); // the start-up read is scheduled
    ASSERT_TRUE(s.parts().reading.startupRead().isScheduled());
    s.parts().reading.reads().arm(std::nullopt, std::nullopt, false);
    const Seconds now = h.queue.now();
    EXPECT_TRUE(s.parts().creative.randomParameters().prepare());
    EXPECT_FALSE(s.parts().reading.reads().token());
    EXPECT_FALSE(s.isReadingCurrentBuffer());
    EXPECT_DOUBLE_EQ(s.parts().link.ingress().unsolicitedEffectsIgnoredUntil(), now + 0.75 + 3.5);
    EXPECT_TRUE(logContains(s, "Cancelled the scheduled startup Current Edit Buffer read before Random Parameters"));
    EXPECT_TRUE(logContains(s, "Cancelled an unlocated Current Edit Buffer read before Random Parameters"));
    EXPECT_FALSE(s.parts().reading.startupRead().isScheduled());
    h.advance(1);
    EXPECT_FALSE(s.parts().reading.quiescence().pending()) << "the start-up read did not start";
    EXPECT_FALSE(s.parts().reading.reads().token());
    EXPECT_EQ(s.effect(), effectNamed("Start")) << "the cancelled read's reply is not applied";
}

} // namespace
} // namespace ostrel
