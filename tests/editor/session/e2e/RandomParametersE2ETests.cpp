#include "EmulatorSession.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "emulator/DescribedParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {
using namespace e2e;

using Intensity = ParameterRandomizationIntensity;

size_t rangeRequests(const EmulatorSession& h)
{
    return h.requestsFor(PCM91SysEx::parameterSpecificationMessageID).size();
}

// Asked for while the window's start-up read is under way, Random Parameters waits for it, holding
// Undo and refusing edits; once the read and the ranges the device describes are in, it runs on
// what the device holds, without another read or a Program Change, and Undo returns to it.
TEST(RandomParametersE2E, BeforeTheStartupReadAnswersTheRequestWaitsForIt)
{
    EmulatorSession h;
    auto& view = h.view();
    const PCMEffect deviceSound = VOR91Emulator::makeEffect("Device Sound");
    h.device.currentEditBuffer = deviceSound;
    describeType1(h.device, {1, 2});
    h.openWindow();
    ASSERT_TRUE(h.advanceUntil([&] { return view.isReadingCurrentBuffer(); }, 15));

    view.randomParameters(Intensity::subtle, 0);
    EXPECT_EQ(view.readStatus(), "Random Parameters is waiting for startup Read PCM to receive the current state; no "
                                 "Program Change will be sent.");
    EXPECT_FALSE(view.canUndo());
    view.randomParameters(Intensity::wild, 0);
    EXPECT_EQ(view.readStatus(),
              "Wait for Random Parameters to receive the current PCM state before editing parameters.");

    ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Randomized 2 active parameters · Subtle"); }, 120));
    h.advance(3);
    ASSERT_TRUE(view.effect());
    EXPECT_NE(view.effect()->type1Parameters, deviceSound.type1Parameters);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, view.effect()->type1Parameters) << "the device follows";
    EXPECT_TRUE(programSelections(h, 0).empty());
    EXPECT_EQ(h.editBufferRequests(), 1u) << "the start-up read served, no other";
    EXPECT_EQ(h.loggedCount("Randomized "), 1) << "the wild request was refused, not queued";
    ASSERT_TRUE(view.canUndo());
    EXPECT_EQ(view.undoActionName(), "Random Parameters · Subtle");
    view.undo();
    h.advance(3);
    EXPECT_EQ(view.effect(), deviceSound) << "Undo returns to what the device held";
}

// Without a state in the editor the request reads the Current Edit Buffer once; when the device
// then describes no range the request stops and says why. Without a route it does not start.
TEST(RandomParametersE2E, WithoutAStateTheRequestReadsOnceAndStopsWithoutRanges)
{
    EmulatorSession h;
    auto& view = h.view();
    // The window with "Read PCM automatically" off proves the route and reads nothing.
    view.transport().beginRouteRoundTripVerification(uint8_t(view.deviceID()));
    ASSERT_TRUE(h.advanceUntil([&] { return h.routeIsReady(); }, 15));
    ASSERT_FALSE(view.effect());
    view.randomParameters(Intensity::medium, 0);
    EXPECT_EQ(view.readStatus(), "No PCM state is loaded · reading the Current Edit Buffer before Random "
                                 "Parameters; no Program Change will be sent.");
    ASSERT_TRUE(h.advanceUntil([&] { return view.errorText().has_value(); }, 120));
    EXPECT_EQ(h.editBufferRequests(), 1u);
    EXPECT_GT(rangeRequests(h), 0u) << "the device was asked for its ranges";
    EXPECT_EQ(view.readStatus(),
              "Random Parameters stopped because the PCM did not provide authoritative parameter ranges.");
    EXPECT_EQ(view.errorText(), "Random Parameters read the current state, but the PCM did not return the 0x16 ranges "
                                "needed to change it safely.");
    EXPECT_FALSE(h.logged("Randomized "));

    EmulatorSession offline;
    offline.view().transport().selectSource(std::nullopt);
    const size_t heard = offline.heard().size();
    offline.view().randomParameters(Intensity::medium, 0);
    EXPECT_EQ(offline.view().readStatus(), "Random Parameters was not started because no PCM state is loaded and the "
                                           "MIDI route is unavailable.");
    offline.advance(1);
    EXPECT_EQ(offline.heard().size(), heard);
}


// A request that waited for the read Follow PCM was about to make of a program chosen on the
// device reads for itself once Follow is turned off; without a route it cannot, and says so.
TEST(RandomParametersE2E, TurningFollowOffReadsForARequestThatWaitedForIt)
{
    for (const bool routed : {true, false}) {
        SCOPED_TRACE(routed ? "route present" : "route gone");
        EmulatorSession h;
        auto& view = h.view();
        describeType1(h.device, {1, 2});
        h.device.programs[{0, 3}] = VOR91Emulator::makeEffect("Program 3");
        view.transport().beginRouteRoundTripVerification(uint8_t(view.deviceID()));
        ASSERT_TRUE(h.advanceUntil([&] { return h.routeIsReady(); }, 15));
        const size_t reads = h.editBufferRequests();
        h.device.selectFromFrontPanel(0, 3);
        h.advance(0.05);
        view.randomParameters(Intensity::wild, 0);
        ASSERT_EQ(view.readStatus(), "Random Parameters is waiting for the selected PCM preset to finish loading; it "
                                     "will then send parameters without another read or Program Change.");
        if (!routed)
            view.transport().selectDestination(std::nullopt);
        view.setFollowHardwareChanges(false);
        if (!routed) {
            EXPECT_EQ(view.readStatus(), "Random Parameters was not started because Follow PCM was turned off and the "
                                         "MIDI route is unavailable.");
            EXPECT_EQ(view.errorText(), "Random Parameters still needs one Current Edit Buffer, but the MIDI route is "
                                        "unavailable.");
            h.advance(10);
            EXPECT_EQ(h.editBufferRequests(), reads);
            EXPECT_FALSE(h.logged("Randomized "));
            continue;
        }
        EXPECT_EQ(view.readStatus(), "Follow PCM was turned off · Random Parameters is waiting for one quiet Current "
                                     "Edit Buffer read; no Program Change will be sent.");
        ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Randomized 2 active parameters · Wild"); }, 120));
        EXPECT_EQ(h.editBufferRequests(), reads + 1) << "one quiet read";
        ASSERT_TRUE(view.effect());
        EXPECT_EQ(view.effect()->name, "Program 3");
        EXPECT_NE(view.effect()->type1Parameters, h.device.programs.at({0, 3}).type1Parameters);
        EXPECT_TRUE(programSelections(h, 0).empty());
    }
}

// The route lost and found again forgets the ranges the device described: a request made while the
// reconnection's read runs waits for it, then reads the ranges again. A device that describes its
// parameters answers within seconds and the request runs on what it holds; one that describes none
// declines every slot the catalogue asks for, a quiet wait after each, and the request then stops
// and says why instead of waiting on.
TEST(RandomParametersE2E, AfterAReconnectTheRequestReadsTheRangesAgainAndEnds)
{
    for (const bool describes : {true, false}) {
        SCOPED_TRACE(describes ? "the device describes its parameters" : "it describes none");
        EmulatorSession h;
        auto& view = h.view();
        if (describes)
            describeEveryParameter(h.device, h.device.currentEditBuffer);
        openReadAndDiscover(h);
        h.device.disconnect();
        ASSERT_TRUE(h.advanceUntil([&] { return !h.routeIsReady(); }, 5));
        h.device.reconnect();
        ASSERT_TRUE(h.advanceUntil([&] { return view.isReadingCurrentBuffer(); }, 5));
        const size_t heard = h.heard().size();
        const size_t asked = rangeRequests(h);

        view.randomParameters(Intensity::wild, 0);
        EXPECT_EQ(view.readStatus(), "Random Parameters is waiting for startup Read PCM to receive the current state; no "
                                     "Program Change will be sent.");
        ASSERT_TRUE(h.advanceUntil(
            [&] {
                return view.readStatus() == "Current PCM state captured · reading parameter ranges before Random "
                                            "Parameters; no Program Change will be sent.";
            },
            10));
        ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Randomized ") || view.errorText(); }, 60))
            << "still " << view.readStatus().value_or("");
        EXPECT_GT(rangeRequests(h), asked) << "the ranges were asked for again";
        EXPECT_TRUE(programSelections(h, heard).empty());
        if (describes) {
            EXPECT_FALSE(view.errorText());
            h.advance(3);
            ASSERT_TRUE(view.canUndo());
            EXPECT_EQ(view.undoActionName(), "Random Parameters · Wild");
            ASSERT_TRUE(view.effect());
            EXPECT_EQ(h.device.currentEditBuffer, *view.effect()) << "the device follows";
            continue;
        }
        EXPECT_EQ(view.readStatus(),
                  "Random Parameters stopped because the PCM did not provide authoritative parameter ranges.");
        EXPECT_EQ(view.errorText(), "Random Parameters read the current state, but the PCM did not return the 0x16 ranges "
                                    "needed to change it safely.");
        EXPECT_FALSE(h.logged("Randomized "));
        EXPECT_TRUE(view.canEditParameters()) << "nothing waits any more";
    }
}

// Offline, Wild FX opens another factory preset of the device map and varies it, sending nothing;
// without the map there is nothing to open and the sound stays.
TEST(RandomParametersE2E, OfflineWildFXVariesAFactoryPresetOfTheDeviceMap)
{
    const auto map = testsupport::sharedCompleteMap();
    for (const bool hasMap : {true, false}) {
        SCOPED_TRACE(hasMap ? "with the device map" : "without it");
        EmulatorSession h(EmulatorSession::Route::usbInterface, hasMap ? map : nullptr);
        auto& view = h.view();
        describeType1(h.device, {1, 2});
        openAndRead(h);
        awaitDiscovery(h);
        view.setOfflineMode(true);
        const PCMEffect start = *view.effect();
        const size_t heard = h.heard().size();
        view.wildFX(2.0);
        h.advance(5);
        EXPECT_EQ(h.heard().size(), heard) << "offline, nothing reaches the device";
        if (!hasMap) {
            EXPECT_EQ(view.effect(), start) << "nothing was opened, so nothing is varied";
            EXPECT_FALSE(h.logged("Randomized "));
            continue;
        }
        const auto opened = view.currentSoundPresetLocation();
        ASSERT_TRUE(opened);
        EXPECT_EQ(view.readStatus()->rfind("Offline · Wild FX from " +
                                               PCMLibraryPreset::locationLabel(opened->bank, opened->program) + " ",
                                           0),
                  0u)
            << *view.readStatus();
        const auto factory = map->factoryEffect(opened->bank, opened->program);
        ASSERT_TRUE(factory && view.effect());
        EXPECT_NE(view.effect()->type1Parameters, factory->type1Parameters);
        EXPECT_EQ(view.effect()->algorithmID, factory->algorithmID);
    }
}
} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// The one request of a Read PCM of a program the device was sent to never reaches the device: the
// route is no longer proven. Random Parameters then sends nothing, and the editor, whose new
// values the device does not hold, says so: the sound waits for Send to PCM, which puts it there.
TEST(RandomParametersE2E, OnARouteNoLongerProvenTheValuesStayInTheEditorAndSaySo)
{
    EmulatorSession h;
    auto& view = h.view();
    describeType1(h.device, {1, 2, 3});
    h.device.programs[{0, 7}] = VOR91Emulator::makeEffect("Played", 1);
    openAndRead(h);
    h.library().loadPresetInPCM(*libraryEntry(h, 0, 7));
    h.advance(3);
    ASSERT_TRUE(readPCMLosingItsRequest(h)) << logText(h);
    // The next Read PCM gets its answer: the editor holds what the device plays.
    view.readPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return view.effect() && view.effect()->name == "Played"; }, 20))
        << logText(h);
    h.advance(5);
    ASSERT_FALSE(view.isRoutingReady());
    const PCMEffect held = h.device.currentEditBuffer;

    view.randomParameters(Intensity::wild, 0);
    h.advance(5);
    ASSERT_TRUE(view.effect());
    EXPECT_NE(view.effect()->type1Parameters, held.type1Parameters) << "the editor took the values";
    EXPECT_EQ(h.device.currentEditBuffer, held) << "nothing went to the device";
    EXPECT_TRUE(view.offlineSoundAwaitsSend());
    EXPECT_EQ(view.readStatus(), "Randomized 3 active parameters · Wild · in the editor only: the MIDI route is not "
                                 "verified, so nothing was sent; Send to PCM puts the sound into the PCM.");
    const size_t heard = h.heard().size();
    view.setType1Value(1, PCMParameterValue::fromAbsoluteValue(7));
    h.advance(2);
    EXPECT_TRUE(std::none_of(h.heard().begin() + std::ptrdiff_t(heard), h.heard().end(), [](const Bytes& m) {
        return m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
    })) << "an edit of the sound does not reach the device as a change of the one it plays";

    view.sendToPCM();
    h.advance(5);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, view.effect()->type1Parameters);
    EXPECT_FALSE(view.offlineSoundAwaitsSend());
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// Offline Wild FX opens a factory preset of the device map and varies it, in one step: Undo goes
// back to the sound before, Redo gives back the varied sound the editor showed, not the preset as
// stored.
TEST(RandomParametersE2E, OfflineWildFXIsOneStepThatRedoGivesBackVaried)
{
    const auto map = testsupport::sharedCompleteMap();
    EmulatorSession h(EmulatorSession::Route::usbInterface, map);
    auto& view = h.view();
    openAndRead(h);
    awaitDiscovery(h);
    view.setOfflineMode(true);
    const PCMEffect before = *view.effect();
    const int position = view.historyPosition();
    view.wildFX(0.5);
    h.advance(5);
    const PCMEffect wild = *view.effect();
    const auto opened = view.currentSoundPresetLocation();
    ASSERT_TRUE(opened);
    ASSERT_NE(wild.type1Parameters, map->factoryEffect(opened->bank, opened->program)->type1Parameters);
    EXPECT_EQ(view.historyPosition(), position + 1);

    view.undo();
    h.advance(2);
    EXPECT_EQ(view.effect()->type1Parameters, before.type1Parameters);
    view.redo();
    h.advance(2);
    EXPECT_EQ(view.historyPosition(), position + 1);
    EXPECT_EQ(view.effect()->type1Parameters, wild.type1Parameters);
    EXPECT_EQ(view.effect()->type2Parameters, wild.type2Parameters);
}

} // namespace
} // namespace ostrel
