#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/presentation/CantorelCommandCenter.h"
#include "editor/presentation/CantorelKeyEvent.h"
#include "editor/presentation/CantorelKeyEventContext.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/LibraryCommandHooks.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/FakePCM91Transport.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::presentationtest {

// A session on a simulated transport, a virtual clock and a scratch home.
struct SessionHarness {
    ManualMainQueue queue;
    testsupport::ScratchFolder root;
    std::shared_ptr<FakePCM91Transport> fake = FakePCM91Transport::create(queue, true);
    std::shared_ptr<EditorSession> session = make();
    // What the window's menus and keys hold: the session's view.
    std::shared_ptr<EditorSessionViewAdapter> view = std::make_shared<EditorSessionViewAdapter>(session);

    std::shared_ptr<EditorSession> make()
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.paths = AppPaths::underRoot(root.path());
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        env.random = std::make_shared<std::mt19937_64>(91);
        return EditorSession::create(env, fake);
    }
    // The session goes, with the view that holds it.
    void endSession()
    {
        view.reset();
        session.reset();
    }
};

// Every command posted on the process's channel while it exists, with its addressee.
struct PostedCommands {
    struct Post {
        SessionCommandKey session;
        CantorelCommand command;
    };
    std::vector<Post> posts;
    Subscription subscription = CantorelCommandCenter::shared().observe(
        [this](SessionCommandKey session, const CantorelCommand& command) { posts.push_back({session, command}); });

    std::vector<CantorelCommand> commands() const
    {
        std::vector<CantorelCommand> list;
        for (const auto& post : posts)
            list.push_back(post.command);
        return list;
    }
};

// The process-wide hooks and navigator, fresh for each test.
struct FreshProcessState {
    FreshProcessState()
    {
        CantorelKeyHooks::shared() = {};
        PCM91DisplayFieldNavigator::shared() = {};
        LibraryCommandHooks::shared() = {};
        QuickLibraryCommandHooks::shared() = {};
    }
    ~FreshProcessState()
    {
        CantorelKeyHooks::shared() = {};
        PCM91DisplayFieldNavigator::shared() = {};
        LibraryCommandHooks::shared() = {};
        QuickLibraryCommandHooks::shared() = {};
    }
};

// The window system as a test sets it: by default the key is in the main window, which has the
// focus outside any text field, with nothing modal or attached.
struct FakeKeyContext : CantorelKeyEventContext {
    bool inRouterWindow = true;
    bool modal = false;
    bool sheet = false;
    bool filePanel = false;
    bool editableText = false;
    bool canUndoText = false;
    bool canRedoText = false;
    bool popover = false;
    bool disabledMenuShortcut = false;
    bool quickLibraryVisible = false;
    Seconds interval = 0.5;

    std::vector<std::string> calls; // "undo", "redo", "text", "popover"

    bool isInRouterWindow() const override { return inRouterWindow; }
    bool modalWindowRuns() const override { return modal; }
    bool windowIsSheetOrHasSheet() const override { return sheet; }
    bool windowIsFilePanel() const override { return filePanel; }
    bool firstResponderIsEditableText() const override { return editableText; }
    bool undoInEditedText(bool redo) override
    {
        if (redo ? !canRedoText : !canUndoText)
            return false;
        calls.push_back(redo ? "redo" : "undo");
        return true;
    }
    void sendToEditedText() override { calls.push_back("text"); }
    bool resendEscapeToPopover() override
    {
        if (popover)
            calls.push_back("popover");
        return popover;
    }
    bool isDisabledMenuShortcut() const override { return disabledMenuShortcut; }
    bool isQuickLibraryVisible() const override { return quickLibraryVisible; }
    Seconds doubleClickInterval() const override { return interval; }
};

inline constexpr uint32_t shift = CantorelKeyModifiers::shift;
inline constexpr uint32_t ctrl = CantorelKeyModifiers::ctrl;
inline constexpr uint32_t alt = CantorelKeyModifiers::alt;

// A character key as the toolkit reports it: its own character, and the modifiers.
inline CantorelKeyEvent key(std::string character, uint32_t flags = 0, bool repeat = false, Seconds at = 0)
{
    CantorelKeyEvent event;
    event.characters = character;
    event.charactersIgnoringModifiers = character;
    event.modifierFlags = flags;
    event.isRepeat = repeat;
    event.timestamp = at;
    return event;
}

// A key known by its position (Tab, Esc, F9, digits).
inline CantorelKeyEvent keyCode(uint16_t code, uint32_t flags = 0, Seconds at = 0, bool repeat = false)
{
    CantorelKeyEvent event;
    event.keyCode = code;
    event.modifierFlags = flags;
    event.timestamp = at;
    event.isRepeat = repeat;
    return event;
}

} // namespace ostrel::presentationtest
