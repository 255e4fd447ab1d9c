#include "editor/session/metadata/MetadataReplyQuarantine.h"

#include "DisplayReadsAround.h"
#include "FakeMetadataHost.h"
#include "QueueContext.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel {
namespace {

// The quarantine between the lanes the test describes (idle Soft Row and display lanes) and a
// wire whose output holds every metadata send until the test confirms it.
struct Fixture {
    Fixture()
    {
        editor.endDiscovery = [this](const UUID& token) { around.discovery().close(token); };
    }
    void send(uint8_t message)
    {
        sends.send()({0xF0, 0x06, 0x0C, 0x00, 0x7F, message, 0xF7}, [](const MIDISendResult&) {});
    }
    void confirm()
    {
        auto completion = std::move(held.back());
        completion(MIDISendResult());
        queue.runUntilIdle();
    }
    static PCMSysExHeader reply(uint8_t deviceID) { return {PCMProductID::pcm91, deviceID, 0x24}; }
    // A new discovery asks to send its first request.
    UUID discover()
    {
        const UUID token = context.makeToken();
        around.passes.runDiscovery(token);
        quarantine.waitBeforeFirstRequest(token);
        return token;
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataHost editor;
    const Seconds quiet = context.sessionTimings.parameterSpecificationResponseDrainDelay;
    const Seconds outputTimeout = context.sessionTimings.verboseModeCommandTimeout;
    std::vector<MIDISendCompletion> held;
    MetadataWireSends sends{
        context, [this](std::vector<uint8_t>, MIDISendCompletion completion) { held.push_back(std::move(completion)); },
        [this] { quarantine.retiredSendConfirmed(); }};
    DisplayReadsAround around{context, queue};
    FakeMetadataHost softRowEditor;
    SoftRowAssignmentReads softRows{
        context, softRowEditor, softRowEditor, queue, names, around.discovery(), around.passes.metadataContext};
    FakeMetadataHost namesEditor;
    CustomControlNameReads names{
        context, namesEditor, namesEditor, queue, softRows, around.discovery(), around.passes.metadataContext};
    FakeMetadataHost displayEditor{queue};
    ParameterDisplayReads displays{context, displayEditor, displayEditor, queue, around.around(refresh)};
    DisplayRefresh refresh{context, displayEditor, displayEditor, displays, around.texts, around.discovery()};
    MetadataReplyQuarantine quarantine{context, editor, around.discovery(), sends, {softRows, displays}};
};

TEST(MetadataReplyQuarantine, NothingIsQuarantinedWhileNoOldReplyCanArrive)
{
    Fixture f;
    f.quarantine.arm();
    EXPECT_FALSE(f.quarantine.isArmed());
    const UUID token = f.discover();
    EXPECT_EQ(f.editor.quietFor, std::vector<UUID>{token}) << "the first request goes at once";
    EXPECT_FALSE(f.quarantine.discard(Fixture::reply(0), "Soft Row Display 0x24"));
    EXPECT_TRUE(f.editor.statuses.empty());
}

// Each late reply of the old context is discarded and restarts the quiet interval; the new
// discovery's first request goes only once the lane has been quiet that long.
TEST(MetadataReplyQuarantine, ANewDiscoveryWaitsUntilTheOldRepliesHaveDiedDown)
{
    Fixture f;
    f.editor.lateReplies = true;
    f.quarantine.arm();
    ASSERT_TRUE(f.quarantine.isArmed());
    const UUID token = f.discover();
    EXPECT_TRUE(f.editor.quietFor.empty());
    EXPECT_EQ(f.editor.statuses.back(), "Waiting 0.60 s for the previous algorithm's metadata reply lane to become "
                                        "quiet; no new 0x24/0x16 request has been sent yet");

    f.queue.advance(0.4);
    EXPECT_FALSE(f.quarantine.discard(Fixture::reply(5), "Soft Row Display 0x24")) << "another device's reply";
    EXPECT_TRUE(f.quarantine.discard(Fixture::reply(0), "Soft Row Display 0x24"));
    EXPECT_TRUE(
        f.context.logged("Discarded late Soft Row Display 0x24 during the cross-algorithm metadata quarantine"));
    EXPECT_EQ(f.editor.statuses.back(), "Waiting 0.60 s for the previous algorithm's metadata reply lane to become "
                                        "quiet; no new 0x24/0x16 request has been sent yet");
    f.queue.advance(f.quiet - 0.01);
    EXPECT_TRUE(f.editor.quietFor.empty()) << "the late reply restarted the interval";
    f.queue.advance(0.02);
    EXPECT_EQ(f.editor.quietFor, std::vector<UUID>{token});
    EXPECT_FALSE(f.quarantine.isArmed());
    EXPECT_FALSE(f.quarantine.discard(Fixture::reply(0), "Soft Row Display 0x24"));
}

// Sends of the ended pass still on the wire are retired: the discovery waits for the output to
// confirm them. A late confirmation restarts the quiet interval; none at all stops the discovery.
TEST(MetadataReplyQuarantine, RetiredSendsAreWaitedForUntilTheOutputConfirmsThem)
{
    Fixture late;
    late.send(0x16);
    const UUID token = late.discover();
    EXPECT_EQ(late.editor.statuses.back(), "Waiting for 1 previous-algorithm metadata send completion(s); no new "
                                           "0x24/0x16 request has been sent");
    late.queue.advance(late.outputTimeout - 0.5);
    late.confirm();
    EXPECT_TRUE(late.context.logged("A retired metadata send completed; restarted its reply-sized quiet lane"));
    EXPECT_TRUE(late.editor.quietFor.empty());
    late.queue.advance(late.quiet + 0.01);
    EXPECT_EQ(late.editor.quietFor, std::vector<UUID>{token});
    late.queue.advance(late.outputTimeout);
    EXPECT_FALSE(late.editor.stopped);

    Fixture never;
    never.send(0x16);
    never.discover();
    never.queue.advance(never.outputTimeout + 0.01);
    const std::string text = "MIDI output did not confirm 1 retired metadata send(s) within 3.00 s; no new 0x24/0x16 "
                             "request was sent, and parameters remain read-only. Retry after MIDI output recovers.";
    ASSERT_TRUE(never.editor.stopped);
    EXPECT_EQ(never.editor.stopped->first, text);
    EXPECT_EQ(never.editor.stopped->second,
              "Stopped metadata discovery because the previous algorithm's output completion never arrived");
    EXPECT_EQ(never.editor.catalogStates, std::vector<SoftRowCatalogState>{SoftRowCatalogState::unavailable(text)});
    EXPECT_TRUE(never.editor.quietFor.empty());
}

// Armed with no discovery waiting, it opens by itself once the lane is quiet and forgets the late
// answers still awaited; retired display sends never confirmed are given up first.
TEST(MetadataReplyQuarantine, WithNobodyWaitingItOpensByItselfAndGivesUpSendsNeverConfirmed)
{
    Fixture f;
    f.editor.lateReplies = true;
    f.send(0x17);
    f.quarantine.arm();
    f.queue.advance(f.quiet + 0.01);
    EXPECT_EQ(f.editor.lateRepliesForgotten, 0) << "the retired send may still be confirmed";
    f.queue.advance(f.outputTimeout - f.quiet);
    EXPECT_EQ(f.editor.displayResets, 1);
    EXPECT_TRUE(
        f.context.logged("Metadata send-completion watchdog released 1 ownerless retired send(s); waiting one final "
                         "quiet interval"));
    EXPECT_TRUE(f.quarantine.isArmed());
    f.queue.advance(f.quiet + 0.01);
    EXPECT_EQ(f.editor.lateRepliesForgotten, 1);
    EXPECT_TRUE(f.context.logged("Released ownerless metadata reply quarantine after the lane became quiet"));
    EXPECT_FALSE(f.quarantine.isArmed());
    EXPECT_FALSE(f.sends.hasRetired());
}

} // namespace
} // namespace ostrel
