/*
 * Turns a JUCE text editor into a search box whose owner keeps the text and decides what the
 * navigation keys do. Edits go out through the text callback; the owner's text comes back through
 * setters that send no change message, so nothing echoes. Focus reports and the opening focus grab
 * are posted to the main queue and test a weak lifetime token first, so a call that runs after the
 * field is gone does nothing.
 */
#include "ui/library/QuickLibrarySearchField.h"

#include "platform/MainQueue.h"
#include "ui/library/LibraryLook.h"

namespace ostrel {

QuickLibrarySearchField::QuickLibrarySearchField(MainQueue& queue, const std::string& placeholder, bool focusesOnAppear,
                                                 Callbacks callbacks)
    : queue_(queue), focusesOnAppear_(focusesOnAppear), callbacks_(std::move(callbacks))
{
    setTextToShowWhenEmpty(librarylook::text(placeholder), librarylook::secondary);
    setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    setReturnKeyStartsNewLine(false);
    // Return and Esc that the owner declines still pass on to the parent component after the
    // editor has seen them.
    setEscapeAndReturnKeysConsumed(false);
    setSelectAllWhenFocused(false);
    setWantsKeyboardFocus(true);
    addListener(this);
}

QuickLibrarySearchField::~QuickLibrarySearchField()
{
    removeListener(this);
}

void QuickLibrarySearchField::update(const std::string& text, int focusToken)
{
    // If the field shows "hal" while the owner still holds "ha", writing the older text back would
    // undo the last keystroke, so a focused field is left alone.
    if (!hasKeyboardFocus(false) && getText().toStdString() != text)
        setText(librarylook::text(text), false);
    // The token is recorded even when the field is hidden, so a request made then is spent and not
    // repeated on showing. A first token of 0 equals the starting value and asks for nothing.
    if (focusToken != focusToken_) {
        focusToken_ = focusToken;
        if (isShowing())
            grabKeyboardFocus();
    }
}

void QuickLibrarySearchField::replaceText(const std::string& text)
{
    if (getText().toStdString() != text)
        setText(librarylook::text(text), false);
}

bool QuickLibrarySearchField::keyPressed(const juce::KeyPress& key)
{
    auto searchKey = QuickLibrarySearchKey::other;
    // Comparing with a bare key code matches only when no modifier is held, so Shift+Up stays
    // `other` and reaches the editor as usual.
    if (key == juce::KeyPress::upKey)
        searchKey = QuickLibrarySearchKey::upArrow;
    else if (key == juce::KeyPress::downKey)
        searchKey = QuickLibrarySearchKey::downArrow;
    else if (key == juce::KeyPress::returnKey)
        searchKey = QuickLibrarySearchKey::returnKey;
    else if (key == juce::KeyPress::escapeKey)
        searchKey = QuickLibrarySearchKey::escape;
    if (searchKey != QuickLibrarySearchKey::other &&
        handleQuickLibrarySearchKey(
            searchKey, false, [this](QuickLibraryKeyCommand c) { return callbacks_.command && callbacks_.command(c); }))
        return true;
    return juce::TextEditor::keyPressed(key);
}

void QuickLibrarySearchField::textEditorTextChanged(juce::TextEditor&)
{
    if (callbacks_.textChanged)
        callbacks_.textChanged(getText().toStdString());
}

// Focus reports arrive one turn later, as the owner's border and state follow them.
void QuickLibrarySearchField::focusGained(FocusChangeType cause)
{
    juce::TextEditor::focusGained(cause);
    queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        // The token must be tested before callbacks_, because `this` may already be destroyed when
        // the queue gets here.
        if (!alive.expired() && callbacks_.focusChanged)
            callbacks_.focusChanged(true);
    });
}

void QuickLibrarySearchField::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired() && callbacks_.focusChanged)
            callbacks_.focusChanged(false);
    });
}

void QuickLibrarySearchField::parentHierarchyChanged()
{
    juce::TextEditor::parentHierarchyChanged();
    // Hierarchy changes can come before there is a window and again after later moves. Waiting for
    // a peer and setting the flag once means that re-parenting does not take the focus a second
    // time.
    if (focusesOnAppear_ && !appeared_ && getPeer() != nullptr) {
        appeared_ = true;
        takeFocusSoon();
    }
}

void QuickLibrarySearchField::takeFocusSoon()
{
    queue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired() && getPeer() != nullptr && isShowing())
            grabKeyboardFocus();
    });
}

void QuickLibrarySearchField::paintOverChildren(juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren(g);
    // The toolkit hides the placeholder while the field has the focus; the field opens focused, so
    // the placeholder stays until the first character is typed.
    if (hasKeyboardFocus(false) && getTotalNumChars() == 0 && getTextToShowWhenEmpty().isNotEmpty()) {
        g.setColour(librarylook::secondary);
        g.setFont(getFont());
        const auto area = getLocalBounds().withTrimmedLeft(getLeftIndent()).withTrimmedTop(getTopIndent());
        g.drawText(getTextToShowWhenEmpty(), area, getJustificationType(), true);
    }
}

} // namespace ostrel
