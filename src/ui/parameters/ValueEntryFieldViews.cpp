/*
 * Runs two kinds of labelled text box, one for whole numbers and one for display values with
 * units, on a few shared layout and text helpers. Each field keeps its accepted value apart from
 * the text being edited: typing changes only the editing state, and Return or leaving the box runs
 * a commit that interprets the text, shows the outcome and then tells the owner. Values set from
 * outside go through the same editing state, which is told whether the box has focus. The unit
 * field also registers its edit with the navigator of its window and signs off again when focus
 * leaves.
 */
#include "ui/parameters/ValueEntryFieldViews.h"

#include "editor/presentation/PCM91DisplayFieldNavigator.h"
#include "platform/UnicodeText.h"
#include "ui/commands/CantorelWindowAddressee.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {
namespace {

const juce::Colour primaryText = juce::Colours::white.withAlpha(0.92f);
const juce::Colour secondaryText = juce::Colours::white.withAlpha(0.55f);
constexpr int spacing = 5;

// The visibility set here lasts, because the fields add the label with addChildComponent, which
// leaves that flag alone. labelWidth reads it later to decide whether the label takes any room.
void setUpLabel(juce::Label& label, const std::string& title, bool shown)
{
    label.setText(juce::String::fromUTF8(title.c_str()), juce::dontSendNotification);
    label.setFont(PCM91Theme::captionFont(false));
    label.setColour(juce::Label::textColourId, secondaryText);
    label.setBorderSize({});
    label.setMinimumHorizontalScale(1.0f);
    label.setInterceptsMouseClicks(false, false);
    label.setVisible(shown && !title.empty());
}

void setUpBox(juce::TextEditor& box, const std::string& title)
{
    box.setTitle(juce::String::fromUTF8(title.c_str()));
    // The title doubles as the placeholder, so a field with a hidden label still names itself
    // while it is empty.
    box.setTextToShowWhenEmpty(juce::String::fromUTF8(title.c_str()), secondaryText);
    box.setJustification(juce::Justification::centredLeft);
    box.setSelectAllWhenFocused(true);
    box.setIndents(4, 3);
}

// Sends no notification, so onTextChange does not fire and write the text straight back into the
// editing state it came from.
void showText(juce::TextEditor& box, const std::string& text)
{
    const auto value = juce::String::fromUTF8(text.c_str());
    if (box.getText() != value)
        box.setText(value, juce::dontSendNotification);
}

// Includes the gap after the label: a text 40 pixels wide gives 40 + 1 + 5 = 46, and a hidden
// label gives 0, gap included.
int labelWidth(const juce::Label& label)
{
    return label.isVisible() ? juce::roundToInt(label.getFont().getStringWidthFloat(label.getText())) + 1 + spacing
                             : 0;
}

// The label at the left at its text's width, the box in the rest within its limits.
void layOut(juce::Rectangle<int> area, juce::Label& label, juce::TextEditor& box, int minimum, int maximum, int height)
{
    if (label.isVisible()) {
        const int width = labelWidth(label);
        label.setBounds(area.removeFromLeft(std::min(width - spacing, area.getWidth())));
        area.removeFromLeft(spacing);
    }
    // The outer min lets the space win over the minimum. With limits 72 and 120, 154 free pixels
    // give a box of 120, while 60 free pixels are first raised to 72 and then cut back to 60, so
    // the box never leaves the area.
    const int width = std::min(std::clamp(area.getWidth(), minimum, maximum), area.getWidth());
    box.setBounds(area.removeFromLeft(width).withSizeKeepingCentre(width, std::min(height, area.getHeight())));
}

} // namespace

void ValueEntryBox::focusGained(FocusChangeType cause)
{
    // The base class handles the focus change first; the field's handler may then replace the
    // text.
    juce::TextEditor::focusGained(cause);
    if (onFocusGained)
        onFocusGained();
}

// ---- IntegerField

IntegerField::IntegerField(std::string title, IntegerRange range, bool showsTitle, std::function<void(int64_t)> update)
    : title_(std::move(title)), range_(range), showsTitle_(showsTitle), update_(std::move(update)),
      state_(PersistentValueEditingState::showing(decimalText(0)))
{
    setUpLabel(label_, title_, showsTitle_);
    setUpBox(box_, title_);
    box_.onTextChange = [this] { state_.text = box_.getText().toStdString(); };
    box_.onReturnKey = [this] { commit(); };
    box_.onFocusLost = [this] { commit(); };
    // Each edit starts from the accepted value, so text left over from an earlier attempt is
    // dropped.
    box_.onFocusGained = [this] {
        state_ = PersistentValueEditingState::showing(decimalText(value_));
        show();
    };
    addChildComponent(label_);
    addAndMakeVisible(box_);
    show();
}

void IntegerField::setValue(int64_t value)
{
    // Both parts must match before the call is skipped: the number, and the source text the
    // editing state was last given.
    if (value == value_ && state_.sourceText == decimalText(value))
        return;
    value_ = value;
    state_.synchronise(decimalText(value_), box_.hasKeyboardFocus(false));
    show();
}

void IntegerField::setEditable(bool editable)
{
    editable_ = editable;
    box_.setEnabled(editable);
}

// Return and loss of focus both end here. The text is read from the box again, so the commit does
// not depend on an earlier change callback.
void IntegerField::commit()
{
    state_.text = box_.getText().toStdString();
    const auto committed = state_.commitInteger(value_, range_, editable_);
    // Shown before the callback, so the box is already settled if the owner calls setValue from
    // inside update_.
    show();
    if (committed && update_)
        update_(*committed);
}

void IntegerField::show()
{
    showText(box_, state_.text);
}

int IntegerField::idealWidth() const
{
    return labelWidth(label_) + maximumBoxWidth;
}

void IntegerField::resized()
{
    layOut(getLocalBounds(), label_, box_, minimumBoxWidth, maximumBoxWidth, height);
}

// ---- UnitValueField

UnitValueField::UnitValueField(std::string title, bool showsTitle, std::function<void()> onReject,
                               std::function<void(const ParameterUnitValueMatch&)> update)
    : title_(std::move(title)), showsTitle_(showsTitle), onReject_(std::move(onReject)), update_(std::move(update)),
      state_(PersistentValueEditingState::showing(""))
{
    setUpLabel(label_, title_, showsTitle_);
    setUpBox(box_, title_);
    box_.onTextChange = [this] { state_.text = box_.getText().toStdString(); };
    box_.onReturnKey = [this] { commit(); };
    box_.onFocusLost = [this] { focusLost(); };
    box_.onFocusGained = [this] { focusGained(); };
    // Esc reaches a field in the Tab order through the navigator; a field outside it cancels here.
    box_.onEscapeKey = [this] { cancel(); };
    addChildComponent(label_);
    addAndMakeVisible(box_);
    applyLook();
}

UnitValueField::~UnitValueField()
{
    // Destroying a focused box can still report a loss of focus, which would run a commit on a
    // field that is being torn down.
    box_.onFocusLost = nullptr;
    // A token still held means an edit was begun and not ended, so the navigator is told before
    // the field goes.
    if (tabNavigationToken_)
        PCM91DisplayFieldNavigator::of(navigationAddressee_).endEditing(tabNavigationToken_);
}

void UnitValueField::setValue(const std::string& value)
{
    const auto trimmed = trimmingWhitespaceAndNewlines(value);
    // Compares the trimmed text, so a value that differs only in surrounding blanks causes no
    // update.
    if (trimmed == value_ && state_.sourceText == trimmed)
        return;
    value_ = trimmed;
    state_.synchronise(value_, box_.hasKeyboardFocus(false));
    show();
}

void UnitValueField::setMeasuredTexts(std::optional<std::vector<std::string>> texts)
{
    if (texts == measuredTexts_)
        return;
    measuredTexts_ = std::move(texts);
    applyLook();
}

void UnitValueField::setEditable(bool editable)
{
    if (editable == editable_)
        return;
    editable_ = editable;
    applyLook();
}

void UnitValueField::setStale(bool stale)
{
    if (stale == stale_)
        return;
    stale_ = stale;
    applyLook();
}

void UnitValueField::setTabStop(std::optional<PCM91DisplayFieldID> tabStop)
{
    // Only stored here. Focus requests read it when they arrive, and the Tab order uses it the
    // next time the box gains focus.
    tabStop_ = std::move(tabStop);
}

void UnitValueField::applyLook()
{
    const bool editable = isFieldEditable();
    box_.setEnabled(editable);
    box_.setTooltip(editable ? editableHelp : readOnlyHelp);
    box_.setColour(juce::TextEditor::textColourId, stale_ ? secondaryText : primaryText);
    // setColour covers text inserted later; the text already in the box has to be recoloured
    // separately.
    box_.applyColourToAllText(stale_ ? secondaryText : primaryText);
}

void UnitValueField::focusGained()
{
    state_ = PersistentValueEditingState::showing(value_);
    show();
    if (!isFieldEditable() || !tabStop_)
        return;
    auto safe = juce::Component::SafePointer<UnitValueField>(this);
    // Kept for the whole edit, so that endEditing reaches the navigator where the edit began even
    // if the field has moved to another window since.
    navigationAddressee_ = CantorelWindowAddressee::of(*this);
    tabNavigationToken_ = PCM91DisplayFieldNavigator::of(navigationAddressee_).beginEditing(
        tabStop_,
        [safe] {
            // The navigator holds these callbacks, so they go through a safe pointer and do
            // nothing once the field is deleted.
            if (safe)
                safe->commit();
        },
        [safe] {
            if (safe)
                safe->cancel();
        });
}

void UnitValueField::focusLost()
{
    // Commits while the edit is still registered, then clears the token so the destructor does not
    // end the same edit twice.
    commit();
    PCM91DisplayFieldNavigator::of(navigationAddressee_).endEditing(tabNavigationToken_);
    tabNavigationToken_.reset();
}

void UnitValueField::commit()
{
    state_.text = box_.getText().toStdString();
    const auto result = state_.commitUnit(value_, measuredTexts_, editable_);
    show();
    // The callbacks see the committed text, so a refresh from inside them keeps it.
    if (result.rejected && onReject_)
        onReject_();
    if (result.match && update_)
        update_(*result.match);
}

void UnitValueField::cancel()
{
    // The old value must be back in the box before focus is given away: losing focus runs commit,
    // which reads the box and would otherwise take the abandoned text.
    state_ = PersistentValueEditingState::showing(value_);
    show();
    if (box_.hasKeyboardFocus(false))
        box_.giveAwayKeyboardFocus();
}

void UnitValueField::show()
{
    showText(box_, state_.text);
    if (stale_)
        box_.applyColourToAllText(secondaryText);
}

void UnitValueField::takePendingFocus()
{
    // The navigator is asked last, so a pending request is only taken up by a field that is
    // showing, editable and has a tab stop.
    if (isShowing() && isFieldEditable() && tabStop_ &&
        PCM91DisplayFieldNavigator::of(CantorelWindowAddressee::of(*this)).takePendingFocus(*tabStop_))
        box_.grabKeyboardFocus();
}

void UnitValueField::visibilityChanged()
{
    takePendingFocus();
}

void UnitValueField::parentHierarchyChanged()
{
    // Focus requests come from the navigator of the window the field is in now.
    focusRequests_ = PCM91DisplayFieldNavigator::of(CantorelWindowAddressee::of(*this))
                         .focusRequests.connect([this](const PCM91DisplayFieldID& id) {
                             // A field without a tab stop matches no id, because an empty optional
                             // never equals a value.
                             if (isFieldEditable() && tabStop_ == id && isShowing())
                                 box_.grabKeyboardFocus();
                         });
    takePendingFocus();
}

int UnitValueField::idealWidth() const
{
    return labelWidth(label_) + maximumBoxWidth;
}

void UnitValueField::resized()
{
    layOut(getLocalBounds(), label_, box_, minimumBoxWidth, maximumBoxWidth, height);
}

} // namespace ostrel
