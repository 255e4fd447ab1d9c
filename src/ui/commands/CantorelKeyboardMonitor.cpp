/*
 * Hears every key press of the focused component before that component does, turns it into a
 * router event and lets the router act first; what the router leaves goes to the window's own
 * keys. A press runs from keyPressed through handleKey and translate to the router, which asks its
 * questions back through a KeyContext built for that one key. start() also watches the focus, so
 * that the single key listener moves along with it, the clicks in the window, and a timer for
 * modifiers and the foreground. stop() takes all of this down again, and the destructor calls it.
 */
#include "ui/commands/CantorelKeyboardMonitor.h"

#include "editor/presentation/CantorelMenuNode.h"
#include "ui/commands/JuceMenuNodes.h"
#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

using M = CantorelKeyModifiers;

// How often held modifiers and the foreground are looked at.
constexpr int watchIntervalMilliseconds = 40;

// The digit key held down at the moment, by position: Shift turns the digit row into symbols.
std::optional<int> heldDigitKey()
{
    // With several digits held the lowest wins: 3 and 7 together give 3.
    for (int d = 0; d <= 9; ++d)
        if (juce::KeyPress::isKeyCurrentlyDown('0' + d))
            return d;
    return std::nullopt;
}

juce::Component* keyWindow(juce::Component* origin)
{
    return origin != nullptr ? origin->getTopLevelComponent() : nullptr;
}

// The window system as the router sees it for one key.
class KeyContext final : public CantorelKeyEventContext {
public:
    // Keeps references to the key and the event, so it must not outlive the handleKey call that
    // made them. Whether a sheet shows is read once, before the router runs, and stays the same
    // for the whole key.
    KeyContext(juce::Component& routerWindow, juce::Component* origin, const juce::KeyPress& key,
               juce::MenuBarModel* menuBar, const CantorelKeyEvent& event, bool showsSheet)
        : routerWindow_(routerWindow), origin_(origin), key_(key), menuBar_(menuBar), event_(event),
          showsSheet_(showsSheet)
    {
    }

    bool isInRouterWindow() const override
    {
        // Compares top-level windows, because the router's window may be a content component
        // nested inside the real one.
        return origin_ != nullptr && keyWindow(origin_) == routerWindow_.getTopLevelComponent();
    }
    bool modalWindowRuns() const override
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }
    // Sheets and alerts lie inside the window, over its content; file panels are windows of their own.
    bool windowIsSheetOrHasSheet() const override { return showsSheet_ && isInRouterWindow(); }
    bool windowIsFilePanel() const override
    {
        return dynamic_cast<juce::FileChooserDialogBox*>(keyWindow(origin_)) != nullptr;
    }
    bool firstResponderIsEditableText() const override { return editedText() != nullptr; }
    bool undoInEditedText(bool redo) override
    {
        auto* text = editedText();
        // False both when no editable text has the focus and when the editor has nothing to undo
        // or redo.
        return text != nullptr && (redo ? text->redo() : text->undo());
    }
    void sendToEditedText() override
    {
        // The editor gets the toolkit's own key press, not the translated event, so it types the
        // character with its original modifiers.
        if (auto* text = editedText())
            text->keyPressed(key_);
    }
    bool resendEscapeToPopover() override
    {
        auto& desktop = juce::Desktop::getInstance();
        // Counts down because the desktop lists its windows from back to front: the frontmost
        // popover takes the Esc.
        for (int i = desktop.getNumComponents(); --i >= 0;) {
            auto* candidate = desktop.getComponent(i);
            if (candidate == nullptr || candidate == keyWindow(origin_) || !candidate->isVisible())
                continue;
            // Besides the toolkit's call-out box, a window whose class name contains "Popover"
            // counts, so renaming such a class changes what Esc reaches.
            const bool isPopover = dynamic_cast<juce::CallOutBox*>(candidate) != nullptr ||
                                   juce::String(typeid(*candidate).name()).contains("Popover");
            if (!isPopover)
                continue;
            candidate->toFront(true);
            candidate->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            // Reports that a popover was found, whether or not it used the key.
            return true;
        }
        return false;
    }
    bool isDisabledMenuShortcut() const override
    {
        return menuBar_ != nullptr && ostrel::isDisabledMenuShortcut(event_, menuNodes(*menuBar_));
    }
    bool isQuickLibraryVisible() const override
    {
        return PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(routerWindow_);
    }
    // Milliseconds to seconds, the unit of the event timestamps: 400 ms becomes 0.4.
    Seconds doubleClickInterval() const override { return juce::MouseEvent::getDoubleClickTimeout() / 1000.0; }

private:
    juce::TextEditor* editedText() const
    {
        // A read-only editor counts as no text, so the router does not treat keys pressed there as
        // typing.
        auto* text = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
        return text != nullptr && !text->isReadOnly() ? text : nullptr;
    }

    juce::Component& routerWindow_;
    juce::Component* origin_;
    const juce::KeyPress& key_;
    juce::MenuBarModel* menuBar_;
    const CantorelKeyEvent& event_;
    bool showsSheet_;
};

} // namespace

CantorelKeyboardMonitor::CantorelKeyboardMonitor(CantorelKeyboardRouter& router, juce::Component& window,
                                                 juce::MenuBarModel* menuBar)
    : router_(router), window_(window), menuBar_(menuBar)
{
}

CantorelKeyboardMonitor::~CantorelKeyboardMonitor()
{
    stop();
}

void CantorelKeyboardMonitor::start()
{
    if (started_)
        return;
    started_ = true;
    juce::Desktop::getInstance().addFocusChangeListener(this);
    clicksFrom_ = &window_;
    window_.addMouseListener(this, true);
    // The listener hears only later changes of focus, so the present one is passed in by hand.
    globalFocusChanged(juce::Component::getCurrentlyFocusedComponent());
    // Taken before the timer starts: a modifier already held now is not reported as a change on
    // the first tick.
    lastModifiers_ = modifierFlags(juce::ModifierKeys::currentModifiers);
    wasForeground_ = juce::Process::isForegroundProcess();
    startTimer(watchIntervalMilliseconds);
}

void CantorelKeyboardMonitor::stop()
{
    if (!started_)
        return;
    started_ = false;
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // A plug-in's host may have taken the window away before its content goes.
    if (auto* window = clicksFrom_.getComponent())
        window->removeMouseListener(this);
    clicksFrom_ = nullptr;
    listenOn(nullptr);
    router_.stop();
}

void CantorelKeyboardMonitor::listenOn(juce::Component* component)
{
    // Stops a repeated report of the same focus from removing and adding the listener again.
    if (listenedOn_.getComponent() == component)
        return;
    if (auto* previous = listenedOn_.getComponent())
        previous->removeKeyListener(this);
    // A safe pointer: if the component is deleted while listened on, it turns null and the next
    // call skips the removal.
    listenedOn_ = component;
    if (component != nullptr)
        component->addKeyListener(this);
}

void CantorelKeyboardMonitor::globalFocusChanged(juce::Component* focused)
{
    // Without a focused component the window itself receives the keys.
    listenOn(focused != nullptr ? focused : &window_);
}

uint32_t CantorelKeyboardMonitor::modifierFlags(const juce::ModifierKeys& modifiers)
{
    // Other bits, such as mouse buttons, are dropped, so a click does not look like a modifier
    // change to the timer.
    uint32_t flags = 0;
    if (modifiers.isShiftDown())
        flags |= M::shift;
    if (modifiers.isCtrlDown())
        flags |= M::ctrl;
    if (modifiers.isAltDown())
        flags |= M::alt;
    return flags;
}

CantorelKeyEvent CantorelKeyboardMonitor::translate(const juce::KeyPress& key, std::optional<int> digitKeyDown,
                                                    bool isRepeat, Seconds timestamp)
{
    CantorelKeyEvent event;
    event.modifierFlags = modifierFlags(key.getModifiers());
    event.isRepeat = isRepeat;
    event.timestamp = timestamp;
    const int code = key.getKeyCode();
    // The first match wins, and a digit held down counts only when the key's own code names no
    // position. Shift+3 arriving as '#' with digitKeyDown 3 thus becomes main-row digit 3; number
    // pad digits are mapped to the main row too.
    if (code == juce::KeyPress::tabKey)
        event.keyCode = CantorelKeyCode::tab;
    else if (code == juce::KeyPress::escapeKey)
        event.keyCode = CantorelKeyCode::escape;
    else if (code == juce::KeyPress::F9Key)
        event.keyCode = CantorelKeyCode::f9;
    else if (code >= '0' && code <= '9')
        event.keyCode = CantorelKeyCode::mainRowDigit(code - '0');
    else if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        event.keyCode = CantorelKeyCode::mainRowDigit(code - juce::KeyPress::numberPad0);
    else if (digitKeyDown)
        event.keyCode = CantorelKeyCode::mainRowDigit(*digitKeyDown);

    // Lower case, so that A and Shift+A both give "a". The toolkit's codes for keys such as F9 and
    // the arrows lie outside this range on Linux and leave the string empty.
    if (code >= 32 && code < 0x10000 && juce::CharacterFunctions::isPrintable(juce::juce_wchar(code)))
        event.charactersIgnoringModifiers = juce::String::charToString(juce::juce_wchar(code)).toLowerCase().toStdString();
    // With Ctrl the text can be a control character below 32, or none at all; the key's own
    // character stands in for it then.
    if (const auto typed = key.getTextCharacter(); typed >= 32)
        event.characters = juce::String::charToString(typed).toStdString();
    else
        event.characters = event.charactersIgnoringModifiers;
    return event;
}

bool CantorelKeyboardMonitor::handleKey(const juce::KeyPress& key, juce::Component* origin)
{
    // The toolkit reports no auto-repeat: a press of the key still held is one.
    const bool isRepeat = lastDown_ && lastDown_->getKeyCode() == key.getKeyCode();
    // Must follow the repeat check, which compares with the press before this one. Only key codes
    // are compared, so a change of modifiers while the key is held still counts as a repeat.
    lastDown_ = key;
    const int code = key.getKeyCode();
    const bool isCharacterDigit = code >= '0' && code <= '9';
    const auto event = translate(key, isCharacterDigit ? std::nullopt : heldDigitKey(), isRepeat,
                                 juce::Time::getMillisecondCounterHiRes() / 1000.0);
    KeyContext context(window_, origin, key, menuBar_, event, showsSheet && showsSheet());
    // Tab moves the focus from the keyboard: from now on the focused control shows it.
    if (key.getKeyCode() == juce::KeyPress::tabKey && !key.getModifiers().isCtrlDown() &&
        !key.getModifiers().isAltDown() && context.isInRouterWindow())
        showFocusMarks(true);
    if (router_.handleKeyDown(event, context))
        return true;
    // The listener follows the focus into other windows as well; keys pressed there are offered to
    // the router but never to this window's own keys.
    return context.isInRouterWindow() && windowKeys && windowKeys(key);
}

void CantorelKeyboardMonitor::mouseDown(const juce::MouseEvent&)
{
    showFocusMarks(false);
}

void CantorelKeyboardMonitor::showFocusMarks(bool shown)
{
    // The theme is taken from the focused component if it lies in this window, otherwise from the
    // window and then its direct children.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* drawn = focused != nullptr && window_.isParentOf(focused) ? focused : &window_;
    auto* theme = dynamic_cast<PCM91Theme*>(&drawn->getLookAndFeel());
    if (theme == nullptr) // the window itself may keep the toolkit's look; its content has the theme
        for (auto* child : window_.getChildren())
            if ((theme = dynamic_cast<PCM91Theme*>(&child->getLookAndFeel())) != nullptr)
                break;
    // Already in the wanted state: a click with the marks hidden repaints nothing.
    if (theme == nullptr || theme->focusMarksShown() == shown)
        return;
    theme->setFocusMarksShown(shown);
    if (focused != nullptr)
        focused->repaint();
}

bool CantorelKeyboardMonitor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    return started_ && handleKey(key, origin);
}

bool CantorelKeyboardMonitor::keyStateChanged(bool isKeyDown, juce::Component*)
{
    if (!isKeyDown)
        lastDown_.reset();
    // The change is only noted here; false lets it travel on to the other listeners and the
    // component.
    return false;
}

void CantorelKeyboardMonitor::timerCallback()
{
    // A release the focused view kept to itself still ends the press.
    if (lastDown_ && !juce::KeyPress::isKeyCurrentlyDown(lastDown_->getKeyCode()))
        lastDown_.reset();
    const auto modifiers = modifierFlags(juce::ModifierKeys::currentModifiers);
    if (modifiers != lastModifiers_) {
        lastModifiers_ = modifiers;
        router_.snapshotModifiersChanged(modifiers);
    }
    const bool foreground = juce::Process::isForegroundProcess();
    // Only the step from foreground to background drops a half-typed snapshot number; further
    // ticks in the background do nothing.
    if (wasForeground_ && !foreground)
        router_.clearSnapshotEntry();
    wasForeground_ = foreground;
}

} // namespace ostrel
