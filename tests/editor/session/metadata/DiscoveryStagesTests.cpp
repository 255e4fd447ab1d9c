/*
 * Runs the late stages of a discovery by hand. The fixture starts a discovery and keeps its token;
 * a test then passes that token and a list of keys to a stage and advances the queue, because the
 * stages put their work off to later turns. What happened is read back from the fakes, which
 * record statuses, progress and sent requests, and from the discovery itself, which is either
 * still running or closed.
 */
#include "editor/session/metadata/DiscoveryStages.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// A live discovery on the selected route, the passes around it, and its waiter's answer.
struct Fixture : MetadataPasses {
    explicit Fixture(bool softRowsOnly = false)
    {
        // Set before the discovery starts, so that it holds from the discovery's first step.
        discoveryEditor.softRowsOnly = softRowsOnly;
        token = discover([this](bool ready) { waiter = ready; });
    }

    // Declared ahead of the stages, which are built with a reference to it.
    FakeMetadataHost editor;
    DiscoveryStages stages{
        context, editor, {discovery, metadataContext, catalog, specifications, softRowDisplays, displayTexts, refresh}};
    UUID token;
    // Empty until the discovery answers, so a comparison with false also fails when no answer
    // came.
    std::optional<bool> waiter;
};

TEST(DiscoveryStages, TheRangesFollowTheSoftRowStageUnlessOnlyThePresetsSoftRowsWereRead)
{
    Fixture full;
    full.stages.finishSoftRowStage(full.token, {{1, 0}, {1, 1}});
    EXPECT_EQ(full.discovery.token(), full.token) << "the discovery goes on";
    EXPECT_TRUE(full.editor.statuses.empty());
    // The ranges pass starts only after this delay, and it takes over the stage's keys in their
    // order.
    full.queue.advance(full.context.sessionTimings.parameterSpecificationDiscoveryDelay);
    EXPECT_TRUE(full.specifications.isActive());
    EXPECT_EQ(full.specifications.keys(), (std::vector<PCMParameterKey>{{1, 0}, {1, 1}}));

    Fixture softRows(true);
    // Two of these four slots count as occupied, 0x10 and 0x21; 0xFF and the empty slot do not,
    // which gives the 2 in the status below.
    softRows.editor.assignments = {0x10, 0xFF, std::nullopt, 0x21};
    // A fresh token belongs to no running discovery, so this call must leave the fixture's
    // discovery untouched.
    softRows.stages.finishSoftRowStage(softRows.context.makeToken(), {{1, 0}});
    EXPECT_EQ(softRows.discovery.token(), softRows.token) << "another discovery's stage is not this one's";
    softRows.stages.finishSoftRowStage(softRows.token, {{1, 0}});
    softRows.queue.advance(5);
    EXPECT_FALSE(softRows.discovery.isRunning());
    EXPECT_EQ(softRows.waiter, false) << "no ranges were read on this route";
    EXPECT_EQ(softRows.editor.progress, std::vector<double>{1.0});
    EXPECT_EQ(softRows.editor.statuses,
              std::vector<std::string>{"PCM ranges retained · 2 confirmed occupied Soft Row slot(s) refreshed"});
    EXPECT_FALSE(softRows.specifications.isActive());
}

TEST(DiscoveryStages, TheDisplayPassAsksForEachTextThenClosesTheDiscovery)
{
    Fixture f;
    f.discovery.setRoute(f.discoveryEditor.route);
    for (int offset = 0; offset < 2; ++offset)
        f.displayEditor.values[{1, offset}] = PCMParameterValue{false, uint8_t(offset), 0};
    // The reason given here comes back word for word in the closing status.
    f.softRowDisplays.markUnavailable("no Soft Row catalogue");
    f.stages.startDisplayPass(f.token, {{1, 0}, {1, 1}});
    EXPECT_TRUE(f.displayEditor.sends.empty()) << "on a later turn";
    // The two requests are spaced out: offset 0 has gone by 0.04, offset 1 by 0.09 in total, and
    // the discovery closes after the last one.
    f.queue.advance(0.04);
    EXPECT_EQ(f.displayEditor.offsets(), std::vector<int>{0});
    f.queue.advance(0.05);
    EXPECT_EQ(f.displayEditor.offsets(), std::vector<int>({0, 1}));
    EXPECT_FALSE(f.discovery.isRunning());
    EXPECT_EQ(f.metadataContext.completed(), f.metadataContext.live());
    EXPECT_EQ(f.editor.progress, std::vector<double>({1.0, 1.0}));
    EXPECT_EQ(f.editor.statuses.back(),
              "PCM ranges loaded · no Soft Row catalogue · missing display labels remain unavailable");
    EXPECT_TRUE(f.context.logged("Loaded exact parameter catalog from VOR 91"));
    // Publishing is throttled, so the count is checked once the interval has passed.
    f.queue.advance(ParameterDisplayTexts::publicationThrottle);
    EXPECT_EQ(f.publications, 1) << "the views read the texts again";
}

TEST(DiscoveryStages, ARequestThatCannotBeEncodedClosesTheDisplayPass)
{
    Fixture f;
    f.discovery.setRoute(f.discoveryEditor.route);
    f.stages.startDisplayPass(f.token, {{7, 0}});
    f.queue.advance(0.1);
    EXPECT_TRUE(f.displayEditor.sends.empty());
    EXPECT_FALSE(f.discovery.isRunning());
    // Comparing the whole list shows that the usual closing status is not added after the failure.
    EXPECT_EQ(f.editor.statuses,
              std::vector<std::string>{"Parameter names loaded; could not encode Parameter Display 0x17 for Type 7, "
                                       "offset 0; the request was not sent and its Display label remains unavailable"});
    EXPECT_FALSE(f.context.logged("Loaded exact parameter catalog from VOR 91"));
}

} // namespace
} // namespace ostrel
