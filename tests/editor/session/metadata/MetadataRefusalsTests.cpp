#include "editor/session/metadata/MetadataRefusals.h"

#include "../SysExFrames.h"
#include "FakeMetadataHost.h"
#include "MetadataRepliesSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

constexpr auto pcm91 = PCMProductID::pcm91;
const PCMSysExHeader declined{pcm91, 0, 0x7C};

// The metadata passes, their reply routing, and the refusals on top of them.
struct Fixture : MetadataRepliesSetup {
    FakeMetadataHost editor;
    MetadataRefusals refusals{context,
                              editor,
                              editor,
                              {discovery, metadataContext, catalog, quarantine, replies, specifications, softRows,
                               names, softRowDisplays, displays, displayTexts}};
};

TEST(MetadataRefusals, AFailureGoesToThePassWithARequestInFlight)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> ask;
        std::string log;
        bool endsQuietly; // without the Failure's closing line
    };
    const Case cases[] = {
        {"the Soft Row catalogue",
         [](Fixture& f) {
             f.softRowDisplays.beginPreflight(f.token);
             ASSERT_FALSE(f.softRowDisplayEditor.sends.empty());
             f.softRowDisplayEditor.confirm();
         },
         "PCM declined optional Soft Row Display 0x24; continuing metadata discovery", false},
        {"a Soft Row Assignment",
         [](Fixture& f) {
             f.context.sound->softRowAssignments = std::vector<uint8_t>(10, 0x10);
             f.softRows.begin(f.token, {});
             ASSERT_FALSE(f.softRowEditor.sends.empty());
             f.softRowEditor.confirm();
         },
         "PCM declined Soft Row Assignment 0x12 slot 1; the unconfirmed row is hidden in Simple", false},
        {"a Custom Control Name",
         [](Fixture& f) {
             f.namesEditor.assignments[0] = 0xE0; // Custom Control 1 on the first Soft Row slot
             f.names.begin(f.token, {});
             ASSERT_FALSE(f.namesEditor.sends.empty());
             f.namesEditor.confirm();
         },
         "PCM declined Custom Control Name 0x1C 0; retaining the 0x24 name", false},
        {"a required Parameter Specification",
         [](Fixture& f) {
             f.specifications.begin(f.token, {{1, 0}});
             ASSERT_FALSE(f.specificationEditor.sends.empty());
             f.specificationEditor.confirm();
         },
         "PCM declined required Parameter Specification 0x16 1:0; it was not cached or skipped", false},
        {"no pass", [](Fixture&) {},
         "Ignored optional metadata Failure outside the active 0x16 response pass or from another route", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.ask(f);
        EXPECT_EQ(f.refusals.failureArrived(declined), c.endsQuietly);
        EXPECT_TRUE(f.context.logged(c.log)) << f.context.logLines.back();
    }
    // Without a discovery the decline is the device's answer to an optional request.
    Fixture f;
    f.discovery.setToken(std::nullopt);
    EXPECT_FALSE(f.refusals.failureArrived(declined));
    EXPECT_EQ(f.context.logLines.back(), "Unmatched PCM Failure response; no active read or register write");
    EXPECT_EQ(f.context.statuses.back(), "PCM declined an optional SysEx request · continuing with local metadata.");
}

TEST(MetadataRefusals, AFailureOffTheDiscoverysRouteOrDeviceIsNoPasssRefusal)
{
    for (const bool offRoute : {true, false}) {
        Fixture f;
        f.specifications.begin(f.token, {{1, 0}});
        f.specificationEditor.confirm();
        f.editor.routeSelected = !offRoute;
        f.refusals.failureArrived(offRoute ? declined : PCMSysExHeader{pcm91, 5, 0x7C});
        EXPECT_EQ(f.context.logLines.back(),
                  "Ignored optional metadata Failure outside the active 0x16 response pass or from another route");
        EXPECT_FALSE(f.specifications.failures().count({1, 0}));
    }
}

TEST(MetadataRefusals, ALateDeclineIsTheQuarantinesOrRestartsTheQuietLaneFirst)
{
    Fixture quarantined;
    quarantined.softRowDisplays.beginPreflight(quarantined.token);
    quarantined.softRowDisplayEditor.confirm();
    quarantined.quarantineEditor.lateReplies = true;
    quarantined.quarantine.arm();
    EXPECT_TRUE(quarantined.refusals.failureArrived(declined));
    EXPECT_EQ(quarantined.context.logLines.back(),
              "Discarded late unkeyed Failure during the cross-algorithm metadata quarantine");
    EXPECT_TRUE(quarantined.softRowDisplays.requestOwner(0)) << "the catalogue request still waits";

    Fixture draining;
    draining.editor.quietWaitRuns = true;
    EXPECT_TRUE(draining.refusals.failureArrived(declined));
    EXPECT_TRUE(draining.context.logLines.empty());
}

TEST(MetadataRefusals, ABrokenCatalogueLeavesItUnavailableAndTheDiscoveryGoingOn)
{
    const std::string broken = "broken";
    Fixture f;
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x24, {127}), broken));
    EXPECT_EQ(f.context.logLines.back(),
              "Ignored malformed Soft Row Display 0x24 outside its metadata request context: broken");
    EXPECT_TRUE(f.editor.proofs.empty());

    f.softRowDisplays.beginPreflight(f.token);
    f.softRowDisplayEditor.confirm();
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x24, {127}), broken));
    EXPECT_EQ(f.editor.proofs, std::vector<PCMProductID>{pcm91});
    EXPECT_EQ(f.softRowDisplayEditor.catalogStates.back(),
              SoftRowCatalogState::unavailable("PCM returned an invalid Soft Row 0x24 reply (broken); catalogue "
                                               "unavailable, parameter metadata discovery continues, and a later "
                                               "valid reply remains accepted"));
    EXPECT_EQ(f.context.logLines.back(), "Rejected optional Soft Row Display 0x24 response: broken");
    EXPECT_FALSE(f.softRowDisplays.requestOwner(0)) << "its request is settled";
    // A product that answers no metadata request is no catalogue at all.
    EXPECT_FALSE(f.refusals.replyRejected(frame(0x24, {127}, 0x22), broken));
}

TEST(MetadataRefusals, ABrokenSpecificationFailsTheKeyItAnswers)
{
    Fixture f;
    f.specifications.begin(f.token, {{1, 0}});
    f.specificationEditor.confirm();
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x16, {1, 0, 0}), "broken"));
    EXPECT_EQ(f.editor.proofs, std::vector<PCMProductID>{pcm91});
    ASSERT_TRUE(f.specifications.failures().count({1, 0}));
    EXPECT_EQ(f.specifications.failures().at({1, 0}).kind, MetadataSpecificationRequestFailure::Kind::invalidResponse);

    // One nobody asked for is ignored, and so is a display text nobody awaits.
    Fixture g;
    EXPECT_TRUE(g.refusals.replyRejected(frame(0x16, {1, 0, 0}), "broken"));
    EXPECT_EQ(g.context.logLines.back(), "Ignored unsupported Parameter Specification response: broken");
    EXPECT_TRUE(g.refusals.replyRejected(frame(0x17, {1, 5, 0}), "broken"));
    EXPECT_EQ(g.context.logLines.back(), "Ignored unsupported Parameter Display response: broken");
    EXPECT_FALSE(g.refusals.replyRejected(frame(0x40, {1, 5, 0}), "broken"));
    EXPECT_TRUE(g.editor.proofs.empty());
}

TEST(MetadataRefusals, ABrokenDisplayTextOfAnAwaitedValueIsRetriedOnce)
{
    Fixture f;
    f.metadataContext.setLive(LiveParameterMetadataContext{1, pcm91, 0, "in", "out"});
    f.displayEditor.values[{1, 5}] = PCMParameterValue{false, 5, 0}; // the value whose label is awaited
    ASSERT_TRUE(f.displayTexts.memory().expectLabel({1, {1, 5}, false, 5, 0}));
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x17, {1, 5, 1}), "broken"));
    EXPECT_EQ(f.context.logLines.back(), "Rejected correlated Parameter Display 0x17 for 1:5: broken");
    EXPECT_EQ(f.editor.statuses.back(), "PCM returned invalid Parameter Display 0x17 for Type 1, offset 5 (broken) · "
                                        "retrying once; Display remains read-only until a valid reply arrives");
    EXPECT_TRUE(f.displayEditor.sends.empty()) << "the retry waits its delay";
    f.queue.advance(f.context.sessionTimings.parameterDisplayResponseRetryDelay + 0.01);
    EXPECT_EQ(f.displayEditor.offsets(), std::vector<int>{5});

    // The retry's answer broken too: no second retry.
    f.editor.statuses.clear();
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x17, {1, 5, 1}), "broken"));
    EXPECT_TRUE(f.editor.statuses.empty());
    f.queue.advance(1);
    EXPECT_EQ(f.displayEditor.offsets(), std::vector<int>{5});

    // Outside the live context the text is no one's.
    f.context.sound->algorithmID = 2;
    EXPECT_TRUE(f.refusals.replyRejected(frame(0x17, {1, 5, 1}), "broken"));
    EXPECT_EQ(f.context.logLines.back(), "Ignored unsupported Parameter Display response: broken");
}

} // namespace
} // namespace ostrel
