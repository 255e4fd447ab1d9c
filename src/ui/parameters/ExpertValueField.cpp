/*
 * Shows a value in a box and, when the owner allows it, puts a text editor in the box's place. A
 * click or an accessibility press just calls onBeginEditing; the editor appears once the owner
 * answers with setEditing(true) and the field is editable. Return, focus loss, Esc and the
 * navigator's callbacks lead to finish() or cancel(), which call onEndEditing and leave the
 * closing to setEditing(false). These paths share hasCommitted_: the first to end an edit sets it,
 * and later ones return at once, so one opened editor commits at most once.
 */
#include "ui/parameters/ExpertValueField.h"

#include "editor/catalog/PCMParameterKey.h"
#include "editor/presentation/ExpertParameterCardState.h"
#include "editor/presentation/MiddleTruncation.h"
#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "ui/commands/CantorelWindowAddressee.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

const juce::Colour primaryText = juce::Colours::white.withAlpha(0.92f);
const juce::Colour secondaryText = juce::Colours::white.withAlpha(0.55f);

// The box reads as one element: its title and the value shown.
class FieldAccessibility final : public juce::AccessibilityHandler {
public:
    explicit FieldAccessibility(ExpertValueField& field)
        : juce::AccessibilityHandler(field, juce::AccessibilityRole::staticText,
                                     juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                            [&field] {
                                                                                // A press follows the same route as a click: it asks
                                                                                // the owner to begin, and does nothing on a
                                                                                // read-only field.
                                                                                if (field.isEditable() &&
                                                                                    field.onBeginEditing)
                                                                                    field.onBeginEditing();
                                                                            }),
                                     {std::make_unique<Value>(field)})
    {
    }

private:
    class Value final : public juce::AccessibilityTextValueInterface {
    public:
        explicit Value(ExpertValueField& field) : field_(field) {}
        // Read-only even for an editable field, because text set from outside would bypass the
        // editor and its commit.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return juce::String(field_.displayValue()); }
        void setValueAsString(const juce::String&) override {}

    private:
        ExpertValueField& field_;
    };
};

} // namespace

ExpertValueField::ExpertValueField(std::string title, bool showsTitle)
    : title_(std::move(title)), showsTitle_(showsTitle)
{
    setTitle(juce::String(title_));
    setWantsKeyboardFocus(false);
}

ExpertValueField::~ExpertValueField()
{
    // Gone with the page: the typed text is dropped and the navigator forgets this field.
    if (editor_) {
        // Set before the editor member is destroyed, so a focus loss on the way out finds the edit
        // already ended and finish() neither commits nor calls the owner.
        hasCommitted_ = true;
        PCM91DisplayFieldNavigator::of(navigationAddressee_).endEditing(navigationToken_);
    }
}

ExpertValueField::Commit ExpertValueField::integerCommit(std::function<bool()> editable, IntegerRange range,
                                                         std::function<void(int64_t)> update)
{
    return [editable = std::move(editable), range,
            update = std::move(update)](const std::string& typed) -> std::optional<std::string> {
        // Asked at commit time, not when the field is set up, since the parameter may have become
        // read-only while the editor was open.
        if (!editable())
            return std::nullopt;
        const auto number = clampedInteger(typed, range);
        if (!number)
            return std::nullopt;
        update(*number);
        // The text of the number handed on, not the typed text: with a range of 1 to 24, typing 30
        // updates with 24 and shows "24".
        return decimalText(*number);
    };
}

void ExpertValueField::setDisplayValue(const std::string& value)
{
    if (value == value_)
        return;
    value_ = value;
    // An outside change reaches an open editor only while the user is not typing in it.
    if (editor_ && !editor_->hasKeyboardFocus(true) && !hasCommitted_) {
        editor_->setText(juce::String(value_), juce::dontSendNotification);
        // Moves the comparison base too; otherwise finish() would take the refreshed text for
        // something the user typed and write it back.
        originalText_ = value_;
    }
    repaint();
}

void ExpertValueField::setEditable(bool editable)
{
    if (editable == editable_)
        return;
    editable_ = editable;
    // Applies the owner's last word again: an open editor closes when the field turns read-only,
    // and a request made while it was read-only opens one now.
    setEditing(editing_);
    repaint();
}

void ExpertValueField::setStale(bool stale)
{
    if (stale == stale_)
        return;
    stale_ = stale;
    repaint();
}

void ExpertValueField::setEditing(bool editing)
{
    editing_ = editing;
    // Both conditions are needed, and editing_ is kept even when the field can't open yet.
    // Repeating the same call leaves an open editor and its text alone.
    const bool open = editing && editable_;
    if (open && !editor_)
        openEditor();
    else if (!open && editor_)
        closeEditor();
}

void ExpertValueField::openEditor()
{
    editor_ = std::make_unique<juce::TextEditor>(juce::String(title_));
    editor_->setTextToShowWhenEmpty(juce::String(title_), secondaryText);
    editor_->setText(juce::String(value_), juce::dontSendNotification);
    editor_->setJustification(juce::Justification::centredRight);
    editor_->setSelectAllWhenFocused(true);
    editor_->setTitle(juce::String(title_));
    editor_->onReturnKey = [this] { finish(); };
    editor_->onFocusLost = [this] { finish(); };
    // Esc reaches the field through the navigator; a field outside the window's keys cancels too.
    editor_->onEscapeKey = [this] { cancel(); };
    addAndMakeVisible(*editor_);
    // The field's own size hasn't changed, so JUCE won't call this by itself and the new editor
    // would stay at zero size.
    resized();
    originalText_ = value_;
    hasCommitted_ = false;
    // Kept for the whole edit, so that endEditing() reaches the navigator that issued the token
    // even if the field has since left its window.
    navigationAddressee_ = CantorelWindowAddressee::of(*this);
    navigationToken_ = PCM91DisplayFieldNavigator::of(navigationAddressee_).beginEditing(
        tabStop_,
        [safe = juce::Component::SafePointer<ExpertValueField>(this)] {
            if (safe)
                safe->finish();
        },
        [safe = juce::Component::SafePointer<ExpertValueField>(this)] {
            if (safe)
                safe->cancel();
        });
    // Focus once the editor is in place in its window.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<juce::TextEditor>(editor_.get())] {
        if (safe && safe->isShowing())
            safe->grabKeyboardFocus();
    });
    repaint();
}

void ExpertValueField::closeEditor()
{
    // Removing the editor can move the focus and lead back here through the owner; the nested call
    // must not start a second close.
    if (closing_)
        return;
    closing_ = true;
    // Read before the flag is forced to true below, as it decides whether the owner still has to
    // be told.
    const bool committed = hasCommitted_;
    hasCommitted_ = true;
    // The editor goes on a later turn: its own key or focus callback may be what closes it.
    std::shared_ptr<juce::TextEditor> gone(std::move(editor_));
    removeChildComponent(gone.get());
    // The editor outlives this call, and its callbacks capture this field, so they are cut before
    // it is handed to the message queue.
    gone->onFocusLost = nullptr;
    gone->onReturnKey = nullptr;
    gone->onEscapeKey = nullptr;
    // The empty callback exists to hold the last reference. A shared pointer is used because
    // std::function needs a copyable capture.
    juce::MessageManager::callAsync([gone] {});
    PCM91DisplayFieldNavigator::of(navigationAddressee_).endEditing(navigationToken_);
    navigationToken_.reset();
    closing_ = false;
    // After finish() or cancel() the owner has already heard. This covers a close from outside,
    // where the typed text is dropped without a commit.
    if (!committed && onEndEditing)
        onEndEditing();
    repaint();
}

void ExpertValueField::finish()
{
    if (hasCommitted_ || !editor_)
        return;
    // Set before commit and onEndEditing run, because either may take the focus away and call
    // finish() again.
    hasCommitted_ = true;
    const auto typed = editor_->getText().toStdString();
    // Opening and leaving a field without a change writes nothing, so a rounded display text is
    // never committed as if it were a new value.
    if (typed != originalText_) {
        const auto shown = commit ? commit(typed) : std::nullopt;
        // A rejected text, or a field without a commit, falls back to the current value_.
        editor_->setText(juce::String(shown ? *shown : value_), juce::dontSendNotification);
    }
    if (onEndEditing)
        onEndEditing();
}

void ExpertValueField::cancel()
{
    if (hasCommitted_ || !editor_)
        return;
    hasCommitted_ = true;
    editor_->setText(juce::String(value_), juce::dontSendNotification);
    if (onEndEditing)
        onEndEditing();
}

juce::Rectangle<int> ExpertValueField::boxBounds() const
{
    auto area = getLocalBounds();
    if (showsTitle_)
        area.removeFromLeft(juce::roundToInt(PCM91Theme::captionFont(false).getStringWidthFloat(juce::String(title_))) +
                            5);
    // The width is clamped to 54–112, then cut to the room there is: 200 gives 112, 80 stays 80,
    // and 40 gives 40 rather than an overflowing 54.
    const int width = std::min(std::clamp(area.getWidth(), minimumBoxWidth, maximumBoxWidth), area.getWidth());
    return area.removeFromRight(width).withSizeKeepingCentre(width, height);
}

void ExpertValueField::resized()
{
    if (editor_)
        editor_->setBounds(boxBounds());
}

void ExpertValueField::paint(juce::Graphics& g)
{
    const auto colour = stale_ ? secondaryText : primaryText;
    if (showsTitle_) {
        g.setColour(secondaryText);
        g.setFont(PCM91Theme::captionFont(false));
        g.drawText(juce::String(title_), getLocalBounds(), juce::Justification::centredLeft, true);
    }
    // The title is already drawn and stays visible beside the editor; the box and its text would
    // otherwise show behind it.
    if (editor_)
        return;
    const auto box = boxBounds().toFloat().reduced(0.5f);
    const float opacity = editable_ ? 1.0f : 0.62f;
    g.setColour(juce::Colours::black.withAlpha(0.22f * opacity));
    g.fillRoundedRectangle(box, 5.0f);
    g.setColour(juce::Colours::white.withAlpha(0.16f * opacity));
    g.drawRoundedRectangle(box, 5.0f, 1.0f);
    const juce::Font font(13.0f);
    g.setFont(font);
    g.setColour(colour.withMultipliedAlpha(opacity));
    const auto text = box.reduced(6.0f, 3.0f);
    // Measured with the font set above, so the shortened text fits and drawText needs no ellipsis
    // of its own.
    const auto shown = middleTruncated(value_, text.getWidth(), [&font](const std::string& s) {
        return double(font.getStringWidthFloat(juce::String::fromUTF8(s.c_str())));
    });
    g.drawText(juce::String::fromUTF8(shown.c_str()), text, juce::Justification::centredRight, false);
}

void ExpertValueField::mouseUp(const juce::MouseEvent& event)
{
    // A release outside the box, a popup click or a click while the editor is open asks for
    // nothing.
    if (!editable_ || editor_ || !boxBounds().contains(event.getPosition()) || event.mods.isPopupMenu())
        return;
    if (onBeginEditing)
        onBeginEditing();
}

std::unique_ptr<juce::AccessibilityHandler> ExpertValueField::createAccessibilityHandler()
{
    return std::make_unique<FieldAccessibility>(*this);
}

} // namespace ostrel
