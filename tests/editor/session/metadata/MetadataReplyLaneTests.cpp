#include "editor/session/metadata/MetadataReplyLane.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel {
namespace {

// The lane among the discovery, the quarantine, the metadata sends and the display reads.
struct Fixture : MetadataPasses {
    FakeMetadataHost editor;
    MetadataReplyLane lane{context, editor, discovery, quarantine, wireSends, displays};
};

TEST(MetadataReplyLane, TheLaneIsQuietWithoutAQuarantineOrAMetadataSendOnTheWire)
{
    Fixture f;
    EXPECT_TRUE(f.lane.isQuiet());
    f.quarantineEditor.lateReplies = true;
    f.quarantine.arm();
    EXPECT_FALSE(f.lane.isQuiet());

    Fixture sending;
    sending.wireSends.send()({0xF0, 0x06, 0x11, 0x00, 0x7F, 0x16, 0xF7}, [](const MIDISendResult&) {});
    EXPECT_FALSE(sending.lane.isQuiet());
    std::exchange(sending.wire.back().second, nullptr)(MIDISendResult{});
    sending.queue.runUntilIdle();
    EXPECT_TRUE(sending.lane.isQuiet());
}

TEST(MetadataReplyLane, ARegisterRequestStopsARunningDiscoveryAndItResumesOnceNoneHoldsTheWire)
{
    Fixture idle;
    idle.lane.stopForUnkeyedRequest();
    EXPECT_EQ(idle.editor.stoppedForRequest, 0) << "no discovery runs";
    EXPECT_FALSE(idle.quarantine.isArmed());

    Fixture f;
    f.quarantineEditor.lateReplies = true; // replies of the stopped discovery may still come
    f.discovery.setToken(f.context.makeToken());
    f.lane.stopForUnkeyedRequest();
    EXPECT_EQ(f.editor.stoppedForRequest, 1);
    EXPECT_FALSE(f.discovery.token());
    EXPECT_TRUE(f.quarantine.isArmed());

    // The next register request holds the wire by the later turn: it resumes the discovery itself.
    f.discoveryEditor.offline = true; // the restarted discovery takes the offline catalogue at once
    f.editor.resumeOwed = true;
    f.editor.ownsTheWire = true;
    f.lane.resumeAfterUnkeyedRequest();
    f.queue.runUntilIdle();
    EXPECT_TRUE(f.editor.resumeOwed);
    EXPECT_TRUE(f.discoveryEditor.catalogues.empty());
    f.editor.ownsTheWire = false;
    f.lane.resumeAfterUnkeyedRequest();
    EXPECT_TRUE(f.editor.resumeOwed) << "not before a later turn";
    f.queue.runUntilIdle();
    EXPECT_FALSE(f.editor.resumeOwed);
    EXPECT_EQ(f.discoveryEditor.catalogues, std::vector<std::string>{"offline"}) << "the discovery runs again";
}

} // namespace
} // namespace ostrel
