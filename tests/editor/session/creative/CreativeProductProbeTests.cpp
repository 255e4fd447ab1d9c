/*
 * Checks the step that identifies the connected device before a Creative action may start.
 * identify parks the action in CreativeActions and puts one request on a held wire; a test then
 * completes the send, reports a proof or lets time pass, and looks at whether the action resumed
 * or was cancelled with a reason. Deadlines and deferred work run on a manual queue when the test
 * advances it.
 */
#include "editor/session/creative/CreativeProductProbe.h"

#include "../metadata/QueueContext.h"
#include "FakeCreativeHost.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// Two hosts keep the sides apart: the probe sees what a test arranges in editor, while
// CreativeActions works on actionsEditor. queue comes first because context and probe are built
// with it.
struct Fixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeCreativeHost actionsEditor{context};
    FakeCreativeHost editor{context};
    ObservableObject owner;
    CreativeActions actions{context, actionsEditor, actionsEditor, owner, startup, randomParameters};
    CreativeStartup startup{context, actionsEditor, actionsEditor, actions};
    RandomParameters randomParameters{context, actionsEditor, actionsEditor, actions};
    // The host also has a member named send, the held scalar transition, so the wire's send must
    // be reached through its class name.
    CreativeProductProbe probe{context, editor, editor, actions, queue, editor.HeldRequestWire::send()};
    int resumed = 0;

    Fixture()
    {
        editor.unavailableReason = [](bool, bool) { return std::string("no MIDI output is selected"); };
    }
    // Returns true when the start is held back, by a new request or by one already pending, and
    // false when the caller may go on at once. editor.state is the state that a later proof is
    // checked against.
    bool identify(const std::string& action = "Random FX")
    {
        return probe.identifyBeforeStart(editor.state, action, [this] { ++resumed; });
    }
    // Completes the newest request, which after a handoff is the second one. A request must
    // already be on the wire, or back() has no element.
    void confirmSend() { editor.wire.back().done(MIDISendResult{}); }
};

TEST(CreativeProductProbe, OnlyAnUnprovenRouteUnderAProtectedSoundIsAsked)
{
    struct Case {
        const char* name;
        std::function<void(FakeCreativeHost&)> arrange;
        bool asks;
    };
    // The first case leaves the fixture as it is, with all conditions for asking met. Each other
    // case changes a single one, which is enough to skip the request.
    const Case cases[] = {
        {"protected bank, unproven route", [](FakeCreativeHost&) {}, true},
        {"already proven", [](FakeCreativeHost& e) { e.vor91 = true; }, false},
        {"the start can be put back",
         [](FakeCreativeHost& e) {
             e.restorable = PCMLibraryPreset{6, 7};
         },
         false},
        {"no protected bank", [](FakeCreativeHost& e) { e.protectedBank = false; }, false},
        {"no route", [](FakeCreativeHost& e) { e.route.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f.editor);
        EXPECT_EQ(f.identify(), c.asks);
        EXPECT_EQ(f.actions.probe().has_value(), c.asks);
        EXPECT_EQ(f.actions.busy().get(), c.asks);
        ASSERT_EQ(f.editor.wire.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(f.editor.wire[0].bytes, PCM91SysEx::requestEffectInformation(0, PCMProductID::pcm91, 0, 0));
            EXPECT_EQ(f.context.statuses.back(), "Identifying VOR 91 before starting Random FX…");
            EXPECT_EQ(f.context.logLines.back(), "Random FX PCM91 product probe: one Effect Information request");
        }
    }
}

TEST(CreativeProductProbe, ASecondStartWhileWaitingIsDropped)
{
    Fixture f;
    ASSERT_TRUE(f.identify());
    // Asking again for the same action also returns true, which holds its caller back, but is told
    // in the status alone. A different action raises an alert as well.
    EXPECT_TRUE(f.identify());
    EXPECT_EQ(f.context.statuses.back(), "Random FX is already waiting for VOR 91 identification; Random FX was not "
                                         "started.");
    EXPECT_FALSE(f.context.alert);
    EXPECT_TRUE(f.identify("Wild FX"));
    EXPECT_EQ(f.context.statuses.back(),
              "Random FX is already waiting for VOR 91 identification; Wild FX was not started.");
    EXPECT_EQ(f.context.alert, "Wait for Random FX to finish identifying the connected PCM before starting Wild FX.");
    EXPECT_EQ(f.editor.wire.size(), 1u);
    EXPECT_EQ(f.actions.probe()->action, "Random FX");
}

// The proof starts the waiting action again on a later turn, only while the editor, the route
// and the Device ID are still the ones it was asked for.
TEST(CreativeProductProbe, AProofResumesTheStartOnlyWhereItWasAsked)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> meanwhile;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"nothing moved", [](Fixture&) {}, std::nullopt},
        {"the route changed", [](Fixture& f) { f.editor.route->key = "other"; },
         "the MIDI route changed during identification"},
        {"the Device ID changed", [](Fixture& f) { f.context.device = 3; },
         "the Device ID changed during identification"},
        {"the editor moved on", [](Fixture& f) { f.editor.state.effect = PCMEffect{}; },
         "Read PCM was still establishing the current preset while identification was pending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.identify());
        f.confirmSend();
        f.probe.proofArrived();
        EXPECT_TRUE(f.actions.probe()) << "nothing without a proof";
        f.editor.vor91 = true;
        f.probe.proofArrived();
        // The change comes after the proof but before the queued turn runs, and it is still
        // noticed. Route, Device ID and editor state are therefore compared on the turn that would
        // resume the action.
        c.meanwhile(f);
        EXPECT_EQ(f.resumed, 0) << "not on the turn of the reply";
        f.queue.advance(0);
        EXPECT_FALSE(f.actions.probe());
        EXPECT_FALSE(f.actions.busy().get());
        EXPECT_EQ(f.resumed, c.reason ? 0 : 1);
        if (c.reason) {
            EXPECT_EQ(f.context.statuses.back(), "Random FX was not started because " + *c.reason + ".");
            EXPECT_EQ(f.context.logLines.back(), "Cancelled Creative PCM91 product probe: " + *c.reason);
        }
        f.queue.advance(5);
        EXPECT_EQ(f.resumed, c.reason ? 0 : 1) << "the closed request does not time out later";
    }
}

TEST(CreativeProductProbe, WithoutAnAnswerInTimeTheBanksStayProtected)
{
    Fixture f;
    ASSERT_TRUE(f.identify());
    f.confirmSend();
    f.queue.advance(1.49);
    EXPECT_TRUE(f.actions.probe());
    f.queue.advance(0.02);
    EXPECT_FALSE(f.actions.probe());
    EXPECT_EQ(f.context.statuses.back(),
              "Random FX was not started because no matching product 0x11 response arrived before the timeout.");
    EXPECT_EQ(f.context.alert, "Random FX timed out while identifying VOR 91. Factory banks P5–P8 remain protected; "
                               "try again after the MIDI route settles.");
    EXPECT_EQ(f.resumed, 0);
}

TEST(CreativeProductProbe, AnMDBT01HandoffAsksAgainWithinTheSameDeadline)
{
    for (const bool handoff : {true, false}) {
        SCOPED_TRACE(handoff ? "the same adapter" : "another interface");
        Fixture f;
        ASSERT_TRUE(f.identify());
        f.confirmSend();
        f.queue.advance(1.0);
        // The route changes at 1.0, partway through the wait. That alone is not enough to ask
        // again: handoffFrom must also name the direct MD-BT01 class, otherwise the call returns
        // false and sends nothing.
        f.editor.route = CreativeProductProbe::Route{"core", "core-in", "core-out",
                                                     CreativeProductProofRouteClass::coreMIDIMDBT01};
        if (handoff)
            f.editor.handoffFrom = CreativeProductProofRouteClass::directMDBT01;
        EXPECT_EQ(f.probe.continueAcrossHandoff(), handoff);
        if (!handoff) {
            EXPECT_EQ(f.editor.wire.size(), 1u);
            continue;
        }
        ASSERT_TRUE(f.actions.probe());
        EXPECT_EQ(f.actions.probe()->route, "core");
        EXPECT_EQ(f.editor.wire.size(), 2u);
        EXPECT_EQ(f.context.statuses.back(),
                  "Random FX is waiting for VOR 91 identification after the MD-BT01 MIDI handoff…");
        f.confirmSend();
        // 1.0 before the handoff and 0.45 after it make 1.45, still inside the limit; another 0.1
        // makes 1.55, past it. Had the handoff restarted the wait, the probe would still be
        // pending then.
        f.queue.advance(0.45);
        EXPECT_TRUE(f.actions.probe());
        f.queue.advance(0.1);
        EXPECT_FALSE(f.actions.probe()) << "the first deadline holds";
    }
}

} // namespace
} // namespace ostrel
