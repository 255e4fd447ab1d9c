#include "EmulatorSession.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

constexpr uint8_t softRowDisplayID = PCM91SysEx::softRowDisplayMessageID;

std::string logText(EmulatorSession& h)
{
    std::string text;
    for (const auto& line : h.s().eventLogBuffer())
        text += line + "\n";
    return text;
}

// The device declines the first metadata request of the discovery after a read (it has no Soft Row
// catalogue), but takes `delay` to say so; everything it answers after that decline comes behind it.
void readAndSlowlyDeclineTheCatalogue(EmulatorSession& h, Seconds delay)
{
    h.device.nextSlowRefusal = {softRowDisplayID, delay};
    openAndRead(h);
    ASSERT_TRUE(h.advanceUntil([&] { return !h.requestsFor(softRowDisplayID).empty(); }, 5));
}

// What the user starts while the decline is still to come, and how its success shows.
struct Behind {
    const char* name;
    std::function<void(EmulatorSession&)> start;
    std::function<bool(EmulatorSession&)> succeeded;
};

const PCMLibraryPreset keptInR0{9, 3, "Kept In R0", "Algorithm 2"};

const std::vector<Behind> requestsBehind = {
    {"a Store", [](EmulatorSession& h) { h.s().storeInRegister(9, 12, "Behind"); },
     [](EmulatorSession& h) {
         // The PCM 90 addressing was taken: the native form is never tried.
         return h.s().libraryScans().statusLine() == "Stored R0 1.2 Behind" &&
                h.registerWrites() == std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "Behind"}};
     }},
    {"an R0 bank read", [](EmulatorSession& h) { h.s().requestRegisterBankRead(9, {}, {}); },
     [](EmulatorSession& h) { return h.s().libraryScans().statusLine().starts_with("Loaded R0 ·"); }},
    {"an edit-buffer read",
     [](EmulatorSession& h) {
         h.device.currentEditBuffer = VOR91Emulator::makeEffect("Read Behind", 3);
         h.s().readPCM();
     },
     [](EmulatorSession& h) { return h.s().effect() && h.s().effect()->name == "Read Behind"; }},
    {"a Library load", [](EmulatorSession& h) { h.s().loadLibraryPreset(keptInR0, {}); },
     [](EmulatorSession& h) { return h.s().effect() && h.s().effect()->name == "Kept In R0"; }},
};

// The device answers in the order the requests reached it: a decline that comes late, after the
// metadata lane's own quiet wait, still answers the metadata request, and the request sent behind it
// is accepted as the device accepted it.
TEST(AnswerOrder, ALateMetadataDeclineIsNotTakenForTheRefusalOfTheRequestBehindIt)
{
    for (const Seconds delay : {0.7, 2.0}) {
        for (const auto& behind : requestsBehind) {
            SCOPED_TRACE(fmt::format("{} behind a decline {:.1f} s late", behind.name, delay));
            EmulatorSession h;
            h.device.programs[{9, 3}] = VOR91Emulator::makeEffect("Kept In R0", 2);
            readAndSlowlyDeclineTheCatalogue(h, delay);
            behind.start(h);
            EXPECT_TRUE(h.advanceUntil([&] { return behind.succeeded(h); }, 20)) << logText(h);
            h.advance(3);

            EXPECT_TRUE(behind.succeeded(h));
            EXPECT_EQ(h.s().errorText(), std::nullopt) << logText(h);
            EXPECT_FALSE(h.logged("VOR 91 rejected")) << logText(h);
            EXPECT_FALSE(h.logged("VOR 91 returned Failure"));
            EXPECT_FALSE(h.logged("PCM rejected the complete R0/R1 bank request"));
            // The metadata lane had the decline: as its own decline, or as a late reply it waits out.
            EXPECT_TRUE(h.logged("PCM declined optional Soft Row Display 0x24") ||
                        h.logged("Discarded late unkeyed Failure") || h.logged("metadata Failure"))
                << logText(h);
        }
    }
}

// The other way round: the device refuses the Store as well. The late decline is the metadata
// lane's, and the Failures after it are the Store's: both forms are tried and the Store fails.
TEST(AnswerOrder, AFailureThatAnswersTheStoreBehindALateDeclineIsTheStores)
{
    EmulatorSession h;
    h.device.refusesRegisterWrites = true;
    readAndSlowlyDeclineTheCatalogue(h, 0.7);
    h.s().storeInRegister(9, 12, "Refused");
    h.advance(12);

    EXPECT_EQ(h.registerWrites(),
              (std::vector<EmulatorSession::RegisterWrite>{{0x08, 5, 12, "Refused"}, {0x11, 9, 12, "Refused"}}))
        << logText(h);
    EXPECT_EQ(h.s().readStatus(), "VOR 91 rejected the register write.");
    EXPECT_FALSE(h.device.programs.count({9, 12}));
    EXPECT_FALSE(h.logged("Stored R0 1.2"));
    EXPECT_TRUE(h.logged("PCM declined optional Soft Row Display 0x24") || h.logged("Discarded late unkeyed Failure") ||
                h.logged("metadata Failure"))
        << logText(h);
}

} // namespace
} // namespace ostrel
