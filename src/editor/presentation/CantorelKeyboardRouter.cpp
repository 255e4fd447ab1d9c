/*
 * Decides who gets a key press through a fixed series of tests, ending at the first that claims
 * the key. The tests read the window's state from the context, and the Esc owners and display
 * fields from keyHooks() and fieldNavigator(); recognised shortcuts are posted under the session's
 * key. Ctrl+Alt digits collect in snapshotEntry_, which either addresses a snapshot at once or
 * waits until snapshotModifiersChanged sees Ctrl or Alt come up. New entry text first cancels the
 * pending hide timer, so a timer only ever clears the text it was started for.
 */
#include "editor/presentation/CantorelKeyboardRouter.h"

#include "editor/presentation/CantorelKeyHooks.h"
#include "editor/presentation/CantorelShortcut.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "editor/session/EditorSessionView.h"

#include <cctype>

namespace ostrel {

namespace {

using M = CantorelKeyModifiers;

constexpr Seconds entryTextDuration = 0.9;
// A first digit held longer than this is forgotten rather than taken when the keys come up.
constexpr Seconds staleEntryAge = 4.0;

std::string lowerCased(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Calls a hook through a copy: the hook may clear or replace itself while it runs.
bool ask(const CantorelKeyHooks::EscapeHook& hook)
{
    if (!hook)
        return false;
    auto copy = hook;
    return copy();
}

} // namespace

CantorelKeyboardRouter::CantorelKeyboardRouter(std::weak_ptr<EditorSessionView> session, MainQueue& queue, Host host)
    : session_(std::move(session)), queue_(queue), host_(host)
{
    // Several plug-in editors share the host's process: each takes its keys and commands for its
    // own views only.
    if (host_ == Host::plugin)
        if (const auto view = session_.lock()) {
            // The session must be alive here: without it own_ stays empty, and keyHooks() and
            // fieldNavigator() return the shared sets.
            const auto addressee = view->commandKey();
            own_ = OwnSets{CantorelKeyHooks::separateFor(addressee), PCM91DisplayFieldNavigator::separateFor(addressee),
                           LibraryCommandHooks::separateFor(addressee),
                           QuickLibraryCommandHooks::separateFor(addressee)};
        }
}

CantorelKeyboardRouter::~CantorelKeyboardRouter()
{
    cancelHideText();
}

bool CantorelKeyboardRouter::handleKeyDown(const CantorelKeyEvent& event, CantorelKeyEventContext& context)
{
    if (host_ == Host::plugin && !context.isInRouterWindow())
        return false; // the host's own keys
    auto& hooks = keyHooks();
    auto& navigator = fieldNavigator();
    const uint32_t m = event.modifierFlags & M::relevant;
    // Shift is kept apart because it only varies an action: it captures instead of recalling,
    // moves Tab the other way, and turns undo into redo. Ctrl+Shift+Z gives m = 3, held = 2 and
    // shift = true, so it still passes the Ctrl+Z test below.
    const uint32_t held = m & (M::ctrl | M::alt);
    const bool shift = (m & M::shift) != 0;
    const auto windowTest = [&] {
        return context.isInRouterWindow() && !context.modalWindowRuns() && !context.windowIsSheetOrHasSheet();
    };

    // Snapshot numbers: a Ctrl+Alt digit never reaches anything else.
    if (held == (M::ctrl | M::alt)) {
        if (const auto digit = CantorelKeyCode::digit(event.keyCode)) {
            // Repeats, and digits typed under a sheet or a modal window, are swallowed without
            // being entered, so holding a key enters its digit once.
            if (!event.isRepeat && !context.modalWindowRuns() && !context.windowIsSheetOrHasSheet())
                typeSnapshotDigit(*digit, shift);
            return true;
        }
    }

    if (event.keyCode == CantorelKeyCode::tab && held == 0 && !hooks.inlineRenameEscape && windowTest()) {
        if (navigator.advance(shift))
            return true;
    }

    if (event.keyCode == CantorelKeyCode::escape && m == 0 && windowTest()) {
        // A held Esc is swallowed but not acted on; otherwise its repeats could dismiss one
        // presentation after another, or pass for the second press of a double press.
        if (!event.isRepeat)
            handleEscape(event, context);
        return true;
    }

    const auto ownCharacter = lowerCased(event.charactersIgnoringModifiers.value_or(""));
    // Ctrl+Z in a text field undoes the typing before it undoes an edit of the effect.
    if (held == M::ctrl && ownCharacter == "z" && context.firstResponderIsEditableText()) {
        // When the field has nothing to undo, the key goes on to the shortcut lookup below.
        if (context.undoInEditedText(shift))
            return true;
    }

    // While a display field is edited, Alt keys type characters instead of switching modes.
    if (held == M::alt && navigator.activeField && context.firstResponderIsEditableText()) {
        context.sendToEditedText();
        return true;
    }

    // From here on, modal windows and file panels keep their keys. Undo of typing comes before
    // this test, so it also works in their text fields.
    if (context.modalWindowRuns() || context.windowIsFilePanel())
        return false;

    if (const auto command = CantorelShortcut::command(event.charactersIgnoringModifiers, event.keyCode,
                                                       event.modifierFlags)) {
        const bool isHistoryStep =
            command->kind() == CantorelCommand::Kind::undo || command->kind() == CantorelCommand::Kind::redo;
        auto session = session_.lock();
        // The repeat is swallowed rather than passed on, so the menus cannot carry out the same
        // shortcut again.
        if (event.isRepeat && !isHistoryStep)
            return true;
        if (!session)
            return true;
        // A held Ctrl+Z steps through the history only as fast as the device takes each step.
        if (event.isRepeat && session->hasQueuedHistorySteps())
            return true;
        command->post(session->commandKey());
        return true;
    }

    if (host_ == Host::plugin)
        return false;
    // Reached only when no editor shortcut matched. Returning true swallows the key of a disabled
    // item.
    return context.isDisabledMenuShortcut();
}

void CantorelKeyboardRouter::handleEscape(const CantorelKeyEvent& event, CantorelKeyEventContext& context)
{
    auto& hooks = keyHooks();
    // The chain short-circuits: the first owner that returns true ends it, so the order of the
    // operands is the order of precedence. popDismissal() counts as used whenever the stack had an
    // entry. contentEscape is passed over while text is being edited, which lets Esc reach
    // cancelActiveEditing() below.
    const bool consumed = ask(hooks.inlineRenameEscape) || hooks.escapeHandlersConsume() || hooks.popDismissal() ||
                          (hooks.quickLibraryEscape && context.isQuickLibraryVisible() &&
                           ask(hooks.quickLibraryEscape)) ||
                          ask(hooks.editPageEscape) || context.resendEscapeToPopover() ||
                          (hooks.contentEscape && !context.firstResponderIsEditableText() &&
                           ask(hooks.contentEscape));
    if (consumed) {
        // An Esc that an owner used must not pair with the next one: closing a pop-up and quickly
        // pressing Esc again only starts a new double press.
        escapePresses_.lastPress.reset();
        return;
    }
    // An Esc that cancels a field's edit still counts as the first press of a double press.
    fieldNavigator().cancelActiveEditing();
    if (host_ == Host::plugin)
        return;
    const Seconds t = event.timestamp;
    // With an interval of 0.5, presses at 10.0 and 10.4 toggle the page. The reset then makes a
    // third press at 10.6 a first press again, so three quick presses toggle once.
    if (escapePresses_.lastPress && t - *escapePresses_.lastPress <= context.doubleClickInterval()) {
        escapePresses_.lastPress.reset();
        if (auto session = session_.lock())
            CantorelCommand::plain(CantorelCommand::Kind::toggleCompactAndFullGo)->post(session->commandKey());
    } else {
        escapePresses_.lastPress = t;
    }
}

void CantorelKeyboardRouter::typeSnapshotDigit(int digit, bool captures)
{
    const auto outcome = snapshotEntry_.type(digit, captures, queue_.now());
    switch (outcome.kind) {
    case PCM91SnapshotKeyEntry::Outcome::Kind::rejected: showEntryText("Snapshots 1–24", entryTextDuration); break;
    case PCM91SnapshotKeyEntry::Outcome::Kind::pending:
        // Stays up, with no time-out, until the number is complete or abandoned.
        cancelHideText();
        snapshotEntryText = std::string(snapshotEntry_.captures ? "Capture" : "Recall") + " Snapshot " +
                            std::to_string(snapshotEntry_.typedNumber.value_or(0)) + "…";
        break;
    case PCM91SnapshotKeyEntry::Outcome::Kind::address:
        addressSnapshot(outcome.address.index, outcome.address.captures);
        break;
    }
}

void CantorelKeyboardRouter::snapshotModifiersChanged(uint32_t modifierFlags)
{
    // Releasing either key ends the entry; a change of Shift alone does not.
    const bool bothHeld = (modifierFlags & (M::ctrl | M::alt)) == (M::ctrl | M::alt);
    if (!snapshotEntry_.typedNumber || bothHeld)
        return;
    // With startedAt at 10.0, letting go at 14.5 drops the number and its text, while letting go
    // at 12.0 commits it.
    if (snapshotEntry_.startedAt && queue_.now() - *snapshotEntry_.startedAt > staleEntryAge) {
        snapshotEntry_.clear();
        cancelHideText();
        snapshotEntryText = std::nullopt;
        return;
    }
    if (const auto address = snapshotEntry_.commitPending())
        addressSnapshot(address->index, address->captures);
}

void CantorelKeyboardRouter::addressSnapshot(int index, bool captures)
{
    auto session = session_.lock();
    if (!session)
        return;
    // The index counts from zero and the text from one: index 4 shows "Snapshot 5", while the
    // command still carries 4.
    showEntryText(std::string(captures ? "Capture Snapshot " : "Recall Snapshot ") + std::to_string(index + 1),
                  entryTextDuration);
    (captures ? CantorelCommand::captureSnapshot(index) : CantorelCommand::recallSnapshot(index)).post(session->commandKey());
}

void CantorelKeyboardRouter::showEntryText(std::optional<std::string> text, Seconds hideAfter)
{
    // An older timer would cut the new text short: with texts shown at 0 and 0.5 seconds, the
    // first timer would hide the second text at 0.9.
    cancelHideText();
    const bool hides = text.has_value();
    snapshotEntryText = std::move(text);
    if (!hides)
        return;
    // The block holds a plain this pointer. lifetime_ expires with the router, so a block that
    // still runs afterwards returns before touching a member.
    std::weak_ptr<int> alive = lifetime_;
    hideTextWorkItem_ = queue_.asyncAfter(hideAfter, [this, alive] {
        if (alive.expired())
            return;
        hideTextWorkItem_.reset();
        snapshotEntryText = std::nullopt;
    });
}

void CantorelKeyboardRouter::clearSnapshotEntry()
{
    snapshotEntry_.clear();
    cancelHideText();
    snapshotEntryText = std::nullopt;
}

void CantorelKeyboardRouter::cancelHideText()
{
    if (hideTextWorkItem_) {
        hideTextWorkItem_->cancel();
        hideTextWorkItem_.reset();
    }
}

} // namespace ostrel
