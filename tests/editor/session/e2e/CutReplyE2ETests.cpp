#include "EmulatorSession.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {
using namespace e2e;

// The log line of a message cut short on the wire that the input stopped waiting for.
constexpr const char* dropped = "Discarded an incomplete SysEx message of ";
constexpr const char* stalledRead = "Read PCM stopped before its request: an earlier MIDI SysEx message never completed.";

bool readTheDevice(EmulatorSession& h)
{
    return h.advanceUntil([&] { return !h.s().isReadingCurrentBuffer() && h.s().effect() == h.device.currentEditBuffer; },
                          30);
}

// Four Reloads in a row, each of a new sound the device holds: each asks the device once and loads
// what it answered; with `checkStatus`, the status line says so as well.
void expectFourReloadsEachReadTheDevice(EmulatorSession& h, bool checkStatus)
{
    for (int reload = 1; reload <= 4; ++reload) {
        SCOPED_TRACE(reload);
        h.device.currentEditBuffer = VOR91Emulator::makeEffect(fmt::format("Reload {}", reload), uint8_t(reload));
        const size_t requests = h.editBufferRequests();
        h.view().readPCM();
        ASSERT_TRUE(readTheDevice(h)) << h.s().readStatus().value_or("");
        EXPECT_EQ(h.editBufferRequests(), requests + 1);
        if (checkStatus)
            EXPECT_EQ(h.s().readStatus(), fmt::format("Loaded Reload {} from VOR 91 (2345 bytes).", reload));
    }
}

// The read's first answer is lost and the answer to its retry stops half way, with nothing after it:
// the device sends nothing unasked, so the half message would never end. Every Reload after it
// reads the device.
TEST(CutReply, TheCutAnswerToARetryHoldsBackNoLaterReload)
{
    EmulatorSession h;
    openReadAndDiscover(h);
    h.device.currentEditBuffer = VOR91Emulator::makeEffect("Changed", 4);
    h.device.dropNextReplies(1);
    h.device.truncateNextReplies(1);
    h.view().readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return !h.s().isReadingCurrentBuffer(); }, 30));
    EXPECT_EQ(h.s().effect()->name, "Deep Blue") << "that read got no whole answer";
    EXPECT_EQ(h.loggedCount(std::string(dropped) + "1172 bytes: no MIDI byte arrived for 3.50 s"), 1);
    EXPECT_FALSE(h.s().transport().isReceivingSysEx());
    EXPECT_EQ(h.s().transport().bufferedSysExByteCount(), 0);

    expectFourReloadsEachReadTheDevice(h, true);
    EXPECT_FALSE(h.logged(stalledRead));
}

// A message of the device's own cut short while nothing reads: the next read waits for the input
// to fall quiet, drops the half message once it has been silent a drain interval and goes on.
TEST(CutReply, AReadThatWaitsForQuietDropsAHalfMessageAndGoesOn)
{
    struct Case {
        const char* name;
        std::function<void(EmulatorSession&)> read;
        std::string readName;
    };
    const Case cases[] = {
        {"Read PCM", [](EmulatorSession& h) { h.view().readPCM(); }, "Deep Blue"},
        {"a Library load",
         [](EmulatorSession& h) {
             h.device.programs[{2, 5}] = VOR91Emulator::makeEffect("Target", 3);
             h.view().loadLibraryPresetForEditing(*libraryEntry(h, 2, 5));
         },
         "Target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorSession h;
        openReadAndDiscover(h);
        h.device.truncateNextReplies(1);
        h.device.turnParameterOnFrontPanel(PCMParameterType::patchable, 3, 9);
        ASSERT_TRUE(h.advanceUntil([&] { return h.s().transport().isReceivingSysEx(); }, 1));
        const size_t requests = h.editBufferRequests();
        c.read(h);
        EXPECT_TRUE(h.advanceUntil([&] { return h.editBufferRequests() > requests; }, 7))
            << "requested within the longest quiet wait";
        ASSERT_TRUE(readTheDevice(h)) << h.s().readStatus().value_or("");
        EXPECT_EQ(h.s().effect()->name, c.readName);
        EXPECT_EQ(h.editBufferRequests(), requests + 1);
        EXPECT_TRUE(h.logged(dropped));
        EXPECT_FALSE(h.logged(stalledRead));
        EXPECT_FALSE(h.s().errorText());
    }
}

// Whatever request or report a half message belonged to, four Reloads in a row each read the
// device; none ends "stopped before its request", and the input is quiet once the half is dropped.
TEST(CutReply, FourReloadsInARowReadTheDeviceWhereverTheHalfMessageCameFrom)
{
    struct Case {
        const char* name;
        std::function<void(EmulatorSession&)> cut;
    };
    const Case cases[] = {
        {"a front-panel program report",
         [](EmulatorSession& h) {
             h.device.truncateNextReplies(1);
             h.device.selectFromFrontPanel(2, 7);
         }},
        {"a front-panel control",
         [](EmulatorSession& h) {
             h.device.truncateNextReplies(1);
             h.device.turnControlOnFrontPanel(0, 40);
         }},
        {"a register's name and its preset requested by the Library",
         [](EmulatorSession& h) {
             h.device.programs[{9, 4}] = VOR91Emulator::makeEffect("In R0", 2);
             h.device.truncateNextReplies(2);
             h.library().loadLibraryPreset(*libraryEntry(h, 9, 4), [] {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorSession h;
        openReadAndDiscover(h);
        c.cut(h);
        ASSERT_TRUE(h.advanceUntil([&] { return h.s().transport().isReceivingSysEx(); }, 3));
        h.advance(8); // whatever the half message answered has given up on it
        expectFourReloadsEachReadTheDevice(h, false);
        EXPECT_EQ(h.loggedCount(dropped), 1);
        EXPECT_FALSE(h.logged(stalledRead));
        EXPECT_FALSE(h.s().transport().isReceivingSysEx());
    }
}

// A read that waits for the input to fall quiet and is then ended by another operation that says
// nothing of it (a Library scan) is not left saying that it still waits.
TEST(CutReply, AWaitEndedByALibraryScanIsNotLeftSayingItWaits)
{
    EmulatorSession h;
    openReadAndDiscover(h);
    h.device.truncateNextReplies(1);
    h.device.turnParameterOnFrontPanel(PCMParameterType::patchable, 3, 9);
    ASSERT_TRUE(h.advanceUntil([&] { return h.s().transport().isReceivingSysEx(); }, 1));
    const size_t requests = h.editBufferRequests();
    h.view().readPCM();
    ASSERT_EQ(h.s().readStatus(), "Waiting for older Current Edit Buffer replies to become quiet before reading PCM…");
    h.advance(1);
    h.library().readLibrary(false);
    h.advance(60);
    EXPECT_EQ(h.editBufferRequests(), requests) << "the scan took the device over";
    EXPECT_EQ(h.s().readStatus(), "Stopped waiting to read PCM: another operation took over the PCM.");
    EXPECT_TRUE(h.logged("Stopped waiting to read PCM: another operation took over the PCM."));
}

} // namespace
} // namespace ostrel
