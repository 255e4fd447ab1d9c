#include "LiveTestSupport.h"
#include "metadata/wired/MetadataOf.h"

#include "midi/MIDITransportError.h"

#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// The other live write tests are on the emulator (e2e/LiveParameterWriteE2ETests.cpp). These two
// stay on the session. The emulator's routes give a wired link only (its Bluetooth routes need the
// whole Bluetooth stack), so the spacing of the deferred writes on a Bluetooth link is checked
// here on the simulated transport.
TEST(LiveParameterWrite, WritesDuringTheSettleWindowGoOutLatestFirstAfterIt)
{
    struct Case {
        MIDIOutputLinkKind link;
        uint64_t spacingNanoseconds;
    };
    for (const auto& c :
         {Case{MIDIOutputLinkKind::wiredOrUSB, 4'000'000}, Case{MIDIOutputLinkKind::bluetooth, 12'000'000}}) {
        LiveHarness h;
        auto& s = h.s();
        h.fake->setSelectedDestinationLinkKind(c.link);
        partsOf(s).link.programSelection().send(0, 12, 1, {});
        h.queue.advance(0.5);
        partsOf(s).live.soundEdits().setParameter(PCMParameterType::patchable, 12, plain(10));
        partsOf(s).live.soundEdits().setParameter(PCMParameterType::patchable, 20, plain(21));
        partsOf(s).live.soundEdits().setParameter(PCMParameterType::patchable, 12, plain(11));
        EXPECT_TRUE(h.sentValues().empty());
        EXPECT_EQ(logCount(s, "Deferred live edits for 2.00 s until the PCM accepts writes after the Program Change"),
                  1);
        h.queue.advance(2.5);
        const auto values = h.sentValues();
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].offset, 20);
        EXPECT_EQ(values[1].offset, 12);
        EXPECT_EQ(values[1].value, plain(11));
        const auto& at = h.fake->sentSysExEnqueueNanoseconds();
        ASSERT_GE(at.size(), 2u);
        EXPECT_EQ(at[at.size() - 1] - at[at.size() - 2], c.spacingNanoseconds);
    }
}

// The session root's own effect setter: an unchanged sound is not announced and a new algorithm
// ends the metadata discovery. No concern folder holds the root, and the window cannot hand the
// session an effect of its choosing without a read, which starts a discovery of its own.
TEST(LiveParameterWrite, TheEffectSetterPublishesChangesOnlyAndEndsMetadataOnANewAlgorithm)
{
    LiveHarness h;
    auto& s = h.s();
    int announcements = 0;
    auto watch = s.publishedEffect().sink([&](const auto&) { ++announcements; });
    const uint64_t generation = partsOf(s).live.edits().state().expertParameterEffectGeneration;
    partsOf(s).live.edits().beginGesture({1, 12});
    s.setEffect(s.effect());
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(partsOf(s).live.edits().state().expertParameterEffectGeneration, generation + 1);
    EXPECT_TRUE(partsOf(s).live.edits().state().expertParameterGestures.empty());

    DiscoveryOf(s).setToken(s.makeToken());
    DisplayTextsOf(s).setValuesAreTheDevicesOwn(true);
    s.setEffect(effectNamed("Live", 1)); // same algorithm: discovery goes on
    EXPECT_TRUE(DiscoveryOf(s).token());
    s.setEffect(effectNamed("Other", 3));
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_FALSE(DisplayTextsOf(s).valuesAreTheDevicesOwn());
}

} // namespace
} // namespace ostrel
