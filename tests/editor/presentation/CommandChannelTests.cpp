/*
 * Checks how a command reaches the window of one editor session, and how open pop-ups and Escape
 * handlers react. A command is posted with a session's key; a receiver registered under that key
 * runs it if its window accepts commands at that moment. Navigation commands first close the
 * pop-ups registered in the shared key hooks. Command center and hooks are shared by the whole
 * process, so tests that use them hold a `FreshProcessState`.
 */
#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelCommandReceiver.h"
#include "editor/presentation/CantorelViewRequest.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using C = CantorelCommand;
using K = CantorelCommand::Kind;

// Asking for a payload of another type gives an empty optional. The last loop relies on the order
// of `Kind`: the kinds that need a payload come first and end with `zoom`, so a new one placed
// after it would break the check.
TEST(CantorelCommand, CarriesItsPayloadAndComparesByCaseAndPayload)
{
    EXPECT_EQ(C::recallSnapshot(23).payload<int>(), 23);
    EXPECT_EQ(C::cycleSection(false).payload<bool>(), false);
    EXPECT_EQ(C::zoom(CantorelZoomPoint::compact).payload<CantorelZoomPoint>(), CantorelZoomPoint::compact);
    EXPECT_EQ(C::recallSnapshot(3).payload<AppSection>(), std::nullopt);
    EXPECT_EQ(C::recallSnapshot(3), C::recallSnapshot(3));
    EXPECT_NE(C::recallSnapshot(3), C::captureSnapshot(3));
    EXPECT_NE(C::editMode(CantorelDetailMode::simple), C::editMode(CantorelDetailMode::expert));
    // The eight commands with a payload cannot be made without one.
    for (int kind = 0; kind < C::kindCount; ++kind)
        EXPECT_EQ(C::plain(K(kind)).has_value(), kind > int(K::zoom)) << kind;
}

// `fresh` is declared first, so it is constructed before both sessions and destroyed after them.
struct TwoWindows : ::testing::Test {
    FreshProcessState fresh;
    SessionHarness first;
    SessionHarness second;
    std::vector<std::string> ran;
    // Read through the fixture at each command, so a test can make an open window busy and free
    // again.
    bool accepts = true;

    // The window listens only as long as the returned receiver lives, so the caller must keep it.
    // Its callbacks hold the fixture's `this` and must not outlive it.
    std::unique_ptr<CantorelCommandReceiver> window(const EditorSession& session, std::string name)
    {
        return std::make_unique<CantorelCommandReceiver>(
            session.commandKey(), [this, name](const C& command) { ran.push_back(name + " " + std::to_string(int(command.kind()))); },
            [this] { return accepts; });
    }
};

TEST_F(TwoWindows, EachWindowRunsOnlyTheCommandsForItsOwnSession)
{
    auto a = window(*first.session, "a");
    auto b = window(*second.session, "b");
    C::plain(K::randomFX)->post(first.session->commandKey());
    C::cycleSection(false).post(second.session->commandKey());
    EXPECT_EQ(ran, (std::vector<std::string>{"a " + std::to_string(int(K::randomFX)),
                                             "b " + std::to_string(int(K::cycleSection))}));

    // No session, or a window gone, reaches nobody.
    ran.clear();
    // `plain` returns an optional, hence the dereference; the empty key stands for no session.
    CantorelCommandCenter::shared().post({}, *C::plain(K::undo));
    b.reset();
    C::plain(K::undo)->post(second.session->commandKey());
    EXPECT_TRUE(ran.empty());
}

TEST_F(TwoWindows, ABusyWindowDropsCommandsAndPopUpsCloseBeforeNavigation)
{
    auto a = window(*first.session, "a");
    accepts = false;
    C::plain(K::quickLibrary)->post(first.session->commandKey());
    EXPECT_TRUE(ran.empty());
    accepts = true;

    std::vector<std::string> dismissed;
    auto& hooks = CantorelKeyHooks::shared();
    // Registers two pop-ups anew for each use, because a navigation command empties the list.
    auto push = [&] {
        hooks.pushDismissal(UUID::random(), [&] { dismissed.push_back("lower"); });
        hooks.pushDismissal(UUID::random(), [&] { dismissed.push_back("upper"); });
    };
    push();
    // Saving is not navigation, so it runs while both pop-ups stay open.
    C::plain(K::saveNativePreset)->post(first.session->commandKey());
    EXPECT_TRUE(dismissed.empty());
    EXPECT_EQ(hooks.dismissals.size(), 2u);
    // Cleared by hand, or the first pass of the loop would find four pop-ups.
    hooks.dismissals.clear();
    for (const auto& command : {C::showSection(AppSection::patch), C::cycleSection(true),
                                C::editMode(CantorelDetailMode::expert), C::viewMode(CantorelViewMode::simple),
                                C::zoom(CantorelZoomPoint::full), *C::plain(K::quickLibrary),
                                *C::plain(K::effectInfo), *C::plain(K::toggleCompactAndFullGo)}) {
        dismissed.clear();
        push();
        command.post(first.session->commandKey());
        // The pop-up opened last closes first.
        EXPECT_EQ(dismissed, (std::vector<std::string>{"upper", "lower"})) << int(command.kind());
        EXPECT_TRUE(hooks.dismissals.empty());
    }
    // Saving plus the eight navigation commands. The one posted while the window was busy is not
    // among them: it was dropped, not kept for later.
    EXPECT_EQ(ran.size(), 9u);
}

// Two requests of the same kind still differ, so a repeated request can be told from the one
// before.
TEST(CantorelViewRequest, EachRequestIsANewValue)
{
    const auto one = CantorelViewRequest::make(CantorelViewRequest::Kind::quickLibrary);
    const auto two = CantorelViewRequest::make(CantorelViewRequest::Kind::quickLibrary);
    EXPECT_NE(one, two);
    EXPECT_EQ(one, one);
    EXPECT_EQ(two.kind, CantorelViewRequest::Kind::quickLibrary);
}

TEST(CantorelKeyHooks, EscapeHandlersAndDismissalsAnswerInTheirOrder)
{
    FreshProcessState fresh;
    auto& hooks = CantorelKeyHooks::shared();
    EXPECT_FALSE(hooks.escapeHandlersConsume());
    EXPECT_FALSE(hooks.popDismissal());

    int asked = 0;
    // The handlers are asked in the order of their identifiers.
    const UUID self{};
    UUID other;
    other.bytes.fill(0xFF);
    // A handler that removes itself while it runs.
    hooks.escapeHandlers[self] = [&] {
        ++asked;
        CantorelKeyHooks::shared().escapeHandlers.erase(self);
        return false;
    };
    // Returns true and so consumes the key; the count of 2 afterwards shows that both handlers
    // were asked.
    hooks.escapeHandlers[other] = [&] { return ++asked > 0; };
    EXPECT_TRUE(hooks.escapeHandlersConsume());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(hooks.escapeHandlers.size(), 1u);

    // After 2 is withdrawn, the pop closes 3. Then 4 is added, and closing the rest from the top
    // gives 4 and 1, hence 3, 4, 1.
    std::vector<int> order;
    const UUID middle = UUID::random();
    hooks.pushDismissal(UUID::random(), [&] { order.push_back(1); });
    hooks.pushDismissal(middle, [&] { order.push_back(2); });
    hooks.pushDismissal(UUID::random(), [&] { order.push_back(3); });
    hooks.removeDismissal(middle);
    EXPECT_TRUE(hooks.popDismissal());
    hooks.pushDismissal(UUID::random(), [&] { order.push_back(4); });
    hooks.dismissAll();
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1}));
    EXPECT_TRUE(hooks.dismissals.empty());
}

} // namespace
} // namespace ostrel
