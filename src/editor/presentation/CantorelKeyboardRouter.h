#pragma once

#include "editor/presentation/CantorelKeyEvent.h"
#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelKeyEventContext.h"
#include "editor/presentation/LibraryCommandHooks.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/presentation/PCM91DoublePress.h"
#include "editor/presentation/PCM91SnapshotKeyEntry.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class EditorSessionView;

// The window's keyboard handling ahead of the menus and the views: shortcuts become editor
// commands, Tab moves between display fields, Esc goes down a fixed chain of owners (a double
// press toggles the Go page between compact and full), Ctrl+Z reaches a text field's own undo
// first, Ctrl+Alt with digits addresses snapshots, and keys of disabled menu items are swallowed
// so that they do not beep. The window system's side (which window, which focus) comes through
// CantorelKeyEventContext. Main thread only.
class CantorelKeyboardRouter : public ObservableObject {
public:
    // In the plug-in the router sees the host's keys too, acts only on its own window, has no
    // menu bar to consult and no double press of Esc.
    enum class Host { application, plugin };

    CantorelKeyboardRouter(std::weak_ptr<EditorSessionView> session, MainQueue& queue, Host host = Host::application);
    ~CantorelKeyboardRouter() override;
    CantorelKeyboardRouter(const CantorelKeyboardRouter&) = delete;
    CantorelKeyboardRouter& operator=(const CantorelKeyboardRouter&) = delete;

    // The snapshot number entry's text for the HUD; none hides it.
    Published<std::optional<std::string>> snapshotEntryText{this, std::nullopt};

    Host host() const { return host_; }
    // The Esc owners and the display fields of this router's window: a plug-in editor's own, the
    // application's shared().
    CantorelKeyHooks& keyHooks() { return own_ ? *own_->keys : CantorelKeyHooks::shared(); }
    PCM91DisplayFieldNavigator& fieldNavigator()
    {
        return own_ ? *own_->fields : PCM91DisplayFieldNavigator::shared();
    }

    // A key press: true swallows it, false lets the menus and the views have it.
    bool handleKeyDown(const CantorelKeyEvent& event, CantorelKeyEventContext& context);
    // Every change of the held modifiers (CantorelKeyModifiers bits).
    void snapshotModifiersChanged(uint32_t modifierFlags);
    // The application stopped being the active one: the typed number is forgotten.
    void clearSnapshotEntry();
    // The window's content left the screen: the typed number is forgotten, the text stays.
    void stop() { snapshotEntry_.clear(); }

    const PCM91SnapshotKeyEntry& snapshotEntry() const { return snapshotEntry_; }
    const PCM91DoublePress& escapePresses() const { return escapePresses_; }

    void typeSnapshotDigit(int digit, bool captures);
    void addressSnapshot(int index, bool captures);
    void showEntryText(std::optional<std::string> text, Seconds hideAfter);

private:
    void handleEscape(const CantorelKeyEvent& event, CantorelKeyEventContext& context);
    void cancelHideText();

    std::weak_ptr<EditorSessionView> session_;
    MainQueue& queue_;
    Host host_;
    // A plug-in editor's own sets, found by its views through the session's key (of(key)).
    struct OwnSets {
        std::shared_ptr<CantorelKeyHooks> keys;
        std::shared_ptr<PCM91DisplayFieldNavigator> fields;
        std::shared_ptr<LibraryCommandHooks> library;
        std::shared_ptr<QuickLibraryCommandHooks> quickLibrary;
    };
    std::optional<OwnSets> own_;
    PCM91SnapshotKeyEntry snapshotEntry_;
    std::optional<WorkItem> hideTextWorkItem_;
    PCM91DoublePress escapePresses_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
