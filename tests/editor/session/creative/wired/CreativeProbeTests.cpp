#include "CreativeTestSupport.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "midi/MIDITransportError.h"

namespace ostrel {
namespace {
using namespace sessiontest;

using RouteClass = CreativeProductProofRouteClass;

// The VOR 91 identification before a Random FX start is on the emulator
// (e2e/CreativeProbeE2ETests.cpp). These two stay on the session: the MD-BT01's move between its
// direct and system ports is given here by the route class, which the emulator's routes do not
// take, and the edited sound changes under a waiting probe only from inside the session (a Read
// PCM asked meanwhile ends the probe at once).
TEST(CreativeProbe, TheMDBT01HandoffKeepsWaitingButDoesNotExtendTheWait)
{
    for (const bool handoff : {true, false}) {
        SCOPED_TRACE(handoff ? "direct to system ports" : "another interface");
        CreativeHarness h;
        auto& s = h.s();
        partsOf(s).link.productProof().setRouteClassOverride(RouteClass::directMDBT01);
        s.transport().selectSource("bt-in");
        s.transport().selectDestination("bt-out");
        h.advance(0);
        h.hold(factorySlot(6, 7), effectNamed("Start"));
        h.device.dropNextReplies(2);
        partsOf(s).creative.actions().randomFX(0, {});
        h.advance(1.0);

        partsOf(s).link.productProof().setRouteClassOverride(handoff ? RouteClass::coreMIDIMDBT01
                                                                         : RouteClass::other);
        s.transport().selectSource(handoff ? "core-in" : "usb-in");
        s.transport().selectDestination(handoff ? "core-out" : "usb-out");
        h.advance(0);
        if (!handoff) {
            EXPECT_FALSE(partsOf(s).creative.actions().probe());
            EXPECT_EQ(s.readStatus(), "Random FX was not started because the MIDI route changed.");
            continue;
        }
        ASSERT_TRUE(partsOf(s).creative.actions().probe());
        EXPECT_EQ(s.readStatus(), "Random FX is waiting for VOR 91 identification after the MD-BT01 MIDI handoff…");
        EXPECT_TRUE(logContains(s, "Continued Random FX PCM91 product probe across the MD-BT01 direct/ALSA handoff"));
        EXPECT_EQ(h.vor91IdentificationRequests(), 2);
        h.advance(0.45);
        EXPECT_TRUE(partsOf(s).creative.actions().probe());
        h.advance(0.1);
        EXPECT_FALSE(partsOf(s).creative.actions().probe());
        EXPECT_EQ(s.readStatus(),
                  "Random FX was not started because no matching product 0x11 response arrived before the timeout.");
    }
}

TEST(CreativeProbe, AProofAfterTheEditorMovedOnDoesNotStartTheAction)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(6, 7), effectNamed("Start"));
    partsOf(s).creative.actions().randomFX(0, {});
    s.setEffect(effectNamed("Read Meanwhile"));
    h.advance(0.1);
    EXPECT_TRUE(partsOf(s).link.productProof().isVOR91Proven());
    EXPECT_FALSE(partsOf(s).creative.actions().probe());
    EXPECT_FALSE(partsOf(s).creative.actions().transaction());
    EXPECT_EQ(s.readStatus(), "Random FX was not started because Read PCM was still establishing the current preset "
                              "while identification was pending.");
    EXPECT_TRUE(h.programChanges().empty());
}

} // namespace
} // namespace ostrel
