/*
 * Checks what the resets clear and what they leave alone when a discovery ends, when the preset,
 * algorithm, device or product changes, and when a route is proven. A case builds a fresh fixture,
 * brings the passes into a state such as a running discovery or a live context, and calls one
 * reset. The result is then read from the passes and from the counters and lists the fakes keep. A
 * flag on the quarantine's fake host says whether requests may still be answered late.
 */
#include "editor/session/metadata/MetadataResets.h"

#include "MetadataPasses.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

const LiveParameterMetadataContext selected{1, PCMProductID::pcm91, 0, "in", "out"};

// Every metadata pass around the resets.
struct Fixture : MetadataPasses {
    FakeMetadataHost editor;
    // Base members are built first, then members in the order declared, so the passes and the
    // editor exist by the time the resets are built from them. Declared above the editor, this
    // would be handed an object not yet constructed.
    MetadataResets resets{context,
                          editor,
                          {discovery, metadataContext, catalog, quarantine, softRows, names, specifications,
                           softRowDisplays, displayTexts, displays, refresh, deviceMap}};
};

TEST(MetadataResets, ARunningDiscoveryEndsWithItsAnswersQuarantinedAndTheReasonLogged)
{
    // With no discovery running the call has no effect, even though late replies are possible: it
    // returns false, arms nothing and drops the reason.
    Fixture idle;
    idle.quarantineEditor.lateReplies = true;
    EXPECT_FALSE(idle.resets.endRunningDiscovery("Ended it"));
    EXPECT_FALSE(idle.quarantine.isArmed());
    EXPECT_FALSE(idle.context.logged("Ended it"));

    Fixture running;
    running.discover();
    running.quarantineEditor.lateReplies = true; // a request of the pass may still be answered
    EXPECT_TRUE(running.resets.endRunningDiscovery("Ended it"));
    EXPECT_FALSE(running.discovery.isRunning());
    EXPECT_TRUE(running.quarantine.isArmed());
    EXPECT_TRUE(running.context.logged("Ended it"));

    Fixture silent;
    silent.discover();
    EXPECT_TRUE(silent.resets.endRunningDiscovery());
    EXPECT_FALSE(silent.discovery.isRunning());
    EXPECT_TRUE(silent.context.logLines.empty());
}

TEST(MetadataResets, ARestoredContextIgnoresMetadataRepliesForAMoment)
{
    Fixture f;
    f.discover();
    f.resets.endDiscoveryForRestoredContext();
    EXPECT_FALSE(f.discovery.isRunning());
    EXPECT_TRUE(f.quarantine.ignoresReplies());
    // The window is pinned from both sides: replies are still ignored 0.54 s after the reset and
    // taken again at 0.56 s.
    f.queue.advance(0.54);
    EXPECT_TRUE(f.quarantine.ignoresReplies());
    f.queue.advance(0.02);
    EXPECT_FALSE(f.quarantine.ignoresReplies());
}

TEST(MetadataResets, ANewPresetsSoftRowsAreReadAgainAndTheOldOnesAnswersDiscardedWhileTheyMayCome)
{
    struct Case {
        const char* name;
        bool passRuns;
        bool armed;
    };
    for (const auto& c : {Case{"no Soft Row request can still be answered", false, false},
                          Case{"the assignment pass runs", true, true}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.passRuns) {
            // The assignment pass starts from the discovery's token, so the discovery has to run
            // first; the sound gets one assignment for each slot.
            f.context.sound->softRowAssignments.assign(size_t(SoftRowAssignmentReads::slotCount), 0x10);
            f.runDiscovery(f.context.makeToken());
            f.softRows.begin(*f.discovery.token(), {});
        }
        f.quarantineEditor.lateReplies = true; // asked, the quarantine would arm
        ASSERT_EQ(f.softRows.isRunning(), c.passRuns);
        f.resets.forgetPresetSoftRows();
        // Late replies are possible in both cases, so the running pass alone makes the difference.
        // Without it the reset must not ask the quarantine at all, since asking would arm it.
        EXPECT_EQ(f.quarantine.isArmed(), c.armed);
        // From here both cases agree: the editor is told once, the generation stands at 1, and
        // answers are refused for a time even where no pass ran.
        EXPECT_EQ(f.editor.presetSoftRowsCleared, 1);
        EXPECT_EQ(f.softRows.presetGeneration(), 1u);
        EXPECT_FALSE(f.softRows.isRunning());
        EXPECT_GT(f.softRows.ignoresRepliesUntil(), f.queue.now()) << "late answers refused a while";
    }
}

TEST(MetadataResets, ForgettingTheLiveContextForgetsWhatWasReadInIt)
{
    Fixture f;
    // Something is put into each store first, so that the empty results below prove a clearing and
    // not a fixture that began empty.
    f.metadataContext.setLive(selected);
    f.metadataContext.markCompleted();
    f.catalog.putSpecification(PCMParameterSpecification{});
    f.displayTexts.setValuesAreTheDevicesOwn(true);
    f.displayTexts.show({1, 5}, "12 dB");
    f.resets.forgetLive();
    EXPECT_FALSE(f.metadataContext.live());
    EXPECT_TRUE(f.catalog.specifications().empty());
    EXPECT_FALSE(f.displayTexts.valuesAreTheDevicesOwn());
    EXPECT_TRUE(f.displayTexts.shown().empty());
    // Comparing the whole list shows that the idle state was reported exactly once, with no other
    // state before or after it.
    EXPECT_EQ(f.editor.catalogStates, std::vector<SoftRowCatalogState>{SoftRowCatalogState::idle()});
    EXPECT_EQ(f.editor.presetSoftRowsCleared, 1);
    EXPECT_EQ(f.editor.settlesForgotten, 1);
}

TEST(MetadataResets, AnotherAlgorithmOrDeviceForgetsEverythingLearnedAndTheViewsShowNoDescriptors)
{
    Fixture f;
    f.discover();
    f.context.sound->softRowAssignments.assign(size_t(SoftRowAssignmentReads::slotCount), 0x10);
    // The assignment pass uses the token of the discovery started above, so two passes are open at
    // the reset and both must end.
    f.softRows.begin(*f.discovery.token(), {});
    ASSERT_TRUE(f.softRows.isRunning());
    f.metadataContext.setLive(selected);
    f.displayTexts.setValuesAreTheDevicesOwn(true);
    f.displayTexts.show({1, 5}, "12 dB");
    f.quarantineEditor.lateReplies = true; // a request of the old context may still be answered
    f.resets.forgetEverythingLearned();
    EXPECT_FALSE(f.discovery.isRunning());
    EXPECT_FALSE(f.softRows.isRunning());
    EXPECT_FALSE(f.metadataContext.live());
    EXPECT_TRUE(f.quarantine.isArmed()) << "answers of the old context are discarded";
    EXPECT_TRUE(f.displayTexts.shown().empty());
    EXPECT_FALSE(f.displayTexts.valuesAreTheDevicesOwn());
    EXPECT_EQ(f.editor.presetSoftRowsCleared, 1);
    EXPECT_EQ(f.context.softRowDescriptorsCleared, 1);
    EXPECT_TRUE(f.editor.statuses.empty()) << "the catalogue is chosen by whoever changed the sound";
}

TEST(MetadataResets, AnotherProductLeavesTheLiveContextAndTheCatalogueIsChosenAgain)
{
    struct Case {
        const char* name;
        std::optional<LiveParameterMetadataContext> live;
        bool chosenAgain;
    };
    // Only the product differs from the selected context, so the third case can't pass because of
    // a changed algorithm, device or port.
    auto otherProduct = selected;
    otherProduct.product = PCMProductID::pcm90;
    const Case cases[] = {
        {"no live context", std::nullopt, false},
        {"the live context still holds", selected, false},
        {"the live context was of another product", otherProduct, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.discover();
        f.metadataContext.setLive(c.live);
        f.displayTexts.setValuesAreTheDevicesOwn(true);
        f.resets.sourceProductChanged();
        // The discovery and the flag for the device's own values stay or go together: both survive
        // when there is no live context or when it still holds.
        EXPECT_EQ(f.discovery.isRunning(), !c.chosenAgain);
        EXPECT_EQ(f.displayTexts.valuesAreTheDevicesOwn(), !c.chosenAgain);
        if (!c.chosenAgain) {
            EXPECT_TRUE(f.editor.statuses.empty());
            continue;
        }
        EXPECT_FALSE(f.metadataContext.live());
        EXPECT_EQ(f.context.softRowDescriptorsCleared, 1);
        EXPECT_EQ(f.editor.statuses, std::vector<std::string>{"Using offline parameter catalog"});
        EXPECT_EQ(f.editor.progress, std::vector<double>{0.0});
        EXPECT_FALSE(f.context.metadata.empty()) << "the built-in catalogue";
    }
}

// A VOR 91 also answers as a PCM 90: once the route proves which it is, metadata read from it as a
// PCM 90 for the edited algorithm is kept under the VOR 91's product.
TEST(MetadataResets, AProvenVOR91KeepsWhatWasReadFromItAsAPCM90)
{
    const LiveParameterMetadataContext gathered{1, PCMProductID::pcm90, 0, "in", "out"};
    const VerboseSuppressionRoute proven{PCMProductID::pcm91, 0, "in", "out"};
    const VerboseSuppressionRoute discoveredOn{PCMProductID::pcm90, 0, "in", "out"};
    // Takes the value by copy and returns the changed copy, so the shared context and route stay
    // as they are for the other cases.
    auto with = [](auto value, auto change) {
        change(value);
        return value;
    };
    struct Case {
        const char* name;
        std::optional<VerboseSuppressionRoute> proven;
        LiveParameterMetadataContext live;
        VerboseSuppressionRoute discoveredOn;
        bool renamed;
        bool routeRenamed;
    };
    // Each case after the first departs from it in one respect. In the second the discovery's
    // route has Device ID 3 against the proven 0, so that route stays a PCM 90's while the live
    // context is still renamed.
    const Case cases[] = {
        {"the same algorithm, device and ports", proven, gathered, discoveredOn, true, true},
        {"the discovery ran for another device", proven, gathered, with(discoveredOn, [](auto& r) { r.deviceID = 3; }),
         true, false},
        {"not proven yet", std::nullopt, gathered, discoveredOn, false, false},
        {"read as a VOR 91 already", proven, with(gathered, [](auto& c) { c.product = PCMProductID::pcm91; }),
         discoveredOn, false, false},
        {"another algorithm", proven, with(gathered, [](auto& c) { c.algorithmID = 2; }), discoveredOn, false, false},
        {"another Device ID", proven, with(gathered, [](auto& c) { c.deviceID = 3; }), discoveredOn, false, false},
        {"another input", proven, with(gathered, [](auto& c) { c.sourceID = "elsewhere"; }), discoveredOn, false,
         false},
        {"another output", proven, with(gathered, [](auto& c) { c.destinationID = std::nullopt; }), discoveredOn, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.provenRoute = c.proven;
        f.metadataContext.setLive(c.live);
        f.discovery.setRoute(c.discoveredOn);
        f.resets.routeProvedVOR91();
        // The expected context is a copy with at most its product replaced, so a reset that
        // touched the algorithm, Device ID or ports would fail.
        auto expected = c.live;
        if (c.renamed)
            expected.product = PCMProductID::pcm91;
        EXPECT_EQ(f.metadataContext.live(), expected);
        EXPECT_EQ(f.discovery.route()->product, c.routeRenamed ? PCMProductID::pcm91 : c.discoveredOn.product);
        // The log line follows the live context's rename alone: it is also expected in the second
        // case, where the route keeps its product.
        EXPECT_EQ(
            f.context.logged("Retained live parameter metadata while canonicalizing its product from 0x08 to 0x11"),
            c.renamed);
    }
}

} // namespace
} // namespace ostrel
