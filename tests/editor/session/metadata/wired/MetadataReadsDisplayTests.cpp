#include "MetadataOf.h"
#include "MetadataReadsTestSupport.h"

#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace sessiontest;

constexpr uint8_t displayID = 0x17;
constexpr auto patchable = PCMParameterType::patchable;
const PCMParameterKey five{1, 5};

// A session whose values are known to be the device's own, outside any metadata discovery.
struct DisplayHarness : DiscoveryHarness {
    DisplayHarness()
    {
        DiscoveryOf(s()).setToken(std::nullopt);
        DisplayTextsOf(s()).setValuesAreTheDevicesOwn(true);
    }
    void setValue(const PCMParameterKey& key, uint8_t low)
    {
        auto e = *s().effect();
        e.type1Parameters[size_t(key.offset)] = PCMParameterValue{false, low, 0};
        s().setEffect(e);
    }
    void reply(const PCMParameterKey& key, std::string text)
    {
        partsOf(s()).metadata.replies().route(
            PCMParameterDisplay{header(displayID), patchable, uint8_t(key.offset), std::move(text)});
    }
};

// The session's refresh asks for a value's text; an answer after the retry was reported is still
// shown, and a value that moved on is asked for once the old one's answers drained.
TEST(ParameterDisplayRequest, AnAnswerAfterTheRetryWasReportedIsStillShown)
{
    DisplayHarness h;
    auto& s = h.s();
    h.setValue(five, 20);
    EXPECT_EQ(partsOf(s).metadata.displayRefresh().refresh(1, 5, PCMParameterValue{false, 20, 0}), false);
    h.advance(0.36);
    EXPECT_EQ(h.requestCount(displayID), 2u); // the request and its one retry
    h.advance(5);
    EXPECT_TRUE(logContains(s, "Parameter Display 0x17 did not answer for 1:5"));
    h.reply(five, "20 ms");
    EXPECT_EQ(DisplayTextsOf(s).shown().at(five), "20 ms");
}

TEST(ParameterDisplayRequest, ANewValueIsAskedForOnceTheOldValuesAnswersDrained)
{
    DisplayHarness h;
    auto& s = h.s();
    h.setValue(five, 20);
    ASSERT_EQ(partsOf(s).metadata.displayRefresh().refresh(1, 5, PCMParameterValue{false, 20, 0}), false);
    h.advance(0.1);
    h.setValue(five, 30);
    h.advance(0.26); // the retry timer finds the value moved on: the old request is retired
    EXPECT_EQ(h.requestCount(displayID), 1u);
    ASSERT_TRUE(partsOf(s).metadata.displays().isDraining(five));

    // The old value's answer arrives during the drain: kept for that value, never shown for the new one.
    h.reply(five, "20 ms");
    EXPECT_FALSE(DisplayTextsOf(s).shown().count(five));
    h.advance(0.34);
    EXPECT_EQ(h.requestCount(displayID), 1u);
    h.advance(0.02);
    ASSERT_EQ(h.requestCount(displayID), 2u);
    EXPECT_TRUE(DisplayTextsOf(s).memory().hasExpectation({1, five, false, 30, 0}));
}

TEST(ParameterDisplayRefresh, ABurstOfLiveEditsAsksOnceForTheLastValueAfterTheSettle)
{
    DisplayHarness h;
    auto& s = h.s();
    EditorParameterMetadata level;
    level.key = five;
    level.rowName = "Row";
    level.parameterName = "Level";
    level.maximumValue = 100;
    level.cameFromDeviceMap = true;
    s.setEditorMetadata({level});
    // Ten edits 10 ms apart: each is written to the device, whose display settles 0.5 s after each.
    for (uint8_t i = 0; i < 10; ++i) {
        partsOf(s).live.soundEdits().setParameter(PCMParameterType::patchable, 5,
                                                  PCMParameterValue{false, uint8_t(10 + i), 0});
        h.advance(0.01);
    }
    size_t writes = 0;
    for (const auto& m : h.wire->sentSysEx())
        writes += m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
    EXPECT_EQ(writes, 10u) << "each edit is written to the device";
    // The first refresh, due 0.5 s after the first write, finds the device still settling from the
    // last one and waits a throttle interval more.
    h.advance(0.57); // 0.67 s after the first change
    EXPECT_EQ(h.requestCount(displayID), 0u);
    h.advance(0.02);
    EXPECT_EQ(h.requestCount(displayID), 1u);
    EXPECT_TRUE(DisplayTextsOf(s).memory().hasExpectation({1, five, false, 19, 0}));
    h.advance(2);
    EXPECT_EQ(h.requestedOffsets(), std::vector<int>({5, 5})); // the request and its one retry
}

// The end of a discovery whose values are the device's own: the display pass.
struct DisplayPassHarness : DiscoveryHarness {
    explicit DisplayPassHarness(int keys)
    {
        DisplayTextsOf(s()).setValuesAreTheDevicesOwn(true);
        for (int offset = 0; offset < keys; ++offset)
            partsOf(s()).metadata.catalog().putSpecification(specification(header(0x16), 1, uint8_t(offset)));
        partsOf(s()).metadata.catalog().putSpecification(
            specification(header(0x16), 1, 60, 100, EditorParameterMetadata::inactiveFlag));
    }
    // The device already named every current value of these parameters.
    void knowLabels(int keys)
    {
        auto& memory = DisplayTextsOf(s()).memory();
        for (int offset = 0; offset < keys; ++offset) {
            const auto value = *s().parameterValue(patchable, offset);
            const PCMParameterKey key{1, offset};
            ASSERT_TRUE(memory.expectLabel({1, key, value.tempoMode, value.lowByte, value.highByte}));
            ASSERT_TRUE(memory.acceptLabel("known", 1, key));
        }
    }
};

TEST(ParameterDisplayPass, KnownLabelsSendNothingAndTheProgressClimbsInStepsOfEight)
{
    DisplayPassHarness h(20);
    auto& s = h.s();
    h.knowLabels(20);
    std::vector<double> progress;
    auto sink = s.metadataDiscoveryPresentation().progress.sink([&](double p) { progress.push_back(p); });
    partsOf(s).metadata.specifications().goOnFromRanges(h.token);
    EXPECT_EQ(s.metadataStatus(), "Reading the PCM display values…");
    h.advance(0.1);
    EXPECT_EQ(h.requestCount(displayID), 0u);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_NEAR(progress[0], 0.748, 1e-9);
    EXPECT_NEAR(progress[1], 0.916, 1e-9);
    EXPECT_NEAR(progress[2], 1.0, 1e-9);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(s.metadataStatus(), "PCM ranges loaded · 21 parameters · missing display labels remain unavailable");
    EXPECT_EQ(newestLog(s), "Loaded exact parameter catalog from VOR 91");
    EXPECT_EQ(partsOf(s).metadata.context().completed(), partsOf(s).metadata.context().live());
}

TEST(ParameterDisplayPass, PacesItsRequestsAndAsksOnlyForActiveParameters)
{
    DisplayPassHarness h(3);
    auto& s = h.s();
    partsOf(s).metadata.specifications().goOnFromRanges(h.token);
    h.advance(0.04);
    EXPECT_EQ(h.requestedOffsets(), std::vector<int>({0}));
    h.advance(0.01);
    EXPECT_EQ(h.requestedOffsets(), std::vector<int>({0, 1})); // 0.045 s after a confirmed send
    h.advance(0.1);
    EXPECT_EQ(h.requestedOffsets(), std::vector<int>({0, 1, 2}));
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(newestLog(s), "Loaded exact parameter catalog from VOR 91");
    // Their answers and retries follow the pass.
    h.advance(1);
    EXPECT_EQ(h.requestedOffsets(), std::vector<int>({0, 1, 2, 0, 1, 2}));
}

TEST(ParameterDisplayPass, AnUnconfirmedSendOrARouteChangeEndsTheDiscovery)
{
    {
        DisplayPassHarness h(3);
        auto& s = h.s();
        h.wire->sendCompletionDelay = 10;
        partsOf(s).metadata.specifications().goOnFromRanges(h.token);
        h.advance(3.01);
        EXPECT_FALSE(DiscoveryOf(s).token());
        EXPECT_EQ(s.metadataProgress(), 1.0);
        EXPECT_TRUE(logContains(s, "Parameter Display request failed: The MIDI transport did not confirm the Parameter "
                                   "Display request within 3.00 s."));
        EXPECT_EQ(h.requestCount(displayID), 1u);
    }
    {
        DisplayPassHarness h(3);
        auto& s = h.s();
        partsOf(s).metadata.specifications().goOnFromRanges(h.token);
        h.advance(0); // the first request goes out
        auto moved = *DiscoveryOf(s).route();
        moved.destinationID = "another output";
        DiscoveryOf(s).setRoute(moved);
        h.advance(0.1);
        EXPECT_FALSE(DiscoveryOf(s).token());
        EXPECT_EQ(s.metadataStatus(), "Parameter names loaded; MIDI destination changed");
        EXPECT_EQ(h.requestCount(displayID), 1u);
    }
}

TEST(ParameterDisplayPass, UnsynchronizedValuesEndTheDiscoveryWithRangesOnly)
{
    DisplayPassHarness h(3);
    auto& s = h.s();
    DisplayTextsOf(s).setValuesAreTheDevicesOwn(false);
    partsOf(s).metadata.specifications().goOnFromRanges(h.token);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(s.metadataStatus(), "Parameter ranges loaded; display values wait for PCM synchronization");
    EXPECT_EQ(s.metadataProgress(), 1.0);
    h.advance(1);
    EXPECT_EQ(h.requestCount(displayID), 0u);
}

} // namespace
} // namespace ostrel
