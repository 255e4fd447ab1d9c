/*
 * Sends key events to CantorelKeyboardRouter and checks both outcomes: the return value, true when
 * the router swallows the key and false when it passes it on, and the effect, seen in posted
 * commands, in the calls the fake context records or in hooks that were run. RouterFixture covers
 * the application's router, which works with the shared hooks and navigator. The tests after it
 * use Host::plugin, where each router has hooks and a navigator of its own, found through the
 * session's command key for as long as the router lives.
 */
#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelKeyboardRouter.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;
using C = CantorelCommand;
using K = CantorelCommand::Kind;

C plain(K kind)
{
    return *C::plain(kind);
}

// hooks and navigator refer to process-wide objects, so what a test puts there is seen by the
// router without being handed over. router stands after harness, whose view and queue it is built
// with.
struct RouterFixture : ::testing::Test {
    FreshProcessState fresh;
    SessionHarness harness;
    PostedCommands posted;
    FakeKeyContext context;
    CantorelKeyboardRouter router{harness.view, harness.queue};
    CantorelKeyHooks& hooks = CantorelKeyHooks::shared();
    PCM91DisplayFieldNavigator& navigator = PCM91DisplayFieldNavigator::shared();

    bool press(const CantorelKeyEvent& event) { return router.handleKeyDown(event, context); }
    // The time is the event's own, given by hand, so a test can space two presses exactly without
    // waiting.
    bool escape(Seconds at, bool repeat = false)
    {
        return press(keyCode(CantorelKeyCode::escape, 0, at, repeat));
    }
    // A Go page with two fields, registered and active.
    std::vector<std::string> activated;
    // Opening a field records only its offset: "1" for field 1:1 and "2" for 1:2.
    void showGoPage()
    {
        navigator.activeScope = PCM91DisplayFieldScope::go;
        navigator.registerProvider(
            PCM91DisplayFieldScope::go,
            {UUID::random(),
             [] {
                 return std::vector<PCM91DisplayField>{
                     {{PCM91DisplayFieldScope::go, {1, 1}}, "1:1"},
                     {{PCM91DisplayFieldScope::go, {1, 2}}, "1:2"}};
             },
             [this](const PCM91DisplayFieldID& id) { activated.push_back(std::to_string(id.key.offset)); }});
    }
};

TEST_F(RouterFixture, ShortcutsArePostedForTheRoutersSessionAndSwallowed)
{
    EXPECT_TRUE(press(key("O", ctrl | shift)));
    EXPECT_TRUE(press(keyCode(CantorelKeyCode::tab, ctrl | shift)));
    ASSERT_EQ(posted.commands(), (std::vector{plain(K::openSnapshotSet), C::cycleSection(false)}));
    EXPECT_EQ(posted.posts.at(0).session, harness.session->commandKey());

    // Holding Ctrl+R gives one Random FX: the repeats are swallowed.
    EXPECT_TRUE(press(key("r", ctrl)));
    EXPECT_TRUE(press(key("r", ctrl, true)));
    EXPECT_TRUE(press(key("r", ctrl, true)));
    EXPECT_EQ(posted.posts.size(), 3u);

    // Keys of no shortcut go on to the menus and the views.
    EXPECT_FALSE(press(key("q", ctrl)));
    EXPECT_FALSE(press(key("x")));
    EXPECT_FALSE(press(keyCode(CantorelKeyCode::mainRowDigit(4), ctrl)));
    EXPECT_EQ(posted.posts.size(), 3u);
}

TEST_F(RouterFixture, AHeldUndoStepsOnlyWhenThePreviousStepHasLeftTheQueue)
{
    // The router only posts the command; nothing here carries it out, so the test calls undo() on
    // the view itself further down.
    EXPECT_TRUE(press(key("z", ctrl)));
    // A Native Preset on its way to the device holds it, so the Undo the window passes on waits.
    PCM91NativePreset preset;
    preset.name = "Warm";
    preset.baseFactoryProgram = 3;
    preset.baseFactoryName = "Factory 0.3";
    preset.effect = VOR91Emulator::makeEffect("Warm", 1);
    harness.view->openNativePreset(preset, {});
    harness.view->undo();
    // Without a step still in the queue the repeats below would be posted, and the test would
    // prove nothing.
    ASSERT_TRUE(harness.view->hasQueuedHistorySteps()) << harness.session->readStatus().value_or("");
    // The repeat is swallowed but not posted, and a waiting Undo holds back a repeated Redo as
    // well.
    EXPECT_TRUE(press(key("z", ctrl, true)));
    EXPECT_TRUE(press(key("Z", ctrl | shift, true)));
    EXPECT_EQ(posted.posts.size(), 1u);
    // Runs the simulated time in steps of 0.05 s, at most about 600 of them. The cap of 30 s ends
    // the loop if the step stays stuck, and the ASSERT after it then reports that.
    for (Seconds waited = 0; harness.view->hasQueuedHistorySteps() && waited < 30; waited += 0.05)
        harness.queue.advance(0.05);
    ASSERT_FALSE(harness.view->hasQueuedHistorySteps());
    EXPECT_TRUE(press(key("z", ctrl, true)));
    EXPECT_TRUE(press(key("Z", ctrl | shift, true)));
    EXPECT_EQ(posted.commands(), (std::vector{plain(K::undo), plain(K::undo), plain(K::redo)}));
}

TEST_F(RouterFixture, ATextFieldUndoesItsOwnTypingFirst)
{
    context.editableText = true;
    context.canUndoText = true;
    EXPECT_TRUE(press(key("z", ctrl)));
    EXPECT_EQ(context.calls, std::vector<std::string>{"undo"});
    EXPECT_TRUE(posted.posts.empty());
    // Nothing to redo in the field: the editor redoes.
    EXPECT_TRUE(press(key("Z", ctrl | shift)));
    EXPECT_EQ(posted.commands(), std::vector{plain(K::redo)});
    context.canUndoText = false;
    EXPECT_TRUE(press(key("z", ctrl)));
    EXPECT_EQ(posted.commands().back(), plain(K::undo));
}

TEST_F(RouterFixture, AltKeysTypeIntoAnEditedDisplayField)
{
    context.editableText = true;
    navigator.beginEditing(std::nullopt, [] {}, [] {});
    EXPECT_TRUE(press(key("g", alt)));
    EXPECT_EQ(context.calls, std::vector<std::string>{"text"});
    EXPECT_TRUE(posted.posts.empty());
    // Not while no display field is edited, nor for other modifiers.
    EXPECT_TRUE(press(key("r", ctrl)));
    // editableText stays true, so the missing display-field edit alone turns Alt+G from typed text
    // into the Go Mode command.
    navigator.activeField.reset();
    EXPECT_TRUE(press(key("g", alt)));
    EXPECT_EQ(posted.commands(), (std::vector{plain(K::randomFX), C::editMode(CantorelDetailMode::simple)}));
}

TEST_F(RouterFixture, ModalWindowsAndFilePanelsKeepTheirKeys)
{
    context.modal = true;
    EXPECT_FALSE(press(key("s", ctrl)));
    // Cleared before the file panel is set, so each of the two is shown to be enough by itself.
    context.modal = false;
    context.filePanel = true;
    EXPECT_FALSE(press(key("s", ctrl)));
    EXPECT_TRUE(posted.posts.empty());
}

TEST_F(RouterFixture, KeysOfDisabledMenuItemsAreSwallowedTableKeysAreAlwaysPosted)
{
    context.disabledMenuShortcut = true;
    // Ctrl+C is no command of the router: it is swallowed only because a disabled menu item owns
    // it, and passes on below once the flag is off. Ctrl+S is one, and is posted in spite of the
    // flag.
    EXPECT_TRUE(press(key("c", ctrl)));
    EXPECT_TRUE(press(key("s", ctrl)));
    EXPECT_EQ(posted.commands(), std::vector{plain(K::saveNativePreset)});
    context.disabledMenuShortcut = false;
    EXPECT_FALSE(press(key("c", ctrl)));
}

TEST_F(RouterFixture, TabMovesBetweenDisplayFieldsWhereThereAreAny)
{
    EXPECT_FALSE(press(keyCode(CantorelKeyCode::tab))); // no page: the ordinary focus order
    showGoPage();
    EXPECT_TRUE(press(keyCode(CantorelKeyCode::tab)));
    EXPECT_TRUE(press(keyCode(CantorelKeyCode::tab)));
    EXPECT_TRUE(press(keyCode(CantorelKeyCode::tab, shift)));
    EXPECT_EQ(activated, (std::vector<std::string>{"1", "2", "1"}));

    // While a rename hook is set or a sheet is up, Tab is left to the ordinary focus order even
    // though the Go page's fields are still registered.
    hooks.inlineRenameEscape = [] { return true; };
    EXPECT_FALSE(press(keyCode(CantorelKeyCode::tab)));
    hooks.inlineRenameEscape = nullptr;
    context.sheet = true;
    EXPECT_FALSE(press(keyCode(CantorelKeyCode::tab)));
    EXPECT_EQ(activated.size(), 3u);
    EXPECT_TRUE(posted.posts.empty());
}

TEST_F(RouterFixture, EscapeGoesToTheFirstOwnerThatTakesIt)
{
    std::vector<std::string> asked;
    // Builds a hook that notes its name and answers whether it takes Esc. name and takes are
    // copied, as the hook outlives this call.
    auto owner = [&](std::string name, bool takes) {
        return [&asked, name, takes] {
            asked.push_back(name);
            return takes;
        };
    };
    hooks.inlineRenameEscape = owner("rename", false);
    hooks.escapeHandlers[UUID::random()] = owner("handler", false);
    hooks.quickLibraryEscape = owner("quick library", true); // not visible: never asked
    hooks.editPageEscape = owner("edit page", false);
    hooks.contentEscape = owner("content", true);
    hooks.pushDismissal(UUID::random(), [&] { asked.push_back("dismissal"); });

    EXPECT_TRUE(escape(1.0));
    // The rename and the handler decline, so the dismissal gets the key and ends the search before
    // the edit page. It is used up by that: the next press no longer finds it and goes on to the
    // edit page and the content.
    EXPECT_EQ(asked, (std::vector<std::string>{"rename", "handler", "dismissal"}));
    asked.clear();
    EXPECT_TRUE(escape(1.1));
    EXPECT_EQ(asked, (std::vector<std::string>{"rename", "handler", "edit page", "content"}));

    // An open popover window comes before the content, which a focused text field keeps out.
    asked.clear();
    context.popover = true;
    EXPECT_TRUE(escape(1.2));
    EXPECT_EQ(asked, (std::vector<std::string>{"rename", "handler", "edit page"}));
    EXPECT_EQ(context.calls, std::vector<std::string>{"popover"});
    asked.clear();
    context.popover = false;
    context.editableText = true;
    // Nobody takes this press, yet it is swallowed and remembered as a first press at 5.0.
    EXPECT_TRUE(escape(5.0));
    EXPECT_EQ(asked, (std::vector<std::string>{"rename", "handler", "edit page"}));
    EXPECT_EQ(router.escapePresses().lastPress, 5.0);
    context.editableText = false;

    asked.clear();
    context.quickLibraryVisible = true;
    EXPECT_TRUE(escape(1.3));
    EXPECT_EQ(asked, (std::vector<std::string>{"rename", "handler", "quick library"}));
    EXPECT_TRUE(posted.posts.empty());
}

TEST_F(RouterFixture, EscapeTwiceTogglesTheCompactGoPage)
{
    EXPECT_TRUE(escape(10.0));
    EXPECT_TRUE(escape(10.4));
    EXPECT_EQ(posted.commands(), std::vector{plain(K::toggleCompactAndFullGo)});
    // A third press starts a new pair; a late second press starts another.
    EXPECT_TRUE(escape(10.6));
    // 11.2 comes 0.6 s after 10.6, too late, and becomes a first press itself; 11.7 comes 0.5 s
    // after that and completes a pair.
    EXPECT_TRUE(escape(11.2));
    EXPECT_EQ(posted.posts.size(), 1u);
    EXPECT_TRUE(escape(11.7));
    EXPECT_EQ(posted.posts.size(), 2u);

    // An owner that takes Esc forgets the first press; an auto-repeat is swallowed and ignored.
    EXPECT_TRUE(escape(20.0));
    hooks.editPageEscape = [] { return true; };
    EXPECT_TRUE(escape(20.1));
    hooks.editPageEscape = nullptr;
    // Just 0.2 s after the press at 20.0, but the edit page took the one between, so this counts
    // as a first press. The repeat at 20.3 neither completes a pair nor moves lastPress.
    EXPECT_TRUE(escape(20.2));
    EXPECT_TRUE(escape(20.3, true));
    EXPECT_EQ(posted.posts.size(), 2u);
    EXPECT_EQ(router.escapePresses().lastPress, 20.2);
}

TEST_F(RouterFixture, EscapeCancelsAFieldsEditAndCountsAsAFirstPress)
{
    int cancelled = 0;
    navigator.beginEditing(std::nullopt, [] {}, [&] { ++cancelled; });
    EXPECT_TRUE(escape(5.0));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(navigator.activeField, std::nullopt);
    // The edit is gone, so cancel is not run again. The press at 5.0 counted, unlike one taken by
    // a hook, so 0.1 s later the pair is complete.
    EXPECT_TRUE(escape(5.1));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(posted.commands(), std::vector{plain(K::toggleCompactAndFullGo)});
}

TEST_F(RouterFixture, EscapeOutsideTheMainWindowOrWithModifiersPassesOn)
{
    // This hook would take Esc, so a false result shows that the key was passed on without the
    // content being asked.
    hooks.contentEscape = [] { return true; };
    context.sheet = true;
    EXPECT_FALSE(escape(1.0));
    context.sheet = false;
    context.inRouterWindow = false;
    EXPECT_FALSE(escape(1.1));
    context.inRouterWindow = true;
    EXPECT_FALSE(press(keyCode(CantorelKeyCode::escape, shift, 1.2)));
}

TEST_F(RouterFixture, ACommandWhoseSessionIsGoneIsSwallowedSilently)
{
    harness.endSession();
    EXPECT_TRUE(press(key("r", ctrl)));
    // The two presses are 0.1 s apart and form a pair, whose command is dropped in the same way as
    // that of Ctrl+R.
    EXPECT_TRUE(escape(1.0));
    EXPECT_TRUE(escape(1.1));
    EXPECT_TRUE(posted.posts.empty());
}

TEST(PluginKeyboardRouter, ActsOnlyInItsOwnWindowWithoutMenusOrDoublePress)
{
    FreshProcessState fresh;
    SessionHarness harness;
    PostedCommands posted;
    FakeKeyContext context;
    CantorelKeyboardRouter router{harness.view, harness.queue, CantorelKeyboardRouter::Host::plugin};

    context.inRouterWindow = false; // a key of the host application
    EXPECT_FALSE(router.handleKeyDown(key("r", ctrl), context));
    EXPECT_FALSE(router.handleKeyDown(keyCode(CantorelKeyCode::mainRowDigit(5), ctrl | alt), context));
    EXPECT_TRUE(posted.posts.empty());

    context.inRouterWindow = true;
    context.disabledMenuShortcut = true; // the host's menus are not ours to silence
    EXPECT_FALSE(router.handleKeyDown(key("c", ctrl), context));
    EXPECT_TRUE(router.handleKeyDown(key("r", ctrl), context));
    int cancelled = 0;
    // A field of this editor's window, edited.
    PCM91DisplayFieldNavigator::of(harness.session->commandKey()).beginEditing(std::nullopt, [] {}, [&] { ++cancelled; });
    EXPECT_TRUE(router.handleKeyDown(keyCode(CantorelKeyCode::escape, 0, 1.0), context));
    // The first press cancels the edit; this second one, 0.1 s later, would toggle the Go page in
    // the application but here is swallowed without a post.
    EXPECT_TRUE(router.handleKeyDown(keyCode(CantorelKeyCode::escape, 0, 1.1), context));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(posted.commands(), std::vector{*C::plain(K::randomFX)});
}

TEST(PluginKeyboardRouter, EachEditorsEscapeReachesOnlyItsOwnViews)
{
    FreshProcessState fresh;
    SessionHarness first, second;
    FakeKeyContext context;
    std::vector<std::string> used;
    const auto hooksWith = [&](CantorelKeyHooks& hooks, const std::string& editor) {
        hooks.contentEscape = [&used, editor] {
            used.push_back(editor + " page");
            return true;
        };
        hooks.pushDismissal(UUID::random(), [&used, editor] { used.push_back(editor + " popover"); });
    };
    // Held by pointer so this editor can be closed in the middle of the test while the second one
    // lives on.
    auto firstRouter = std::make_unique<CantorelKeyboardRouter>(first.view, first.queue,
                                                                CantorelKeyboardRouter::Host::plugin);
    CantorelKeyboardRouter secondRouter{second.view, second.queue, CantorelKeyboardRouter::Host::plugin};
    // The views find their window's set through their session.
    hooksWith(CantorelKeyHooks::of(first.session->commandKey()), "first");
    hooksWith(CantorelKeyHooks::of(second.session->commandKey()), "second");
    EXPECT_EQ(&CantorelKeyHooks::of(second.session->commandKey()), &secondRouter.keyHooks());

    const auto escape = [&](CantorelKeyboardRouter& router, Seconds at) {
        EXPECT_TRUE(router.handleKeyDown(keyCode(CantorelKeyCode::escape, 0, at), context));
    };
    escape(*firstRouter, 1.0);
    escape(*firstRouter, 2.0);
    escape(secondRouter, 3.0);
    // Two presses to the first router use up its popover and then reach its page; the second
    // editor's popover is still there for the press at 3.0.
    EXPECT_EQ(used, (std::vector<std::string>{"first popover", "first page", "second popover"}));

    // A closed editor's set goes with it; the other keeps its own.
    firstRouter.reset();
    // With the router gone the lookup falls back to the shared set, although the first session
    // still exists.
    EXPECT_EQ(&CantorelKeyHooks::of(first.session->commandKey()), &CantorelKeyHooks::shared());
    escape(secondRouter, 4.0);
    EXPECT_EQ(used.back(), "second page");
    EXPECT_FALSE(CantorelKeyHooks::shared().contentEscape);
}

TEST(PluginKeyboardRouter, EachEditorsTabAndLibraryCommandsReachOnlyItsOwnViews)
{
    FreshProcessState fresh;
    SessionHarness first, second;
    FakeKeyContext context;
    auto firstRouter = std::make_unique<CantorelKeyboardRouter>(first.view, first.queue,
                                                                CantorelKeyboardRouter::Host::plugin);
    CantorelKeyboardRouter secondRouter{second.view, second.queue, CantorelKeyboardRouter::Host::plugin};
    // Each editor's Go page registers one field with the navigator its views find through the session.
    std::vector<std::string> opened;
    const auto showGoPage = [&](const SessionHarness& editor, const std::string& name) {
        auto& navigator = PCM91DisplayFieldNavigator::of(editor.session->commandKey());
        navigator.activeScope = PCM91DisplayFieldScope::go;
        navigator.registerProvider(PCM91DisplayFieldScope::go,
                                   {UUID::random(),
                                    [] {
                                        return std::vector<PCM91DisplayField>{
                                            {{PCM91DisplayFieldScope::go, {1, 1}}, "1:1"}};
                                    },
                                    [&opened, name](const PCM91DisplayFieldID&) { opened.push_back(name); }});
    };
    showGoPage(first, "first");
    showGoPage(second, "second");
    EXPECT_EQ(&PCM91DisplayFieldNavigator::of(second.session->commandKey()), &secondRouter.fieldNavigator());

    const auto tab = [&](CantorelKeyboardRouter& router) {
        EXPECT_TRUE(router.handleKeyDown(keyCode(CantorelKeyCode::tab), context));
    };
    // The second editor goes first, so the order in opened shows which router reached which page.
    tab(secondRouter);
    tab(*firstRouter);
    EXPECT_EQ(opened, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(PCM91DisplayFieldNavigator::shared().activeScope) << "the application's navigator is untouched";

    // The library pages of the two editors fill hooks of their own.
    int firstSearches = 0, secondSearches = 0;
    LibraryCommandHooks::of(first.session->commandKey()).focusSearch = [&] { ++firstSearches; };
    QuickLibraryCommandHooks::of(second.session->commandKey()).focusSearch = [&] { ++secondSearches; };
    // Each hook was set for one editor only, and the other editor's slot of the same kind must
    // stay empty.
    EXPECT_FALSE(LibraryCommandHooks::of(second.session->commandKey()).focusSearch);
    EXPECT_FALSE(QuickLibraryCommandHooks::of(first.session->commandKey()).focusSearch);
    LibraryCommandHooks::of(first.session->commandKey()).focusSearch();
    EXPECT_EQ(std::pair(firstSearches, secondSearches), std::pair(1, 0));

    // A closed editor's sets go with it; the other keeps its own.
    firstRouter.reset();
    EXPECT_EQ(&PCM91DisplayFieldNavigator::of(first.session->commandKey()), &PCM91DisplayFieldNavigator::shared());
    EXPECT_FALSE(LibraryCommandHooks::of(first.session->commandKey()).focusSearch);
    // The last entry so far is "first", so "second" at the end proves that this Tab was delivered.
    tab(secondRouter);
    EXPECT_EQ(opened.back(), "second");
    EXPECT_TRUE(QuickLibraryCommandHooks::of(second.session->commandKey()).focusSearch);
}

} // namespace
} // namespace ostrel
