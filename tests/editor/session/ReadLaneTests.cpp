/*
 * Runs one read of the current edit buffer against a simulated device, from arming to the loaded
 * effect. It checks the messages exchanged and the session state before and after the reply.
 */
#include "ReadingTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(CurrentEditBufferRead, ReadsTheDeviceAndReleasesVerboseMode)
{
    ReadingHarness h;
    h.device.currentEditBuffer = effectNamed("Hall Of Fame", 2);
    const UUID token = h.s().armCurrentEditBufferRead(std::nullopt, std::nullopt, false);
    // The token and the reading flag are set on arming, before the clock moves or a reply can
    // arrive.
    EXPECT_EQ(h.s().reading.activeReadToken, token);
    EXPECT_TRUE(h.s().isReadingCurrentBuffer());
    h.advance(0.1);

    ASSERT_TRUE(h.s().effect());
    EXPECT_EQ(h.s().effect()->name, "Hall Of Fame");
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_FALSE(h.s().reading.activeReadToken);
    EXPECT_EQ(h.s().readStatus(), "Loaded Hall Of Fame from VOR 91 (2345 bytes).");
    // Exactly one request went out, so the read succeeded without a retry.
    EXPECT_EQ(h.bufferRequests(), (std::vector<std::pair<int, int>>{{0x11, 0}}));
    // Verbose traffic is suspended before the request and restored once the read has ended.
    EXPECT_EQ(h.verboseCommands(), (std::vector<std::pair<int, int>>{{0, 0x11}, {1, 0x11}}));
    EXPECT_TRUE(logContains(h.s(), "Received Current Edit Buffer"));
    EXPECT_TRUE(logContains(h.s(), "Accepted Current Edit Buffer ingress · packets=1, MIDI-bytes=2345, "
                                   "complete-SysEx=1, decoded-message=2345; route=unspecified"));
    EXPECT_TRUE(logContains(h.s(), "Confirmed PCM91 route identity from received 0x02 (Device ID 0)"));
    // The received effect also becomes the baseline, which is why the session is not dirty after
    // loading.
    EXPECT_EQ(h.s().identity.loadedEffectBaseline, h.device.currentEditBuffer);
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_EQ(h.s().sourceProduct(), PCMProductID::pcm91);
}

} // namespace
} // namespace ostrel
