/*
 * Lets the user choose a destination and a name, then passes the store to the session's library
 * view. Clicks, steppers, typed numbers and name edits change the one StoreSheetModel and then
 * call refresh, which writes the model's state back into the controls. The cells look up their
 * selection and names while painting, so a repaint brings them up to date. performStore picks one
 * of three library operations from the model and then dismisses the sheet.
 */
#include "ui/library/StoreSheet.h"

#include "ui/controls/PCM91Stepper.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include "editor/presentation/LibraryPageModel.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/LibraryLook.h"

#include <fmt/format.h>

namespace ostrel {

using librarylook::text;

// One slot of the 5 × 10 grid: its slot text and the name the slot holds.
class StoreSheet::Cell final : public juce::Button {
public:
    // The slot text is kept as the button's own text, which paintButton reads back. The plain
    // reference to the owner works because the sheet owns its cells.
    Cell(StoreSheet& owner, int program)
        : juce::Button(librarylook::text(StoreSheetModel::slotText(program))), owner_(owner), program_(program)
    {
    }
    void paintButton(juce::Graphics& g, bool, bool) override
    {
        // Selection is looked up in the model's program list at paint time, so the cell has no
        // selected flag that could fall out of step.
        const auto& programs = owner_.model_.destinationPrograms();
        const bool selected = std::ranges::find(programs, uint8_t(program_)) != programs.end();
        g.setColour(selected ? librarylook::blue : librarylook::secondary.withAlpha(0.12f));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
        auto area = getLocalBounds().reduced(4, 3);
        g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold));
        g.setColour(selected ? juce::Colours::white : librarylook::cyan);
        // At the 34-pixel cell height the inset leaves 28 pixels: 14 for the slot text and the
        // remaining 14 for the name.
        g.drawText(getButtonText(), area.removeFromTop(area.getHeight() / 2), juce::Justification::centredLeft);
        g.setFont(juce::Font(10.0f));
        g.setColour(selected ? juce::Colours::white : librarylook::secondary);
        // A name narrows to fit its cell rather than lose its end.
        g.drawFittedText(librarylook::text(owner_.slotName(program_)), area, juce::Justification::centredLeft, 1,
                         0.6f);
    }
    void clicked(const juce::ModifierKeys& mods) override
    {
        // JUCE's command modifier is Ctrl on Windows and Linux and Command on macOS. One click can
        // change several cells, so the whole sheet is refreshed rather than this cell.
        owner_.model_.selectSlot(program_, mods.isShiftDown(), mods.isCommandDown());
        owner_.refresh();
    }

private:
    StoreSheet& owner_;
    int program_;
};

// The order matters: refresh and resized dereference the steppers, fields and cells, so those are
// created before the name is filled in, refresh runs and setSize triggers the layout.
StoreSheet::StoreSheet(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults,
                       MainQueue& queue, const PCM91StoreRequest& request, std::function<void()> dismiss)
    : session_(std::move(session)), defaults_(std::move(defaults)), dismiss_(std::move(dismiss)), model_(request)
{
    title_.setFont(juce::Font(20.0f, juce::Font::bold));
    addAndMakeVisible(title_);
    librarylook::caption(mode_);
    mode_.setFont(juce::Font(13.0f));
    addAndMakeVisible(mode_);
    warning_.setFont(juce::Font(13.0f, juce::Font::bold));
    addAndMakeVisible(warning_);
    librarylook::caption(cable_);
    cable_.setText(text("Store uses a complete addressed effect dump. Control 3.7 \u2192 SysEx Receive must be On."),
                   juce::dontSendNotification);
    addAndMakeVisible(cable_);
    destinationLabel_.setText("Destination", juce::dontSendNotification);
    destinationLabel_.setFont(juce::Font(15.0f, juce::Font::bold));
    addAndMakeVisible(destinationLabel_);
    range_.setTooltip(
        juce::String::fromUTF8("Store into several slots: click a slot, Shift-click to add a run of slots, "
                               "Ctrl-click to add or remove one. The names are numbered in ascending order."));
    range_.onClick = [this] {
        model_.setRangeOn(range_.getToggleState());
        refresh();
    };
    // A copy goes to one slot, so its range toggle gets no parent and stays off the sheet, though
    // refresh and resized still update it.
    if (!model_.isCopy())
        addAndMakeVisible(range_);
    for (auto* b : {&r0_, &r1_}) {
        b->setColour(juce::TextButton::buttonOnColourId, librarylook::blue);
        addAndMakeVisible(*b);
    }
    // The model counts the two registers as banks 9 and 10; subtracting 9 gives the R0 and R1
    // shown to the user.
    r0_.onClick = [this] {
        model_.setBank(9);
        refresh();
    };
    r1_.onClick = [this] {
        model_.setBank(10);
        refresh();
    };
    destinationText_.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 18.0f, juce::Font::bold));
    destinationText_.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(destinationText_);
    // A cell's index in cells_ is its program number. slotButton, refresh and resized rely on that
    // and on there being 50 cells.
    for (int p = 0; p < 50; ++p) {
        auto& cell = *cells_.emplace_back(std::make_unique<Cell>(*this, p));
        addAndMakeVisible(cell);
    }
    // From and Through: a stepper and a typed program each; both keep the run contiguous.
    const auto fromChanged = [this](int64_t program) {
        // The stepper and the field share this callback, and refresh then sets both from the
        // model, so a number typed in one also appears in the other.
        model_.setFromProgram(int(program));
        refresh();
    };
    const auto throughChanged = [this](int64_t program) {
        model_.setThroughProgram(int(program));
        refresh();
    };
    // The label function ignores the number it is given and reads the model, so the model must be
    // updated before the label is drawn again.
    fromStepper_ = std::make_unique<PCM91Stepper>([this](int) { return model_.fromLabel(); }, 0, 49, fromChanged);
    addAndMakeVisible(*fromStepper_);
    fromField_ = std::make_unique<IntegerField>("Program", IntegerRange{0, 49}, true, fromChanged);
    fromField_->setTooltip("Type the destination program number from 0 through 49");
    addAndMakeVisible(*fromField_);
    throughStepper_ = std::make_unique<PCM91Stepper>(
        [this](int) { return "Through " + StoreSheetModel::slotText(model_.lastProgram()); }, 0, 49, throughChanged);
    // Added hidden: refresh shows the Through pair when the model is in range mode.
    addChildComponent(*throughStepper_);
    throughField_ = std::make_unique<IntegerField>("Program", IntegerRange{0, 49}, true, throughChanged);
    throughField_->setTooltip("Type the last program of a run of slots");
    addChildComponent(*throughField_);
    name_.setTextToShowWhenEmpty("12-character name", librarylook::secondary);
    name_.setFont(juce::Font(15.0f));
    name_.addListener(this);
    addAndMakeVisible(name_);
    librarylook::caption(note_);
    addAndMakeVisible(note_);
    cancel_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    cancel_.onClick = [this] { dismiss_(); };
    addAndMakeVisible(cancel_);
    PCM91Theme::setProminent(store_, true);
    store_.onClick = [this] { performStore(); };
    addAndMakeVisible(store_);

    const auto& effect = session_->effect();
    // A copy starts with its source preset's name, a store with the edited effect's name, or an
    // empty one if there is no effect. The field is then filled from the model, so it shows the
    // name as the model keeps it, and without a change message to the listener.
    model_.setName(model_.isCopy() ? model_.sourcePreset()->name : effect ? effect->name : std::string());
    name_.setText(text(model_.name()), false);
    refresh();
    setSize(720, 640);
    // The name takes the keyboard once the sheet is in front.
    queue.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired() && name_.isShowing())
            name_.grabKeyboardFocus();
    });
}

StoreSheet::~StoreSheet()
{
    name_.removeListener(this);
}

juce::Button& StoreSheet::slotButton(int program)
{
    // The caller must pass 0 through 49; the number is used directly as the index.
    return *cells_[size_t(program)];
}

// Gives the name listed for this program in the model's current bank, so the answer changes with
// the bank buttons. It is empty when the session has no library view or nothing is listed there;
// if two entries match, the first wins.
std::string StoreSheet::slotName(int program) const
{
    const auto* library = EditorSessionLibraryView::of(*session_);
    if (!library)
        return {};
    const auto& presets = library->libraryPresets();
    // Offline, the list is built from the presets together with the offline register banks, so the
    // grid shows what those banks hold.
    const auto listed =
        session_->offlineMode() ? offlineLibraryPresets(presets, library->offlineRegisterBanks()) : presets;
    for (const auto& preset : listed)
        if (preset.bank == model_.bank() && preset.program == program)
            return preset.name;
    return {};
}

void StoreSheet::textEditorTextChanged(juce::TextEditor&)
{
    // A change reported while the corrected name is being written back would run this handler
    // inside itself, so it is dropped.
    if (updatingName_)
        return;
    model_.setName(name_.getText().toStdString());
    // The model may keep a different name from the one typed, and the field must show what will be
    // stored. Setting the text can move the caret, so it is put back, limited to the new length: a
    // caret at 13 in a name cut to 12 characters lands at 12.
    if (name_.getText().toStdString() != model_.name()) {
        updatingName_ = true;
        const auto caret = std::min(name_.getCaretPosition(), int(model_.name().size()));
        name_.setText(text(model_.name()), false);
        name_.setCaretPosition(caret);
        updatingName_ = false;
    }
    refresh();
}

void StoreSheet::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return obeys the same condition as a click on the button, since performStore does not check
    // storeEnabled itself.
    if (store_.isEnabled())
        performStore();
}

void StoreSheet::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // The name field keeps Esc from the Cancel button while it has the keys: it cancels as Cancel does.
    dismiss_();
}

void StoreSheet::performStore()
{
    // The field's last change may not have been heard yet: the name is what it shows.
    model_.setName(name_.getText().toStdString());
    // The slot is remembered before the library view is looked up, so it is saved even if the
    // session has none.
    StoreSheetModel::saveLastStoreSlot(model_.bank(), model_.firstProgram(), *defaults_);
    if (auto* library = EditorSessionLibraryView::of(*session_)) {
        const auto bank = uint8_t(model_.bank());
        // Copy is tested first because it needs the source preset. Otherwise the slot count
        // decides: one selected slot goes to storeInRegister with the first program, while three
        // go to storeRange with the full program list.
        if (model_.isCopy())
            library->copyPresetToRegister(*model_.sourcePreset(), bank, uint8_t(model_.firstProgram()), model_.name());
        else if (model_.slotCount() < 2)
            library->storeInRegister(bank, uint8_t(model_.firstProgram()), model_.name());
        else
            library->storeRange(bank, model_.destinationPrograms(), model_.name());
    }
    // Called last, since the owner may take the sheet down in response.
    dismiss_();
}

// Data flows one way here, from model to controls. Labels and toggles are set without notification
// so that showing a state does not count as a user's change.
void StoreSheet::refresh()
{
    title_.setText(text(model_.title()), juce::dontSendNotification);
    if (model_.isCopy()) {
        const auto& source = *model_.sourcePreset();
        mode_.setText(text("Source: " + PCMLibraryPreset::locationLabel(source.bank, source.program) + "  " +
                           source.name +
                           "\nThe PCM will first load this preset, then write it to the destination below."),
                      juce::dontSendNotification);
    } else {
        mode_.setText("This uploads the editor's Current Edit Buffer and writes it to the destination below.",
                      juce::dontSendNotification);
    }
    // The offline flag drives the warning's text and colour and hides the SysEx line, which
    // concerns a transfer to the device.
    const bool offline = session_->offlineMode();
    warning_.setText(text(model_.warningText(offline)), juce::dontSendNotification);
    warning_.setColour(juce::Label::textColourId, offline ? librarylook::amber : juce::Colours::red);
    cable_.setVisible(!offline);
    range_.setToggleState(model_.rangeOn(), juce::dontSendNotification);
    r0_.setToggleState(model_.bank() == 9, juce::dontSendNotification);
    r1_.setToggleState(model_.bank() == 10, juce::dontSendNotification);
    destinationText_.setText(text(model_.destinationText()), juce::dontSendNotification);
    // The layout depends on this mode too. Switching it leaves the sheet's size unchanged, so JUCE
    // would not call resized by itself, and it is called by hand below.
    const bool rangeMode = model_.rangeMode();
    fromStepper_->setValue(model_.firstProgram());
    fromField_->setValue(model_.firstProgram());
    throughStepper_->setVisible(rangeMode);
    throughField_->setVisible(rangeMode);
    // Through starts at From: with From at 12 it offers 12 through 49. The range is set before the
    // value so that the value meets its new limits.
    throughStepper_->setRange(model_.firstProgram(), 49);
    throughStepper_->setValue(model_.lastProgram());
    throughField_->setRange({model_.firstProgram(), 49});
    throughField_->setValue(model_.lastProgram());
    // The slot's own label is longer outside a range than From's.
    resized();
    note_.setText(text(model_.nameNote()), juce::dontSendNotification);
    store_.setButtonText(text(model_.storeButtonTitle()));
    store_.setEnabled(model_.storeEnabled());
    for (int p = 0; p < 50; ++p) {
        auto& cell = *cells_[size_t(p)];
        const auto name = slotName(p);
        // Bank 10 gives "R1" here. The repaint is needed even when the selection is unchanged,
        // because another bank puts other names in the cells.
        cell.setTooltip(text(fmt::format("R{} {}  {}", model_.bank() - 9, StoreSheetModel::slotText(p), name)));
        cell.repaint();
    }
}

void StoreSheet::paint(juce::Graphics& g)
{
    g.fillAll(librarylook::darkestPanel);
}

void StoreSheet::resized()
{
    auto area = getLocalBounds().reduced(24);
    title_.setBounds(area.removeFromTop(28));
    area.removeFromTop(8);
    // A copy's text has two lines, so it gets 40 pixels instead of 22 and everything down to the
    // name note moves 18 pixels lower.
    mode_.setBounds(area.removeFromTop(model_.isCopy() ? 40 : 22));
    area.removeFromTop(8);
    warning_.setBounds(area.removeFromTop(20));
    // The line keeps its 20 pixels while hidden, so going offline does not shift the controls
    // below.
    cable_.setBounds(area.removeFromTop(20));
    area.removeFromTop(8);
    auto destination = area.removeFromTop(26);
    destinationLabel_.setBounds(destination.removeFromLeft(140));
    range_.setBounds(destination.removeFromRight(90));
    area.removeFromTop(8);
    auto bankRow = area.removeFromTop(28);
    r0_.setBounds(bankRow.removeFromLeft(130));
    r1_.setBounds(bankRow.removeFromLeft(130));
    destinationText_.setBounds(bankRow);
    area.removeFromTop(10);
    // Ten columns across the sheet's content width, the same as the name field below.
    const int cellH = 34;
    // At 720 wide the content is 672 pixels: less nine 4-pixel gaps that is 636, or 63 per cell
    // after rounding down. Program 23 falls in column 3, row 2, 201 pixels right of and 76 below
    // the grid's corner.
    const int cellW = (area.getWidth() - 9 * 4) / 10;
    for (int p = 0; p < 50; ++p)
        cells_[size_t(p)]->setBounds(area.getX() + (p % 10) * (cellW + 4), area.getY() + (p / 10) * (cellH + 4), cellW,
                                     cellH);
    // Five rows of 38 pixels plus 8 take 198; the last row's own gap makes the space before the
    // steppers 12.
    area.removeFromTop(5 * (cellH + 4) + 8);
    auto programs = area.removeFromTop(28);
    // In range mode both pairs and their gaps take 588 of the 672 pixels. With From at 240 they
    // would need 678, but the Through pair at the right end is hidden then.
    fromStepper_->setBounds(programs.removeFromLeft(model_.rangeMode() ? 150 : 240));
    programs.removeFromLeft(6);
    fromField_->setBounds(programs.removeFromLeft(132).withSizeKeepingCentre(132, IntegerField::height));
    programs.removeFromLeft(12);
    throughStepper_->setBounds(programs.removeFromLeft(150));
    programs.removeFromLeft(6);
    throughField_->setBounds(programs.removeFromLeft(132).withSizeKeepingCentre(132, IntegerField::height));
    area.removeFromTop(12);
    name_.setBounds(area.removeFromTop(30));
    note_.setBounds(area.removeFromTop(22));
    // Taken from the bottom edge, so spare height collects between the note and the buttons: 86
    // pixels at the default size, or 68 for a copy.
    auto buttons = area.removeFromBottom(30);
    store_.setBounds(buttons.removeFromRight(260));
    buttons.removeFromRight(8);
    cancel_.setBounds(buttons.removeFromRight(90));
}

} // namespace ostrel
