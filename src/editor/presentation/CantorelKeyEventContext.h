#pragma once

#include "platform/MainQueue.h"

namespace ostrel {

// What the keyboard router asks the window system about the key event it is handling: the window
// the event belongs to, the responder with keyboard focus, and the rest of the application.
class CantorelKeyEventContext {
public:
    virtual ~CantorelKeyEventContext() = default;

    // The event has a window and it is the router's own: the application's main window, or the
    // plug-in's host window.
    virtual bool isInRouterWindow() const = 0;
    virtual bool modalWindowRuns() const = 0;
    // The event's window is a sheet, or has one attached.
    virtual bool windowIsSheetOrHasSheet() const = 0;
    // The event's window is a save or open panel.
    virtual bool windowIsFilePanel() const = 0;
    // The keyboard focus is in an editable text field.
    virtual bool firstResponderIsEditableText() const = 0;
    // Undoes (or redoes) the typing in that field; false when it has nothing to undo (redo).
    virtual bool undoInEditedText(bool redo) = 0;
    // Hands the key to that field's own key handling.
    virtual void sendToEditedText() = 0;
    // Sends an Esc press to the front-most other visible popover window and makes it key; false
    // when there is none or the key could not be made.
    virtual bool resendEscapeToPopover() = 0;
    // The key is the shortcut of a disabled item of the main menu.
    virtual bool isDisabledMenuShortcut() const = 0;
    virtual bool isQuickLibraryVisible() const = 0;
    // The longest time between two presses of a double press.
    virtual Seconds doubleClickInterval() const = 0;
};

} // namespace ostrel
