/*
 * Drives Random FX and Wild FX starts that must first learn which product answers on the MIDI
 * route, because the editor stands in a protected factory bank. Such a start leaves a probe
 * instead of a transaction and sends one identification request; the matching answer turns the
 * waiting probe into a real start, while a timeout, a failed send, a route change or another
 * program ends it. Each test puts the editor on a slot, starts an action, moves virtual time with
 * advance and reads the probe, transaction, status, error and log.
 */
#include "CreativeTestSupport.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "midi/MIDITransportError.h"

namespace ostrel {
namespace {
using namespace sessiontest;

using RouteClass = CreativeProductProofRouteClass;

TEST(CreativeProbe, OnlyAStartInTheProtectedBanksOnAnUnprovenRouteIsIdentifiedFirst)
{
    struct Case {
        const char* name;
        uint8_t bank;
        bool proven;
        bool probes;
    };
    // Banks count from zero, so bank 6 is P6, and factorySlot(6, 7) is P6 0.7. The first two rows
    // show that either condition alone avoids the probe: a proven route, or a bank outside P5–P8.
    const Case cases[] = {
        {"P6 on a proven VOR 91", 6, true, false},
        {"P2 needs no VOR 91", 2, false, false},
        {"P6 on an unproven route", 6, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreativeHarness h;
        auto& s = h.s();
        h.hold(factorySlot(c.bank, 7), effectNamed("Start"));
        // The proof has to be in place before randomFX, which decides at once whether to ask the
        // device.
        if (c.proven)
            h.proveVOR91();
        s.parts().creativeActions.randomFX(0, {});
        EXPECT_EQ(h.vor91IdentificationRequests(), c.probes ? 1 : 0);
        EXPECT_EQ(s.parts().creativeActions.probe().has_value(), c.probes);
        // A start leaves a probe or a transaction, not both. The session is busy either way, so
        // code that only looks for a transaction would miss a waiting probe.
        EXPECT_EQ(s.parts().creativeActions.transaction().has_value(), !c.probes);
        EXPECT_TRUE(s.parts().creativeActions.isBusy());
    }

    // Only the factory base says P6: nothing can reselect it, so the route is asked.
    CreativeHarness h;
    auto& s = h.s();
    s.setEffect(effectNamed("Based on P6"));
    // Only the bank is forced to 6; the program is handed back as it was.
    s.parts().soundIdentity.setActiveFactoryBase(6, s.parts().soundIdentity.activeFactoryBaseProgram());
    s.parts().creativeActions.randomFX(0, {});
    EXPECT_TRUE(s.parts().creativeActions.probe());
}

TEST(CreativeProbe, AVOR91AnswerStartsTheWaitingActionAgain)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(6, 7), effectNamed("Start"));
    // Undo must be on offer before the start, or its absence during the probe would prove nothing.
    seedHistoryStep(s, "Parameter");
    s.parts().undoRedoAvailability.refresh();
    ASSERT_TRUE(s.parts().undoRedoAvailability.offersUndo());

    // The result is empty because no preset has been picked yet; it does not mean that the action
    // was given up.
    EXPECT_FALSE(s.parts().creativeActions.randomFX(0, {}));
    EXPECT_EQ(s.readStatus(), "Identifying VOR 91 before starting Random FX…");
    EXPECT_FALSE(s.parts().undoRedoAvailability.offersUndo()) << "no Undo while the probe waits";
    EXPECT_EQ(newestLog(s), "Random FX PCM91 product probe: one Effect Information request");
    const auto& request = h.wire->sentSysEx().back();
    EXPECT_EQ(request, PCM91SysEx::requestEffectInformation(0, PCMProductID::pcm91, 0, 0));
    // Nothing may move the device off its preset until the answer is in.
    EXPECT_TRUE(h.programChanges().empty());

    // A tenth of a second covers the reply and the restart, so the probe is gone and the
    // transaction exists within the same step.
    h.advance(0.1);
    EXPECT_TRUE(s.parts().productProof.isVOR91Proven());
    EXPECT_FALSE(s.parts().creativeActions.probe());
    ASSERT_TRUE(s.parts().creativeActions.transaction()) << s.readStatus().value_or("");
    // The restarted action must still be undoable; the detour through the probe may not cost the
    // user the history step.
    EXPECT_TRUE(s.parts().creativeActions.transaction()->recordsHistory);
    EXPECT_EQ(h.programChanges().size(), 1u);
    EXPECT_FALSE(s.errorText());
}

TEST(CreativeProbe, NoProofInTimeOrAFailedSendLeavesTheBanksProtected)
{
    struct Case {
        const char* name;
        std::function<void(CreativeHarness&)> arrange;
        std::string reason;
        std::string error;
    };
    // The reason is shared by the status and the log line, while the error is spelled out per case
    // because its advice differs between a timeout and a failed send.
    const Case cases[] = {
        {"a silent device", [](CreativeHarness& h) { h.device.dropNextReplies(1); },
         "no matching product 0x11 response arrived before the timeout",
         "Random FX timed out while identifying VOR 91. Factory banks P5–P8 remain protected; try again after the MIDI "
         "route settles."},
        {"a PCM 90 does not answer the VOR 91 format",
         [](CreativeHarness& h) { h.device.product = PCMProductID::pcm90; },
         "no matching product 0x11 response arrived before the timeout",
         "Random FX timed out while identifying VOR 91. Factory banks P5–P8 remain protected; try again after the MIDI "
         "route settles."},
        {"the request cannot be sent",
         [](CreativeHarness& h) {
             // The transport's own description is appended to the error, so the expected text is
             // built from the same failure instead of being written out.
             h.wire->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotFound());
         },
         "its identification request could not be sent",
         "Random FX could not send the VOR 91 identification request: " +
             MIDISendResult::failure(MIDITransportError::destinationNotFound()).errorDescription()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreativeHarness h;
        auto& s = h.s();
        h.hold(factorySlot(7, 1), effectNamed("Start"));
        // Arranged after the slot is held and before the start, so that the fault meets the
        // identification request.
        c.arrange(h);
        s.parts().creativeActions.randomFX(0, {});
        // Together the steps reach 1.51 s, by which time an unanswered probe must have ended and
        // released the busy state.
        h.advance(1.49);
        h.advance(0.02);
        EXPECT_FALSE(s.parts().creativeActions.probe());
        EXPECT_FALSE(s.parts().creativeActions.isBusy());
        EXPECT_EQ(s.readStatus(), "Random FX was not started because " + c.reason + ".");
        EXPECT_EQ(s.errorText(), c.error);
        EXPECT_TRUE(logContains(s, "Cancelled Creative PCM91 product probe: " + c.reason));
        EXPECT_TRUE(h.programChanges().empty());
    }
}

TEST(CreativeProbe, ASecondStartWhileWaitingIsDropped)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(6, 7), effectNamed("Start"));
    // With the reply dropped and no time advanced, the first probe is still waiting at both later
    // starts.
    h.device.dropNextReplies(1);
    s.parts().creativeActions.randomFX(0, {});
    s.parts().creativeActions.randomFX(0, {});
    EXPECT_EQ(s.readStatus(), "Random FX is already waiting for VOR 91 identification; Random FX was not started.");
    // Repeating the same action only changes the status; a different action, Wild FX below, also
    // raises an error.
    EXPECT_FALSE(s.errorText());
    s.parts().creativeActions.wildFX(0, {});
    EXPECT_EQ(s.readStatus(), "Random FX is already waiting for VOR 91 identification; Wild FX was not started.");
    EXPECT_EQ(s.errorText(),
              "Wait for Random FX to finish identifying the connected PCM before starting Wild FX.");
    EXPECT_EQ(h.vor91IdentificationRequests(), 1);
    // The first action keeps the probe; later starts neither replace it nor send a second request.
    EXPECT_EQ(s.parts().creativeActions.probe()->action, "Random FX");
}

TEST(CreativeProbe, TheMDBT01HandoffKeepsWaitingButDoesNotExtendTheWait)
{
    for (const bool handoff : {true, false}) {
        SCOPED_TRACE(handoff ? "direct to system ports" : "another interface");
        CreativeHarness h;
        auto& s = h.s();
        s.parts().productProof.setRouteClassOverride(RouteClass::directMDBT01);
        s.transport().selectSource("bt-in");
        s.transport().selectDestination("bt-out");
        // Lets the session take in the new route without using up any virtual time, so the wait
        // measured below starts clean.
        h.advance(0);
        h.hold(factorySlot(6, 7), effectNamed("Start"));
        // One dropped reply for the request on the first route and one for the repeat after the
        // handoff.
        h.device.dropNextReplies(2);
        s.parts().creativeActions.randomFX(0, {});
        h.advance(1.0);

        s.parts().productProof.setRouteClassOverride(handoff ? RouteClass::coreMIDIMDBT01 : RouteClass::other);
        s.transport().selectSource(handoff ? "core-in" : "usb-in");
        s.transport().selectDestination(handoff ? "core-out" : "usb-out");
        h.advance(0);
        if (!handoff) {
            EXPECT_FALSE(s.parts().creativeActions.probe());
            EXPECT_EQ(s.readStatus(), "Random FX was not started because the MIDI route changed.");
            // On an unrelated interface the probe ends at once, so there is no remaining wait to
            // measure.
            continue;
        }
        ASSERT_TRUE(s.parts().creativeActions.probe());
        EXPECT_EQ(s.readStatus(), "Random FX is waiting for VOR 91 identification after the MD-BT01 MIDI handoff…");
        EXPECT_TRUE(logContains(s, "Continued Random FX PCM91 product probe across the MD-BT01 direct/ALSA handoff"));
        // The new ports have not been asked yet, hence a second request within the same wait.
        EXPECT_EQ(h.vor91IdentificationRequests(), 2);
        // The wait counts from the first request: 1.0 + 0.45 = 1.45 s is still inside it, and
        // another 0.1 s, 1.55 s in all, is past it. Had the handoff restarted the clock, only 0.55
        // s would have passed and the probe would still be there.
        h.advance(0.45);
        EXPECT_TRUE(s.parts().creativeActions.probe());
        h.advance(0.1);
        EXPECT_FALSE(s.parts().creativeActions.probe());
        EXPECT_EQ(s.readStatus(),
                  "Random FX was not started because no matching product 0x11 response arrived before the timeout.");
    }
}

TEST(CreativeProbe, AProofAfterTheEditorMovedOnDoesNotStartTheAction)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(6, 7), effectNamed("Start"));
    s.parts().creativeActions.randomFX(0, {});
    // Replaces the sound while the answer is on its way, so the state the user started from no
    // longer exists.
    s.setEffect(effectNamed("Read Meanwhile"));
    h.advance(0.1);
    // The proof itself is kept, since it concerns the route; only the waiting action is dropped.
    EXPECT_TRUE(s.parts().productProof.isVOR91Proven());
    EXPECT_FALSE(s.parts().creativeActions.probe());
    EXPECT_FALSE(s.parts().creativeActions.transaction());
    EXPECT_EQ(s.readStatus(), "Random FX was not started because Read PCM was still establishing the current preset "
                              "while identification was pending.");
    EXPECT_TRUE(h.programChanges().empty());
}

TEST(CreativeProbe, AProgramChosenOnTheFrontPanelEndsTheWait)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(6, 7), effectNamed("Start"));
    // Without a reply, and with just 0.1 s passing, the front panel selection is the only thing
    // here that can end the wait.
    h.device.dropNextReplies(1);
    s.parts().creativeActions.randomFX(0, {});
    h.device.selectFromFrontPanel(3, 4);
    h.advance(0.1);
    EXPECT_FALSE(s.parts().creativeActions.probe());
    EXPECT_TRUE(logContains(s, "Cancelled Creative PCM91 product probe: the PCM selected another program"));
    EXPECT_EQ(s.errorText(), "Random FX stopped while identifying VOR 91 because the PCM selected another program. Wait "
                             "for the MIDI route and current preset to settle, then try again.");
    EXPECT_TRUE(h.programChanges().empty());
}

} // namespace
} // namespace ostrel
