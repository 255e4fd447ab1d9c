/*
 * Checks how Tab, Shift-Tab, Escape and focus requests move between the editable fields of a page.
 * A page registers a provider for its scope that lists its fields and opens one by its id; the
 * navigator picks the neighbour of the active or last field, commits a running edit, scrolls to
 * the target and opens it. Pages and edits are played by closures that write to one event list, so
 * the order of these steps is checked as well. The navigator is one shared object, so its state
 * carries over from step to step within a test.
 */
#include "PresentationTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using Scope = PCM91DisplayFieldScope;

// The first number of the key is fixed at 1, so the field with offset 4 has the scroll id 1:4.
PCM91DisplayFieldID field(Scope scope, int offset)
{
    return {scope, {1, offset}};
}

struct NavigatorFixture : ::testing::Test {
    // Declared first, so it is built before the reference below fetches the shared navigator.
    FreshProcessState fresh;
    PCM91DisplayFieldNavigator& navigator = PCM91DisplayFieldNavigator::shared();
    std::vector<std::string> events; // "scroll 1:4", "open 4", "commit", "cancel"
    // One owner id for the go page lets a test register that page again, or take it away, as the
    // same owner.
    UUID goPage = UUID::random();

    // A page whose editable fields are the given offsets, in that order.
    void show(Scope scope, std::vector<int> offsets, UUID owner)
    {
        navigator.activeScope = scope;
        // Scope and offsets are captured by value because the navigator keeps the closure after
        // show has returned. Registering a scope again replaces its earlier provider.
        navigator.registerProvider(scope, {owner,
                                           [scope, offsets] {
                                               std::vector<PCM91DisplayField> list;
                                               for (int offset : offsets)
                                                   list.push_back({field(scope, offset), "1:" + std::to_string(offset)});
                                               return list;
                                           },
                                           [this](const PCM91DisplayFieldID& id) {
                                               events.push_back("open " + std::to_string(id.key.offset));
                                           }});
        navigator.scrollers[scope] = [this](const std::string& scrollID) { events.push_back("scroll " + scrollID); };
    }
    void edit(Scope scope, int offset)
    {
        navigator.beginEditing(field(scope, offset), [this] { events.push_back("commit"); },
                               [this] { events.push_back("cancel"); });
    }
};

TEST_F(NavigatorFixture, TabWrapsAroundThePagesFieldsInTheirOrder)
{
    show(Scope::go, {7, 3, 9}, goPage);
    // Nothing has been edited yet, so Tab opens the first field in the list's order, 7, and not
    // the lowest offset.
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 1:7", "open 7"}));
    EXPECT_EQ(navigator.lastFieldID, field(Scope::go, 7));

    events.clear();
    EXPECT_TRUE(navigator.advance(true)); // Shift-Tab on the first opens the last
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 1:9", "open 9"}));

    // From a field being edited: it is committed before the next one opens.
    events.clear();
    edit(Scope::go, 9);
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_EQ(events, (std::vector<std::string>{"commit", "scroll 1:7", "open 7"}));

    // The active field counts over the last one, and a field that takes no part does not.
    events.clear();
    // An edit without a field id leaves lastFieldID at 7. Tab then continues from 7 to 3, its
    // neighbour in the list 7, 3, 9; no commit is recorded because this edit's callback is empty.
    navigator.beginEditing(std::nullopt, [] {}, [] {});
    EXPECT_EQ(navigator.lastFieldID, field(Scope::go, 7));
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 1:3", "open 3"}));
}

TEST_F(NavigatorFixture, StartsAfreshOnAnotherPageAndStaysOnALoneField)
{
    show(Scope::go, {1, 2}, goPage);
    edit(Scope::go, 2);
    // The last field is still 2 on the go page, which the new page does not list. Shift-Tab
    // therefore starts at the end with 42, and Tab from there wraps to 40.
    navigator.activeField.reset();
    show(Scope::pro, {40, 41, 42}, UUID::random());
    EXPECT_TRUE(navigator.advance(true));
    EXPECT_EQ(events.back(), "open 42");
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_EQ(events.back(), "open 40");

    show(Scope::go, {5}, goPage);
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_TRUE(navigator.advance(false));
    EXPECT_EQ(events.back(), "open 5");
    EXPECT_TRUE(navigator.advance(true));
    EXPECT_EQ(events.back(), "open 5");
}

TEST_F(NavigatorFixture, GoesNowhereWithoutAPageOrFields)
{
    EXPECT_FALSE(navigator.advance(false)); // no scope
    navigator.activeScope = Scope::pro;
    EXPECT_FALSE(navigator.advance(false)); // no provider
    show(Scope::pro, {}, UUID::random());
    // An edit is open while the page has no fields. A navigator that committed before it looked
    // for a target would leave a commit event here.
    edit(Scope::pro, 3);
    EXPECT_FALSE(navigator.advance(false)); // no fields
    EXPECT_TRUE(events.empty());            // and the edit was not committed
    EXPECT_TRUE(navigator.activeField);
}

TEST_F(NavigatorFixture, OnlyTheCurrentEditOrRegistrationCanBeEnded)
{
    // Each beginning returns its own token, and the second edit takes the place of the first.
    // Ending with the old token or with none must leave the newer edit open.
    const auto old = navigator.beginEditing(field(Scope::go, 1), [] {}, [] {});
    const auto current = navigator.beginEditing(field(Scope::go, 2), [] {}, [] {});
    navigator.endEditing(old);
    navigator.endEditing(std::nullopt);
    ASSERT_TRUE(navigator.activeField);
    EXPECT_EQ(navigator.activeField->token, current);
    navigator.endEditing(current);
    EXPECT_FALSE(navigator.activeField);

    // A page leaving after another instance registered the same scope leaves that registration.
    const UUID newer = UUID::random();
    show(Scope::go, {1}, goPage);
    show(Scope::go, {1, 2}, newer);
    navigator.unregisterProvider(Scope::go, goPage);
    ASSERT_EQ(navigator.providers.count(Scope::go), 1u);
    EXPECT_EQ(navigator.providers.at(Scope::go).owner, newer);
    navigator.unregisterProvider(Scope::go, newer);
    EXPECT_EQ(navigator.providers.count(Scope::go), 0u);
}

TEST_F(NavigatorFixture, EscapeCancelsTheEditOnce)
{
    EXPECT_FALSE(navigator.cancelActiveEditing());
    edit(Scope::go, 1);
    EXPECT_TRUE(navigator.cancelActiveEditing());
    EXPECT_FALSE(navigator.cancelActiveEditing());
    EXPECT_EQ(events, std::vector<std::string>{"cancel"});
}

TEST_F(NavigatorFixture, FocusGoesToTheRequestedFieldNowOrWhenItAppears)
{
    std::vector<int> told;
    auto subscription = navigator.focusRequests.connect([&](const PCM91DisplayFieldID& id) { told.push_back(id.key.offset); });
    // The request is announced to listeners at once and also kept, so a field that appears later
    // can still collect it. Scope and offset must both match, and collecting it clears it.
    navigator.requestFocus(field(Scope::go, 4));
    EXPECT_EQ(told, std::vector<int>{4});
    EXPECT_FALSE(navigator.takePendingFocus(field(Scope::go, 5)));
    EXPECT_FALSE(navigator.takePendingFocus(field(Scope::pro, 4)));
    EXPECT_TRUE(navigator.takePendingFocus(field(Scope::go, 4)));
    EXPECT_FALSE(navigator.pendingFocus);

    // Beginning to edit the requested field settles the request too; another field does not.
    navigator.requestFocus(field(Scope::go, 6));
    // Field 7 is not the one asked for, so the request for 6 has to survive this edit.
    edit(Scope::go, 7);
    EXPECT_EQ(navigator.pendingFocus, field(Scope::go, 6));
    edit(Scope::go, 6);
    EXPECT_FALSE(navigator.pendingFocus);
}

} // namespace
} // namespace ostrel
