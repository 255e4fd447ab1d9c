#include "EmulatorSession.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/wiring/EditorSessionParts.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

TEST(StartupRead, ReadsTheEditBufferOnceTheRouteIsProven)
{
    EmulatorSession h;
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Cathedral", 2);
    h.advance(2);
    // Bound but not proven: nothing is read yet.
    EXPECT_TRUE(h.heard().empty());
    EXPECT_FALSE(h.routeIsReady());

    h.openWindow();
    // The one read-only route probe goes out first and the device's answer proves the route.
    ASSERT_TRUE(h.advanceUntil([&] { return h.routeIsReady(); }, 4));
    ASSERT_EQ(h.requestsFor(PCM91SysEx::effectInformationMessageID).size(), 1u);
    EXPECT_EQ(h.editBufferRequests(), 0u);

    ASSERT_TRUE(h.advanceUntil([&] { return h.s().effect().has_value(); }, 5));
    h.advance(5);
    EXPECT_EQ(h.editBufferRequests(), 1u);
    EXPECT_EQ(h.s().effect(), h.device.currentEditBuffer);
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_EQ(h.s().readStatus(), "Loaded Cathedral from VOR 91 (2345 bytes).");
    EXPECT_FALSE(h.s().errorText());
    EXPECT_TRUE(h.logged("Sent read attempt 1: route-probe format, configured ID, product 11, ID 0"));
    // The answer to the route probe already proved a VOR 91.
    EXPECT_TRUE(h.logged("Confirmed PCM91 route identity from received 0x1A (Device ID 0)"));
    // The device's verbose display is held off for the read and given back afterwards, then again
    // for the metadata discovery that follows the read.
    ASSERT_TRUE(awaitDiscovery(h));
    std::vector<int> verbose;
    for (const auto& m : h.heard())
        if (m.size() == 7 && m[4] == 0x1E)
            verbose.push_back(m[5]);
    EXPECT_EQ(verbose, (std::vector<int>{0, 1, 0, 1}));
}

TEST(StartupRead, ASilentDeviceGetsItsTimeoutDiagnosis)
{
    EmulatorSession h;
    h.openWindow();
    ASSERT_TRUE(h.advanceUntil([&] { return h.routeIsReady(); }, 4));
    // The device answered the route probe, then hears nothing more.
    h.device.dropNextReplies(1000);
    h.advance(20);

    EXPECT_EQ(h.editBufferRequests(), 4u);
    EXPECT_FALSE(h.s().effect());
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_EQ(h.s().readStatus(), "Timed out: 4 Current Edit Buffer request(s) were confirmed sent; exactly 0 MIDI "
                                  "bytes arrived after the first request was enqueued.");
    EXPECT_EQ(h.s().errorText(), "VOR 91 did not return MIDI data after a confirmed Current Edit Buffer request (0 "
                                 "bytes received after the first request was enqueued). Check Device → Input, both "
                                 "MD-BT01 plugs, and VOR 91 Control 3.7: SysEx Receive On.");
    EXPECT_TRUE(h.logged("Current Edit Buffer ingress timeout · packets=0, MIDI-bytes=0, complete-SysEx=0"));
    // The transport hears that its proven route returned nothing and no longer counts it as proven.
    EXPECT_FALSE(h.routeIsReady());
}

TEST(FrontPanel, AProgramChosenOnTheDeviceIsReadOnceFresh)
{
    EmulatorSession h;
    h.device.programs[{2, 7}] = VOR91Emulator::makeEffect("Vocal Plate", 3);
    openAndRead(h);
    ASSERT_TRUE(h.s().effect());
    const size_t readsBefore = h.editBufferRequests();

    h.device.selectFromFrontPanel(2, 7);
    h.advance(10);

    EXPECT_EQ(h.editBufferRequests(), readsBefore + 1);
    ASSERT_TRUE(h.s().effect());
    EXPECT_EQ(h.s().effect()->name, "Vocal Plate");
    EXPECT_EQ(h.s().effect(), h.device.currentEditBuffer);
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_FALSE(h.s().errorText());
}

TEST(ReadPCM, TheCommandReadsTheDeviceAgainAndShowsWhatItHolds)
{
    EmulatorSession h;
    openAndRead(h);
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Changed", 4);
    h.view().readPCM();
    h.advance(10);
    EXPECT_EQ(h.editBufferRequests(), 2u);
    ASSERT_TRUE(h.s().effect());
    EXPECT_EQ(h.s().effect()->name, "Changed");
    EXPECT_EQ(h.s().readStatus(), "Loaded Changed from VOR 91 (2345 bytes).");
}

} // namespace
} // namespace ostrel
