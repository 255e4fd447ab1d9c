/*
 * Shows a send button or a progress display for offline register slots, and the sheet that starts
 * the send. Both components watch the session through refresh_ and rebuild their state in
 * refresh() from what the library view reports. The button opens the sheet through presentSheet_.
 * The sheet chooses a bank, lists the slots that would be overwritten and calls
 * sendOfflineRegisterBank, then dismisses itself. OfflineRegisterSendPresentation supplies the
 * decisions and most texts, so layout and state here must ask it the same questions.
 */
#include "ui/library/OfflineRegisterSendButton.h"

#include "editor/presentation/OfflineRegisterSendPresentation.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/library/LibraryLook.h"

#include <fmt/format.h>

namespace ostrel {

using librarylook::text;
using P = OfflineRegisterSendPresentation;

OfflineRegisterSendButton::OfflineRegisterSendButton(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                                                     std::function<void(std::unique_ptr<juce::Component>)> presentSheet,
                                                     std::function<void()> closeSheet)
    : session_(std::move(session)), queue_(queue), presentSheet_(std::move(presentSheet)),
      closeSheet_(std::move(closeSheet)), refresh_(queue, [this] { refresh(); })
{
    button_.onClick = [this] {
        // The sheet is handed over by unique_ptr, so the receiver owns it. Its dismiss callback
        // captures this component, which must still exist when the sheet closes.
        if (presentSheet_)
            presentSheet_(std::make_unique<OfflineRegisterSendSheet>(session_, queue_, [this] {
                if (closeSheet_)
                    closeSheet_();
            }));
    };
    // The children start hidden; refresh() shows the ones that fit the current face.
    addChildComponent(button_);
    addChildComponent(progressBar_);
    librarylook::caption(progressText_, librarylook::amber);
    addChildComponent(progressText_);
    refresh_.observe(session_->objectWillChange());
    refresh();
}

bool OfflineRegisterSendButton::isShown() const
{
    // Must pass the same values to P::face as refresh() does, or the parent would reserve room for
    // a hidden component, or none for a shown one.
    const auto* library = EditorSessionLibraryView::of(*session_);
    return library && P::face(session_->offlineMode(), library->offlineSlotsAwaitingSend(),
                              library->offlineRegisterSend().has_value()) != P::Face::hidden;
}

int OfflineRegisterSendButton::preferredWidth() const
{
    return isShown() ? 190 : 0;
}

void OfflineRegisterSendButton::refresh()
{
    const auto* library = EditorSessionLibraryView::of(*session_);
    // Without a library view the children stay as they were, which is hidden from construction on.
    if (!library)
        return;
    const auto& awaiting = library->offlineSlotsAwaitingSend();
    const auto& send = library->offlineRegisterSend();
    const auto face = P::face(session_->offlineMode(), awaiting, send.has_value());
    button_.setVisible(face == P::Face::button);
    progressBar_.setVisible(face == P::Face::progress);
    progressText_.setVisible(face == P::Face::progress);
    if (face == P::Face::button) {
        // White with no slots waiting, amber from one upwards.
        button_.setColour(juce::TextButton::textColourOffId,
                          P::awaitingSlotTotal(awaiting) < 1 ? juce::Colours::white : librarylook::amber);
        button_.setTooltip(text(P::buttonTooltip(awaiting)));
    }
    if (send) {
        const auto percent = library->registerBankReceivePercent();
        // -1.0 stands for progress that isn't known; a juce::ProgressBar draws values outside 0 to
        // 1 as a busy pattern.
        progress_ = P::progressValue(*send, percent).value_or(-1.0);
        progressText_.setText(text(P::progressText(*send, percent)), juce::dontSendNotification);
        setTooltip(text(P::progressTooltip(*send)));
    } else {
        setTooltip({});
    }
    // The preferred width may just have switched between 0 and 190, so the parent has to lay out
    // again. The call to resized() after it covers the case where the bounds stayed the same.
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
}

void OfflineRegisterSendButton::resized()
{
    auto area = getLocalBounds();
    button_.setBounds(area);
    // At 190 by 24 the bar is 70 wide and 8 high, centred; after a gap of 6 the text gets the
    // remaining 114.
    progressBar_.setBounds(area.removeFromLeft(70).reduced(0, area.getHeight() / 3));
    area.removeFromLeft(6);
    progressText_.setBounds(area);
}

// ---- The sheet

OfflineRegisterSendSheet::OfflineRegisterSendSheet(std::shared_ptr<EditorSessionView> session, MainQueue& queue,
                                                   std::function<void()> dismiss)
    : session_(std::move(session)), dismiss_(std::move(dismiss)), refresh_(queue, [this] { refresh(); })
{
    // The session must have a library view here: it is used unchecked, as in refresh() and
    // resized(). The button that opens this sheet is visible just when there is one.
    bank_ = P::initialBank(EditorSessionLibraryView::of(*session_)->offlineSlotsAwaitingSend());
    title_.setText("Send Offline R0/R1 to PCM", juce::dontSendNotification);
    title_.setFont(juce::Font(20.0f, juce::Font::bold));
    addAndMakeVisible(title_);
    for (auto* b : {&r0_, &r1_}) {
        b->setColour(juce::TextButton::buttonOnColourId, librarylook::blue);
        addAndMakeVisible(*b);
    }
    // Bank number 9 is R0 and 10 is R1 throughout this sheet.
    r0_.onClick = [this] { setBank(9); };
    r1_.onClick = [this] { setBank(10); };
    librarylook::caption(slotsIntro_);
    addAndMakeVisible(slotsIntro_);
    slots_.setJustificationType(juce::Justification::topLeft);
    slots_.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 13.0f, 0));
    addAndMakeVisible(slots_);
    // The backup is on unless the user clears it; refresh() leaves this choice alone.
    backup_.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(backup_);
    librarylook::caption(backupNote_);
    addAndMakeVisible(backupNote_);
    librarylook::caption(notice_);
    addAndMakeVisible(notice_);
    // Leaves the sheet open, so the user can go on to send after the switch.
    goOnline_.onClick = [this] { session_->setOfflineMode(false); };
    addChildComponent(goOnline_);
    cancel_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    cancel_.onClick = [this] { dismiss_(); };
    addAndMakeVisible(cancel_);
    PCM91Theme::setProminent(send_, true);
    send_.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    send_.onClick = [this] {
        // The bank and the backup choice are read before dismiss_(), which comes last because it
        // may destroy the sheet.
        EditorSessionLibraryView::of(*session_)->sendOfflineRegisterBank(bank_, backup_.getToggleState());
        dismiss_();
    };
    addAndMakeVisible(send_);
    refresh_.observe(session_->objectWillChange());
    setSize(540, 600);
    refresh();
}

void OfflineRegisterSendSheet::setBank(uint8_t bank)
{
    // Any value other than 10 becomes 9, so bank_ holds one of the two banks the sheet knows.
    bank_ = bank == 10 ? 10 : 9;
    refresh();
}

void OfflineRegisterSendSheet::refresh()
{
    auto& library = *EditorSessionLibraryView::of(*session_);
    const auto& awaiting = library.offlineSlotsAwaitingSend();
    const auto name = P::bankName(bank_);
    r0_.setButtonText(text(P::segmentTitle(awaiting, 9)));
    r1_.setButtonText(text(P::segmentTitle(awaiting, 10)));
    r0_.setToggleState(bank_ == 9, juce::dontSendNotification);
    r1_.setToggleState(bank_ == 10, juce::dontSendNotification);
    const auto& slots = P::slotsToSend(awaiting, bank_);
    // The same list decides the intro, the text and, further down, whether Send is enabled.
    if (slots.empty()) {
        slotsIntro_.setText(text("The PCM already holds every offline slot of " + name + ". Nothing to send."),
                            juce::dontSendNotification);
        slots_.setText({}, juce::dontSendNotification);
    } else {
        slotsIntro_.setText("Only the slots the PCM does not hold are sent. These PCM slots will be overwritten:",
                            juce::dontSendNotification);
        std::string lines;
        for (const auto program : slots) {
            const auto effect = library.offlineRegisterEffect(bank_, program);
            // Stays when the library has no preset at this bank and program. With one named
            // "Plate" at bank 9, program 5, that slot's line ends in "replaces Plate"; the first
            // match counts.
            std::string replaced = "Empty register";
            for (const auto& preset : library.libraryPresets())
                if (preset.bank == bank_ && preset.program == program) {
                    replaced = preset.name;
                    break;
                }
            lines += fmt::format("{}  {}  replaces {}\n", PCMLibraryPreset::locationLabel(bank_, program),
                                 effect ? effect->name : std::string(), replaced);
        }
        slots_.setText(text(lines), juce::dontSendNotification);
    }
    backup_.setButtonText(text("Back up the PCM's " + name + " first"));
    backupNote_.setText(text("Reads " + name +
                             " from the PCM (about 2 minutes over Bluetooth MIDI) and saves it in PCM "
                             "Backups before anything is written. Slots the PCM already holds are "
                             "then skipped."),
                        juce::dontSendNotification);
    // Reading the edit buffer and scanning the library count as one kind of busy. The result
    // carries the notice, if any, and whether going online would help.
    const auto blocking =
        P::blocking(session_->offlineMode(), session_->hasMIDIDestination(),
                    session_->isReadingCurrentBuffer() || library.isScanningLibrary(), library.pcmStillSendingBank());
    notice_.setText(text(blocking.notice.value_or("")), juce::dontSendNotification);
    notice_.setColour(juce::Label::textColourId, blocking.offersGoOnline ? librarylook::amber : librarylook::secondary);
    goOnline_.setVisible(blocking.offersGoOnline);
    send_.setButtonText(text(P::sendButtonTitle(awaiting, bank_)));
    // Both are needed: something to send in the chosen bank, and the library's own consent to
    // start.
    send_.setEnabled(!slots.empty() && library.canSendOfflineRegisters());
    // The list's height depends on the bank's slot count and the notice's width on the Go Online
    // button, so new content needs a new layout.
    resized();
}

void OfflineRegisterSendSheet::paint(juce::Graphics& g)
{
    g.fillAll(librarylook::darkestPanel);
}

void OfflineRegisterSendSheet::resized()
{
    auto area = getLocalBounds().reduced(24);
    title_.setBounds(area.removeFromTop(28));
    area.removeFromTop(16);
    auto banks = area.removeFromTop(28);
    r0_.setBounds(banks.removeFromLeft(banks.getWidth() / 2));
    r1_.setBounds(banks);
    area.removeFromTop(16);
    slotsIntro_.setBounds(area.removeFromTop(34));
    // Counts the slots by the same call as refresh(), so the height fits the text shown there.
    const auto count = P::slotsToSend(EditorSessionLibraryView::of(*session_)->offlineSlotsAwaitingSend(), bank_).size();
    // The clamp matters because taking a negative height would make the remaining area grow. At
    // 540 by 600 the inside is 552 high; the fixed parts use 250 and the buttons 30, which leaves
    // up to 272 for the list.
    slots_.setBounds(area.removeFromTop(std::max(P::slotListHeight(count), 0)));
    area.removeFromTop(16);
    backup_.setBounds(area.removeFromTop(24));
    backupNote_.setBounds(area.removeFromTop(36));
    area.removeFromTop(16);
    auto notice = area.removeFromTop(36);
    // Go Online takes its 100 pixels from the notice, which has the full width when the button is
    // hidden.
    if (goOnline_.isVisible())
        goOnline_.setBounds(notice.removeFromRight(100).reduced(0, 4));
    notice_.setBounds(notice);
    // Taken from the bottom, so the buttons keep their place when the slot list changes height.
    auto buttons = area.removeFromBottom(30);
    send_.setBounds(buttons.removeFromRight(200));
    buttons.removeFromRight(8);
    cancel_.setBounds(buttons.removeFromRight(90));
}

} // namespace ostrel
