/*
 * Each alert lives in its own owning pointer, where null means it is not up, and the one sheet
 * lives in sheet_. Alerts go up through showAlert and down through hideAlert, sheets through
 * presentSheet and closeSheet, and each pair keeps the calls to beginModal and endModal balanced.
 * Several alerts can be up together: alertsUp ranks them, and the general alert queries answer for
 * the first in that ranking. What a click would destroy under itself is released on a later turn
 * of the main queue.
 */
#include "ui/main/ContentView.h"

#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/PCM91StartupSearch.h"
#include "editor/presentation/PCMStateRecoveryAlert.h"
#include "editor/shell/PCM91UpdateAlert.h"
#include "platform/MainQueue.h"
#include "ui/controls/ApplicationIcon.h"
#include "ui/window/AlertOverlay.h"
#include "ui/window/SheetHost.h"

// The window's overlays: its alerts (the error, the questions of the session, of the start-up
// search and of the documents, About and the update's answer) and the sheet over its content.
// Each raises the window's modal depth while it is up; the keys go to the one in front.

namespace ostrel {

void ContentView::showErrorAlert(const std::string& message)
{
    // An error that comes while the alert is up only changes its text, so the modal depth is
    // raised once however many errors follow.
    if (!alert_) {
        alert_ = std::make_unique<AlertOverlay>("Ostrel 91", std::vector<AlertOverlay::Choice>{{"OK", [this] {
            // OK closes the alert: the session's error is answered.
            services_.session->setErrorText(std::nullopt);
            // This empties alert_, so the next error builds a new alert.
            hideAlert(alert_);
        }}});
        showAlert(*alert_);
    }
    alert_->setMessage(message.empty() ? "Unknown error" : message);
}

void ContentView::showAboutAlert(const std::string& version)
{
    // An About alert still up is taken down first. Assigning over it would destroy it without its
    // endModal and leave the modal depth one too high. With none up, this does nothing.
    hideAlert(aboutAlert_);
    aboutAlert_ = std::make_unique<AlertOverlay>(
        "Ostrel 91", std::vector<AlertOverlay::Choice>{{"OK", [this] { hideAlert(aboutAlert_); }, true}});
    aboutAlert_->setIcon(makeApplicationIcon());
    aboutAlert_->setMessage("Version " + version + "\n\nCantorel\n\nIndependent editor/librarian for Lexicon VOR 91");
    showAlert(*aboutAlert_);
}

void ContentView::showUpdateAlert(const PCM91UpdateAlert& alert, std::function<void(bool download)> choose)
{
    hideAlert(updateAlert_);
    auto titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    // The callback is moved in once and shared by the handlers of all the buttons, which are
    // copies of one closure.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(choose));
    std::vector<AlertOverlay::Choice> choices;
    for (size_t i = 0; i < titles.size(); ++i) {
        // Only the first of at least two buttons means download. With two titles, button 0 answers
        // true and button 1 answers false and takes Esc; a single title answers false.
        const bool download = titles.size() > 1 && i == 0;
        // The last button answers Esc: "Later", or the single "OK".
        choices.push_back({titles[i],
                           [this, answer, download] {
                               // The alert leaves before the answer runs, so the callback finds it
                               // gone and may show another. The captures stay valid after this
                               // call because hideAlert only queues the alert's destruction.
                               hideAlert(updateAlert_);
                               if (*answer)
                                   (*answer)(download);
                           },
                           i + 1 == titles.size()});
    }
    updateAlert_ = std::make_unique<AlertOverlay>(alert.messageText, std::move(choices));
    updateAlert_->setIcon(makeApplicationIcon());
    updateAlert_->setMessage(alert.informativeText);
    showAlert(*updateAlert_);
}

juce::Rectangle<int> ContentView::alertIconBounds() const
{
    // Only the front alert counts: if it has no icon the result is empty, even when one behind it
    // has an icon. The bounds are converted from the alert's coordinates to this view's.
    const auto up = alertsUp();
    if (up.empty() || !up.front()->hasIcon())
        return {};
    return getLocalArea(up.front(), up.front()->iconBounds());
}

void ContentView::showDecisionAlert(const StartupCreativeRandomDecision& decision)
{
    // A repeat of the decision already on show leaves its alert and focus alone. Another id
    // replaces the alert, and the same id shows again once the alert has been closed.
    if (decisionAlert_ && decisionID_ == decision.id)
        return;
    hideAlert(decisionAlert_);
    decisionID_ = decision.id;
    // Makes the handler for one choice, which closes the alert and then passes that choice to the
    // session.
    const auto resolve = [this](StartupCreativeRandomChoice choice) {
        return [this, choice] {
            hideAlert(decisionAlert_);
            services_.session->resolveStartupCreativeRandomDecision(choice);
        };
    };
    decisionAlert_ = std::make_unique<AlertOverlay>(
        decision.actionTitle.empty() ? std::string("Creative Random") : decision.actionTitle,
        std::vector<AlertOverlay::Choice>{
            {"Read State, Then Start", resolve(StartupCreativeRandomChoice::readStateThenStart)},
            {"Start Now Without Undo", resolve(StartupCreativeRandomChoice::startNowWithoutUndo)},
            {"Cancel", resolve(StartupCreativeRandomChoice::cancel)}});
    decisionAlert_->setMessage("Startup Read PCM was interrupted. Read the current PCM state first and then start "
                               "the effect to preserve the first Undo step, or start the effect now without it.");
    showAlert(*decisionAlert_);
}

// Brings two alerts in line with the state of the search and of the recovery. It can run any
// number of times: the show methods keep an alert that is still current, and hideAlert ignores one
// that is not up.
void ContentView::refreshQuestions()
{
    if (search_->showingNoPCMPrompt.get())
        showNoPCMPrompt();
    else
        hideAlert(noPCMAlert_);
    // The plug-in's instance brings its own sound back to the device without asking.
    if (const auto recovery = recovery_->presented(); recovery && services_.flavor == EditorFlavor::application)
        showRecoveryAlert(*recovery);
    else
        hideAlert(recoveryAlert_);
}

void ContentView::showNoPCMPrompt()
{
    // The two buttons only tell the search. The alert itself goes when refreshQuestions next finds
    // the prompt no longer wanted.
    if (!noPCMAlert_) {
        noPCMAlert_ = std::make_unique<AlertOverlay>(
            PCM91StartupSearch::promptTitle,
            std::vector<AlertOverlay::Choice>{{"Work Offline", [this] { search_->workOffline(); }},
                                              {"Keep Searching", [this] { search_->keepSearching(); }, true}});
        showAlert(*noPCMAlert_);
    }
    // Set on each call, so the text follows the search while the alert stays up.
    noPCMAlert_->setMessage(search_->promptMessage());
}

void ContentView::showRecoveryAlert(const PCMStateRecovery& recovery)
{
    // The same recovery keeps its alert; a different id replaces it.
    if (recoveryAlert_ && recoveryID_ == recovery.id)
        return;
    hideAlert(recoveryAlert_);
    recoveryID_ = recovery.id;
    std::vector<AlertOverlay::Choice> choices;
    // Each handler holds its own copy of the recovery and of the button's title, since both
    // references end before a click can come.
    for (const auto& button : recovery_->buttons(recovery))
        choices.push_back({button.title,
                           [this, recovery, title = button.title] {
                               hideAlert(recoveryAlert_);
                               recovery_->answer(recovery, title);
                           },
                           button.role == PCMStateRecoveryAlert::Role::cancel});
    recoveryAlert_ = std::make_unique<AlertOverlay>(PCMStateRecoveryAlert::title(recovery.reason), std::move(choices));
    recoveryAlert_->setMessage(PCMStateRecoveryAlert::message(recovery.reason));
    showAlert(*recoveryAlert_);
}

// The order of this list, not the order of showing, decides which alert counts as the front one.
// With the error and a recovery question both up, the error is first.
std::vector<AlertOverlay*> ContentView::alertsUp() const
{
    std::vector<AlertOverlay*> up;
    for (auto* alert : {alert_.get(), aboutAlert_.get(), updateAlert_.get(), replaceAlert_.get(), reloadAlert_.get(),
                        decisionAlert_.get(), recoveryAlert_.get(), noPCMAlert_.get()})
        if (alert)
            up.push_back(alert);
    return up;
}

std::optional<std::string> ContentView::alertTitle() const
{
    const auto up = alertsUp();
    return up.empty() ? std::nullopt : std::make_optional(up.front()->title());
}

std::string ContentView::alertMessage() const
{
    const auto up = alertsUp();
    return up.empty() ? std::string() : up.front()->message();
}

juce::Button* ContentView::alertButton(const std::string& title)
{
    // Looks in the front alert only, so a button of an alert behind it is not found and gives
    // null.
    const auto up = alertsUp();
    return up.empty() ? nullptr : up.front()->button(title);
}

void ContentView::showAlert(AlertOverlay& alert)
{
    addAndMakeVisible(alert);
    state_->beginModal();
    // Adding a child does not lay out the parent, so the layout is run by hand to give the new
    // alert its bounds.
    resized();
    // Focus comes last, because JUCE expects a component to be showing when it asks for the keys.
    alert.grabKeyboardFocus();
}

void ContentView::hideAlert(std::unique_ptr<AlertOverlay>& alert)
{
    // Leaving here when nothing is up keeps endModal matched to one beginModal, so callers need
    // not check first.
    if (!alert)
        return;
    removeChildComponent(alert.get());
    // A button of the alert may be what runs this: the alert goes once its click is over.
    services_.mainQueue->async([gone = std::shared_ptr<AlertOverlay>(std::move(alert))] {});
    state_->endModal();
    // The pointer was emptied by the move into the queued task, so alertsUp no longer counts this
    // alert when the focus is handed on.
    takeFocusBack();
}

void ContentView::takeFocusBack()
{
    // The keys go to what is now in front: another alert, else the sheet, else the window.
    if (const auto up = alertsUp(); !up.empty())
        up.front()->grabKeyboardFocus();
    else if (sheet_)
        focusSheet();
    else if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

// Needs sheet_ to be set; both callers make sure of it. If the sheet or something inside it has
// the keys already, they stay there.
void ContentView::focusSheet()
{
    if (sheet_->hasKeyboardFocus(true))
        return;
    // A sheet that takes the keys itself (Undo History answers Esc) gets them, else its host.
    auto* content = sheet_->getChildComponent(0);
    (content != nullptr && content->getWantsKeyboardFocus() ? content : sheet_.get())->grabKeyboardFocus();
}

void ContentView::presentSheet(std::unique_ptr<juce::Component> sheet)
{
    // One sheet at a time: the old one goes at once, with its modal level, before the new one
    // takes the pointer.
    closeSheet();
    sheet_ = std::make_unique<SheetHost>(std::move(sheet));
    addAndMakeVisible(*sheet_);
    state_->beginModal();
    resized();
    // The keys go to the sheet, not to what had the focus on the page under it; an alert up
    // already keeps them until it closes.
    if (alertsUp().empty())
        focusSheet();
}

juce::Component* ContentView::sheet()
{
    // Gives the host's first child rather than the host itself, or null with no sheet up.
    return sheet_ ? sheet_->getChildComponent(0) : nullptr;
}

void ContentView::closeSheetSoon()
{
    // A sheet's own button is what closes it: the sheet goes once the click is over.
    std::weak_ptr<int> alive = lifetime_;
    // The task may run after the view is gone. The weak pointer to lifetime_ tells it so, and then
    // the view is not touched.
    services_.mainQueue->async([this, alive] {
        if (!alive.expired())
            closeSheet();
    });
}

void ContentView::askToReplace(const std::filesystem::path& file, std::function<void()> replace)
{
    // A new question takes the place of one still unanswered, whose callback is dropped without
    // being run.
    hideAlert(replaceAlert_);
    replaceAlert_ = std::make_unique<AlertOverlay>(
        "\xe2\x80\x9c" + file.filename().string() + "\xe2\x80\x9d already exists",
        std::vector<AlertOverlay::Choice>{{"Replace",
                                           [this, replace] {
                                               // Hidden before the callback runs, so that an alert
                                               // the callback shows gets the focus last. Cancel
                                               // closes the alert and runs nothing.
                                               hideAlert(replaceAlert_);
                                               replace();
                                           }},
                                          {"Cancel", [this] { hideAlert(replaceAlert_); }, true}});
    replaceAlert_->setMessage("Do you want to replace it? Its contents will be overwritten.");
    showAlert(*replaceAlert_);
}

void ContentView::askToReload(const std::string& informative, std::function<void()> reload)
{
    // Handled as in askToReplace: one question at a time, and only the first button runs the
    // callback.
    hideAlert(reloadAlert_);
    reloadAlert_ = std::make_unique<AlertOverlay>(
        ContentViewDocuments::reloadQuestion,
        std::vector<AlertOverlay::Choice>{{"Reload from PCM",
                                           [this, reload] {
                                               hideAlert(reloadAlert_);
                                               reload();
                                           }},
                                          {"Cancel", [this] { hideAlert(reloadAlert_); }, true}});
    reloadAlert_->setMessage(informative);
    showAlert(*reloadAlert_);
}

void ContentView::closeSheet()
{
    if (!sheet_)
        return;
    removeChildComponent(sheet_.get());
    // The sheet is destroyed here and now, so a sheet's own button must go through closeSheetSoon
    // instead. It has to be gone before takeFocusBack, which would otherwise give it the keys
    // again.
    sheet_.reset();
    state_->endModal();
    takeFocusBack();
}

bool ContentView::isErrorAlertShown() const
{
    // The queries from here on look at one particular alert, whether or not it is the front one.
    return alert_ != nullptr;
}

std::string ContentView::errorAlertMessage() const
{
    return alert_ ? alert_->message() : std::string();
}

juce::Button* ContentView::errorAlertOKButton()
{
    return alert_ ? alert_->button("OK") : nullptr;
}

std::optional<std::string> ContentView::decisionAlertTitle() const
{
    return decisionAlert_ ? std::optional<std::string>(decisionAlert_->title()) : std::nullopt;
}

juce::Button* ContentView::decisionAlertButton(const std::string& title)
{
    return decisionAlert_ ? decisionAlert_->button(title) : nullptr;
}

} // namespace ostrel
