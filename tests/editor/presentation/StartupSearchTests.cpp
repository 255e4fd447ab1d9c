/*
 * Runs the startup search and the routing coordinator on a manual queue, so that a minute of
 * waiting passes at once and in a fixed order. The search looks at the session in rounds, asks
 * about offline work after a while and reports at the end through the session's status, error and
 * log, and through the section callback. The coordinator either proves a bound route itself or
 * leaves the route to the session. The fake session records calls and log lines, which the tests
 * compare exactly.
 */
#include "FakeEditorSessionView.h"

#include "editor/presentation/PCM91StartupRoutingCoordinator.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using presentationtest::FakeEditorSessionView;

// The search on the virtual clock, against a session whose route is unbound until a test binds it.
struct SearchFixture : ::testing::Test {
    ManualMainQueue queue;
    std::shared_ptr<FakeEditorSessionView> session = std::make_shared<FakeEditorSessionView>();
    std::vector<AppSection> shown;

    // The search gets the session held at this moment, so a test that wants a fresh session must
    // replace the member before calling this. Rounds come every 0.5 s, which makes 120 of them in
    // 60 s.
    std::unique_ptr<PCM91StartupSearch> makeSearch(bool asks = true)
    {
        return std::make_unique<PCM91StartupSearch>(
            queue, session, [this](AppSection section) { shown.push_back(section); },
            PCM91StartupSearch::Options{0.5, asks});
    }
    void bindRoute()
    {
        session->fakeTransport->selectSource(std::string("in"));
        session->fakeTransport->selectDestination(std::string("out"));
    }
    bool logged(const std::string& line) const
    {
        // Exactly one match is required, so a line logged twice fails just like a missing one.
        return std::count(session->logLines.begin(), session->logLines.end(), line) == 1;
    }
};

TEST_F(SearchFixture, WithoutADeviceItAsksAfterEightSecondsAndReportsAfterSixty)
{
    auto search = makeSearch();
    search->run();
    // Stopping just short of the eighth second pins the moment of the question from both sides;
    // the same is done below around the sixtieth.
    queue.advance(7.9);
    EXPECT_FALSE(search->showingNoPCMPrompt.get());
    queue.advance(0.1);
    EXPECT_TRUE(search->showingNoPCMPrompt.get());
    EXPECT_TRUE(logged("No VOR 91 after 8 s: asked whether to work offline"));

    // Time in the question does not pause the rounds; the 120th ends them and closes it.
    queue.advance(51.9);
    EXPECT_TRUE(search->showingNoPCMPrompt.get());
    EXPECT_FALSE(session->errorText());
    queue.advance(0.1);
    EXPECT_FALSE(search->showingNoPCMPrompt.get());
    EXPECT_FALSE(search->isRunning());
    EXPECT_EQ(shown, std::vector<AppSection>{AppSection::device});
    EXPECT_EQ(session->errorText(), "VOR 91 was not read because the MIDI route is not bound.");
    EXPECT_FALSE(session->readStatus());
    // More time after the end must not show the device section a second time.
    queue.advance(10);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(SearchFixture, TheFinalReportDependsOnTheRestoredSessionAndTheAnswer)
{
    struct Case {
        bool restored;
        bool keepSearching;
        std::optional<std::string> status;
        std::optional<std::string> error;
        bool showsDevice;
    };
    // The outcome is an error only if nothing was restored and the user did not choose to go on.
    // Choosing to keep searching turns it into a status, and a restored session gets a status
    // without being moved to the device section.
    const Case cases[] = {
        {false, false, std::nullopt, "VOR 91 was not read because the MIDI route is not bound.", true},
        {false, true, "VOR 91 not found yet because the MIDI route is not bound.", std::nullopt, true},
        {true, false, "Restored the last editing session offline because the MIDI route is not bound.", std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        session = std::make_shared<FakeEditorSessionView>();
        session->restored = c.restored;
        shown.clear();
        auto search = makeSearch();
        search->run();
        queue.advance(8);
        if (c.keepSearching)
            search->keepSearching();
        EXPECT_EQ(search->showingNoPCMPrompt.get(), !c.keepSearching);
        // 8 + 52 reaches the sixtieth second, when the last round reports.
        queue.advance(52);
        EXPECT_EQ(session->readStatus(), c.status);
        EXPECT_EQ(session->errorText(), c.error);
        EXPECT_EQ(!shown.empty(), c.showsDevice);
        EXPECT_EQ(logged("No VOR 91: the user keeps searching"), c.keepSearching);
    }
}

TEST_F(SearchFixture, ARouteThatComesUpOrOfflineModeEndsTheSearchWithoutAWord)
{
    // Ready after 3 s: the round after ends the search.
    auto search = makeSearch();
    search->run();
    // Binding falls between two rounds, so the search can notice it only in the round at 3.5 s.
    queue.advance(3.0);
    bindRoute();
    queue.advance(0.5);
    EXPECT_FALSE(search->isRunning());
    // This passes both the question at 8 s and the report at 60 s, so a leftover timer would show
    // up.
    queue.advance(60);
    EXPECT_FALSE(search->showingNoPCMPrompt.get());
    EXPECT_TRUE(session->logLines.empty());
    EXPECT_FALSE(session->errorText());
    EXPECT_FALSE(session->readStatus());

    // Offline already (restored with the last session): no round at all.
    session = std::make_shared<FakeEditorSessionView>();
    session->offline = true;
    search = makeSearch();
    search->run();
    // Checked before the queue moves: run itself must decline to start.
    EXPECT_FALSE(search->isRunning());
    queue.advance(60);
    EXPECT_FALSE(session->errorText());
    EXPECT_TRUE(shown.empty());
}

TEST_F(SearchFixture, WorkOfflinePromisesOnlyWhatItDoes)
{
    const auto first = PCMLibraryPreset::builtInFactoryPreset(0, 0);
    // The table below dereferences the preset, so the test has to stop here if there is none.
    ASSERT_TRUE(first);
    struct Case {
        bool hasEffect;
        bool mapHoldsFactoryPresets;
        const char* promise;
        std::vector<std::string> calls;
    };
    // A factory preset is loaded only when there is no effect to keep and the map holds factory
    // presets. In the other three cases going offline is the only call, and the message must not
    // promise more than that.
    const Case cases[] = {
        {false, true, "Deep Blue opens", {"offline on", "load " + first->name}},
        // No device map: nothing is opened, and the question says so and what to do instead.
        {false, false, "no factory preset opens offline and the editor starts empty", {"offline on"}},
        {true, true, "keep editing your last session", {"offline on"}},
        {true, false, "keep editing your last session", {"offline on"}},
    };
    for (const auto& c : cases) {
        session = std::make_shared<FakeEditorSessionView>();
        session->factoryPresetsOffline = c.mapHoldsFactoryPresets;
        if (c.hasEffect)
            session->effectValue = PCMEffect{};
        shown.clear();
        auto search = makeSearch();
        search->run();
        queue.advance(8);
        ASSERT_TRUE(search->showingNoPCMPrompt.get());
        // The message is taken while the question is still open, because workOffline closes it and
        // changes the session it describes.
        const auto message = search->promptMessage();
        EXPECT_NE(message.find(c.promise), std::string::npos) << message;
        if (!c.mapHoldsFactoryPresets) {
            EXPECT_EQ(message.find("Deep Blue"), std::string::npos) << message;
            if (!c.hasEffect) {
                EXPECT_NE(message.find("Import a .syx dump"), std::string::npos) << message;
            }
        }
        search->workOffline();
        EXPECT_FALSE(search->showingNoPCMPrompt.get());
        EXPECT_EQ(session->calls, c.calls);
        EXPECT_EQ(shown, std::vector<AppSection>{AppSection::edit});
        EXPECT_TRUE(logged("No VOR 91: the user works offline"));
        // One more round is allowed to pass before the search is expected to have stopped.
        queue.advance(0.5);
        EXPECT_FALSE(search->isRunning());
        queue.advance(60);
        EXPECT_FALSE(session->errorText());
    }
}

TEST_F(SearchFixture, ThePluginNeverAsksAndACancelledSearchSaysNothing)
{
    // Turning the question off removes the prompt and its log line but not the final report at 60
    // s.
    auto search = makeSearch(false);
    search->run();
    queue.advance(8);
    EXPECT_FALSE(search->showingNoPCMPrompt.get());
    EXPECT_TRUE(session->logLines.empty());
    queue.advance(52);
    EXPECT_EQ(session->errorText(), "VOR 91 was not read because the MIDI route is not bound.");

    session = std::make_shared<FakeEditorSessionView>();
    search = makeSearch();
    search->run();
    queue.advance(20);
    ASSERT_TRUE(search->showingNoPCMPrompt.get());
    // Cancelling stops the rounds and the report but does not close a question that is already
    // open.
    search->cancel();
    queue.advance(60);
    EXPECT_TRUE(search->showingNoPCMPrompt.get());
    EXPECT_FALSE(session->errorText());
    EXPECT_FALSE(session->readStatus());
}

TEST(PCM91StartupRoutingCoordinator, WithoutTheAutomaticReadItOnlyProvesABoundRouteWithAClampedDeviceID)
{
    struct Case {
        int deviceID;
        uint8_t probed;
    };
    // The device number is pulled into the range of one byte: 300 becomes 255 and -5 becomes 0.
    for (const auto c : {Case{300, 255}, Case{-5, 0}, Case{12, 12}}) {
        ManualMainQueue queue;
        auto session = std::make_shared<FakeEditorSessionView>();
        session->device = c.deviceID;
        auto& transport = *session->fakeTransport;
        // The state is set before attaching, so the coordinator meets a route that still waits for
        // its proof.
        transport.setRouteVerificationState(MIDIRouteVerificationState::awaitingRoundTrip);
        auto coordinator = std::make_shared<PCM91StartupRoutingCoordinator>(queue);
        coordinator->attach(session, false);
        // Unbound: nothing to prove.
        EXPECT_TRUE(transport.routeVerificationDeviceIDs().empty());
        transport.selectSource(std::string("in"));
        transport.selectDestination(std::string("out"));
        // The check follows the change on a later turn.
        EXPECT_TRUE(transport.routeVerificationDeviceIDs().empty());
        // Advancing by zero runs the work that is due without moving the clock. Two selections
        // were made, yet a single probe is expected.
        queue.advance(0);
        EXPECT_EQ(transport.routeVerificationDeviceIDs(), std::vector<uint8_t>{c.probed});
        EXPECT_TRUE(coordinator->isObservingRoute());
        EXPECT_EQ(std::count(session->calls.begin(), session->calls.end(), "observeRouteReadiness"), 0);
    }

    // With it on, the session alone follows the route.
    ManualMainQueue queue;
    auto session = std::make_shared<FakeEditorSessionView>();
    auto coordinator = std::make_shared<PCM91StartupRoutingCoordinator>(queue);
    coordinator->attach(session, true);
    // The coordinator must not observe as well, or two parties would act on the same route change.
    EXPECT_FALSE(coordinator->isObservingRoute());
    EXPECT_EQ(session->calls, std::vector<std::string>{"observeRouteReadiness"});
}

} // namespace
} // namespace ostrel
