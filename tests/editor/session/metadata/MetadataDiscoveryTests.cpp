#include "editor/session/metadata/MetadataDiscovery.h"

#include "MetadataPasses.h"
#include "devicemap/DeviceMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// The discovery among the passes it starts and ends.
struct Fixture : MetadataPasses {
    Fixture() { context.sound->algorithmID = 7; }
    // Starts a discovery whose waiter writes into `answers`.
    void refresh()
    {
        discovery.refresh([this](bool live) { answers.push_back(live); });
    }
    // The device suspended its verbose display for the newest discovery on `on` (none: it failed).
    void suspended(std::optional<VerboseSuppressionRoute> on, const std::string& error = {})
    {
        editor.suspensions.back().done(on, error);
    }

    FakeMetadataHost& editor = discoveryEditor;
    std::vector<bool> answers;
};

// A live discovery suspends the verbose display on the selected route, then lets the quarantine
// say when its first request goes; its waiter learns what the passes read, once.
TEST(MetadataDiscovery, ALivePassSuspendsVerboseDisplayThenWaitsForTheQuietLane)
{
    Fixture f;
    f.refresh();
    ASSERT_TRUE(f.discovery.token());
    const UUID token = *f.discovery.token();
    EXPECT_EQ(f.discovery.route(), f.editor.route);
    EXPECT_EQ(f.discovery.expectedAlgorithm(), 7);
    EXPECT_EQ(f.editor.statuses, std::vector<std::string>{"Reading names and ranges from VOR 91…"});
    EXPECT_EQ(f.editor.progress, std::vector<double>{0.0});
    EXPECT_EQ(f.editor.catalogStates, std::vector<SoftRowCatalogState>{SoftRowCatalogState::reading()});
    ASSERT_EQ(f.editor.suspensions.size(), 1u);
    EXPECT_EQ(f.editor.suspensions[0].owner, token);
    EXPECT_TRUE(f.quarantineEditor.quietFor.empty()) << "nothing is asked before the display is suspended";

    f.suspended(f.editor.route);
    EXPECT_EQ(f.quarantineEditor.quietFor, std::vector<UUID>{token});

    f.specifications.begin(token, {{1, 0}});
    ASSERT_TRUE(f.specifications.isActive());
    f.discovery.resolveWaiter(token, true);
    f.discovery.close(token);
    f.queue.runUntilIdle();
    EXPECT_EQ(f.answers, std::vector<bool>{true});
    EXPECT_FALSE(f.discovery.token());
    EXPECT_FALSE(f.discovery.route());
    EXPECT_FALSE(f.discovery.expectedAlgorithm());
    EXPECT_FALSE(f.specifications.isActive()) << "the passes end with their discovery";
    EXPECT_EQ(f.editor.noneLeft, 1);
}

// A newer discovery ends the older one: its waiter learns "not ready", its sends are retired and
// its late suspension answer starts nothing.
TEST(MetadataDiscovery, ANewerDiscoverySupersedesTheRunningOne)
{
    Fixture f;
    f.refresh();
    const UUID first = *f.discovery.token();
    f.wireSends.send()({0xF0, 0xF7}, [](const MIDISendResult&) {}); // still on the wire
    f.refresh();
    const UUID second = *f.discovery.token();
    EXPECT_NE(first, second);
    EXPECT_EQ(f.wireSends.retiredCount(), 1u);
    EXPECT_EQ(f.editor.noneLeft, 0) << "a discovery is still running";
    std::exchange(f.wire.back().second, nullptr)(MIDISendResult{}); // the output confirms it at last
    f.queue.runUntilIdle();
    EXPECT_EQ(f.answers, std::vector<bool>{false});

    f.editor.suspensions[0].done(f.editor.route, {});
    EXPECT_TRUE(f.quarantineEditor.quietFor.empty());
    f.suspended(f.editor.route);
    EXPECT_TRUE(f.quarantineEditor.quietFor.empty()) << "the retired send's answer is waited out first";
    f.queue.advance(1);
    EXPECT_EQ(f.quarantineEditor.quietFor, std::vector<UUID>{second});

    // A background refresh while one runs is skipped; it has no waiter to tell.
    f.discovery.refresh({});
    EXPECT_EQ(f.discovery.token(), second);
    EXPECT_TRUE(f.context.logged("Skipped a background metadata refresh while a newer metadata pass is active"));
}

// When the verbose display cannot be suspended on the route the discovery chose, it ends with the
// offline catalogue and says why.
TEST(MetadataDiscovery, ADiscoveryWhoseDisplayIsNotSuspendedEndsWithTheOfflineCatalogue)
{
    struct Case {
        const char* name;
        bool suspended;
        std::string status;
    };
    for (const Case& c : {
             Case{"the destination changed", true,
                  "Using offline catalog · MIDI destination changed before the Soft Row request"},
             Case{"the suspension failed", false,
                  "Using offline catalog · could not suspend verbose MIDI, so the Soft Row request was not sent"},
         }) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.refresh();
        auto elsewhere = f.editor.route;
        elsewhere.destinationID = "another output";
        f.suspended(c.suspended ? std::optional(elsewhere) : std::nullopt, "port closed");
        f.queue.runUntilIdle();
        EXPECT_FALSE(f.discovery.token());
        EXPECT_TRUE(f.quarantineEditor.quietFor.empty());
        EXPECT_EQ(f.editor.statuses.back(), c.status);
        EXPECT_EQ(f.editor.catalogStates.back(), SoftRowCatalogState::unavailable(c.status));
        EXPECT_EQ(f.answers, std::vector<bool>{false});
        EXPECT_EQ(f.context.logged("Metadata read did not start: port closed"), !c.suspended);
    }
}

// The quiet lane runs its continuation once no reply arrived for its delay; a late reply from the
// device restarts the wait, a changed route holds it and the end of the discovery drops it.
TEST(MetadataDiscovery, TheQuietLaneWaitsOutLateRepliesWhileItsDiscoveryLasts)
{
    Fixture f;
    f.refresh();
    const UUID token = *f.discovery.token();
    int continued = 0;
    f.discovery.waitForQuietReplies(token, 0.5, [&] { ++continued; });
    EXPECT_TRUE(f.discovery.waitsForQuietReplies());
    f.queue.advance(0.4);
    EXPECT_TRUE(f.discovery.extendQuietWait({PCMProductID::pcm91, 0, 0x7C}));
    EXPECT_TRUE(f.context.logged("Extended metadata Failure quiet lane after a duplicate/late reply"));
    EXPECT_FALSE(f.discovery.extendQuietWait({PCMProductID::pcm91, 5, 0x7C})) << "another device's reply";
    f.queue.advance(0.4);
    EXPECT_EQ(continued, 0);
    f.queue.advance(0.2);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(f.discovery.waitsForQuietReplies());

    f.discovery.waitForQuietReplies(token, 0.5, [&] { ++continued; });
    const auto selected = f.editor.route;
    f.editor.route.destinationID = "another output";
    f.queue.advance(1);
    EXPECT_EQ(continued, 1) << "nothing goes to the new route";
    f.editor.route = selected;
    f.discovery.stop();
    f.queue.advance(1);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(f.discovery.waitsForQuietReplies());

    f.discovery.waitForQuietReplies(token, 0.5, [&] { ++continued; });
    EXPECT_FALSE(f.discovery.waitsForQuietReplies()) << "an ended discovery waits for nothing";
}

// What the discovery does instead of a live pass, and whether and when its waiter learns it.
TEST(MetadataDiscovery, WithoutALivePassTheCatalogueComesFromTheMapOrStaysOffline)
{
    // A map whose files are not there loads degraded, saying why.
    const std::shared_ptr<const DeviceMap> degraded =
        DeviceMap::load("/nonexistent/device-map.json", "/nonexistent/device-map-manifest.json");
    const std::string reason = degraded->degradationReason().value();
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setUp;
        std::vector<std::string> catalogues;
        std::vector<bool> answersAtOnce;
        std::vector<bool> answersLater;
        std::string line;   // logged, when not empty
        std::string status; // shown, when not empty
    };
    const std::vector<Case> cases{
        {"Offline", [](auto& f) { f.editor.offline = true; }, {"offline"}, {}, {true}, "", ""},
        {"a reply-heavy read",
         [](auto& f) { f.editor.blockedBy = "Suppressed for the test"; },
         {},
         {false},
         {false},
         "Suppressed for the test",
         ""},
        {"a loaded factory preset",
         [](auto& f) { f.editor.builtInSummary = "Built-in map"; },
         {"built-in: Built-in map"},
         {},
         {true},
         "Used built-in device map; no factory 0x24/0x12/0x16 metadata request was sent",
         ""},
        {"no output",
         [](auto& f) { f.editor.hasOutput = false; },
         {},
         {false},
         {false},
         "",
         "Connect a MIDI output to read exact PCM labels and the Soft Row catalogue"},
        {"no output and a degraded map",
         [&](auto& f) {
             f.editor.hasOutput = false;
             f.context.map = degraded;
         },
         {},
         {false},
         {false},
         "",
         reason + " Connect a MIDI output to read metadata live."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setUp(f);
        f.refresh();
        EXPECT_FALSE(f.discovery.token());
        EXPECT_TRUE(f.editor.suspensions.empty());
        EXPECT_EQ(f.editor.catalogues, c.catalogues);
        EXPECT_EQ(f.answers, c.answersAtOnce);
        f.queue.runUntilIdle();
        EXPECT_EQ(f.answers, c.answersLater);
        if (!c.line.empty()) {
            EXPECT_TRUE(f.context.logged(c.line));
        }
        if (!c.status.empty()) {
            ASSERT_FALSE(f.editor.statuses.empty());
            EXPECT_EQ(f.editor.statuses.back(), c.status);
            EXPECT_EQ(f.editor.catalogStates.back(), SoftRowCatalogState::unavailable(c.status));
        }
    }
}

} // namespace
} // namespace ostrel
