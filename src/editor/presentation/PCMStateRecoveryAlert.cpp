/*
 * Turns a pending recovery offer of the session into alert text and buttons, and the chosen button
 * back into one session call. The session owns the offer; the alert only remembers the id it
 * answered last, which presented() uses to hide that offer. Saving takes a longer path: the offer
 * is dismissed, a save panel runs, and cancelling or failing hands the offer back to the session.
 * Callbacks that may run later hold the session by shared pointer and do not touch the alert
 * itself.
 */
#include "editor/presentation/PCMStateRecoveryAlert.h"

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/presentation/PanelFileName.h"
#include "editor/session/EditorSessionView.h"


namespace ostrel {

namespace {

constexpr Seconds defaultAnswerDelay = 0.5;

// buttons() shows these titles and answer() compares the chosen title with them, so both must keep
// using the same constants. A title changed in one place only would match no branch and end in the
// delayed default.
const char* restoreTitle = "Restore to PCM";
const char* saveTitle = "Save as Native Preset\xe2\x80\xa6";
const char* keepPCMTitle = "Keep PCM State";
const char* keepEditorTitle = "Keep in Editor";

} // namespace

PCMStateRecoveryAlert::PCMStateRecoveryAlert(MainQueue& queue, std::shared_ptr<EditorSessionView> session,
                                             SavePanel savePanel, FileWriter writer)
    : queue_(queue), session_(std::move(session)), savePanel_(std::move(savePanel)), writer_(std::move(writer))
{
}

// Releasing lifetime_ here expires the weak pointer held by a scheduled default answer, which then
// does nothing.
PCMStateRecoveryAlert::~PCMStateRecoveryAlert() = default;

std::optional<PCMStateRecovery> PCMStateRecoveryAlert::presented() const
{
    const auto& pending = session_->pendingPCMStateRecovery();
    // answeredID_ starts empty and an empty optional equals no id, so the first offer is shown.
    // The session may still hold an offer after its answer; the id comparison keeps it from being
    // asked again.
    if (!pending || pending->id == answeredID_)
        return std::nullopt;
    return pending;
}

std::string PCMStateRecoveryAlert::title(PCMStateRecovery::Reason reason)
{
    using Reason = PCMStateRecovery::Reason;
    // There is no default label, so a compiler can warn when a new reason has no case. The wording
    // for a differing sound stands after the switch, which also gives every path a return value.
    switch (reason) {
    case Reason::reconnected:
    case Reason::launched:
        return "VOR 91 no longer holds your edited sound";
    case Reason::offlineSound:
        return "VOR 91 doesn't have your offline changes";
    case Reason::differs:
        break;
    }
    return "VOR 91 holds another sound than the editor";
}

std::string PCMStateRecoveryAlert::message(PCMStateRecovery::Reason reason)
{
    using Reason = PCMStateRecovery::Reason;
    switch (reason) {
    case Reason::reconnected:
        return "The VOR 91 was switched off or lost its edit buffer while it was disconnected. The editor still has "
               "the sound you were editing.";
    case Reason::launched:
        return "The VOR 91 holds another sound than the edit the editor had when it quit. The editor still has your "
               "edited sound.";
    case Reason::offlineSound:
        return "You changed the sound while working offline, so the VOR 91 holds another sound. Restore to PCM sends "
               "your edited sound; Keep PCM State drops the offline changes; Keep in Editor (Esc) leaves them in the "
               "editor without sending.";
    case Reason::differs:
        break;
    }
    return "Another program was recalled on the VOR 91, or it was switched off. Restore to PCM puts the editor's "
           "sound back into the PCM; Keep PCM State takes the PCM's sound into the editor.";
}

std::vector<PCMStateRecoveryAlert::Button> PCMStateRecoveryAlert::buttons(const PCMStateRecovery& recovery) const
{
    std::vector<Button> list{{restoreTitle, Role::plain, true}};
    // The plain comparison comes first, so identical effects skip building the comparable forms.
    // Effects that differ only in what comparableEffect() evens out count as the same sound, and
    // saving is not offered.
    const bool differs = recovery.effect != recovery.baseline &&
                         session_->comparableEffect(recovery.effect) != session_->comparableEffect(recovery.baseline);
    if (differs)
        list.push_back({saveTitle, Role::plain, false});
    // After offline work, keeping the PCM state drops the user's changes, so that button is
    // destructive and the cancel role goes to keeping them in the editor. For the other reasons
    // keeping the PCM state is itself the cancel choice.
    if (recovery.reason == PCMStateRecovery::Reason::offlineSound) {
        list.push_back({keepPCMTitle, Role::destructive, false});
        list.push_back({keepEditorTitle, Role::cancel, false});
    } else {
        list.push_back({keepPCMTitle, Role::cancel, false});
    }
    return list;
}

void PCMStateRecoveryAlert::answer(const PCMStateRecovery& recovery, const std::optional<std::string>& button)
{
    // Recorded before any session call, so presented() already hides this offer if it is asked
    // while the session handles the answer.
    answeredID_ = recovery.id;
    // A missing button equals none of the titles. Closing the alert therefore makes no call here
    // and leaves the offer to the delayed default below.
    if (button == restoreTitle)
        session_->restoreEditedSoundToPCM(recovery);
    else if (button == saveTitle)
        save(recovery);
    else if (button == keepPCMTitle)
        session_->keepPCMState(recovery);
    else if (button == keepEditorTitle)
        session_->keepOfflineSound(recovery);
    // Whatever closed the alert, the offer is settled half a second later unless an answer
    // already did: the session's keep answers act only on the offer still pending.
    queue_.asyncAfter(defaultAnswerDelay, [alive = std::weak_ptr<int>(lifetime_), session = session_, recovery] {
        // The captured session would outlive the alert, but the default answer belongs to the
        // alert: once it is destroyed, the offer is left as it is.
        if (alive.expired())
            return;
        if (recovery.reason == PCMStateRecovery::Reason::offlineSound)
            session->keepOfflineSound(recovery);
        else
            session->keepPCMState(recovery);
    });
}

void PCMStateRecoveryAlert::save(const PCMStateRecovery& recovery)
{
    // Without a document the offer is not dismissed, so the delayed default that answer()
    // schedules still settles it.
    auto document = session_->nativePresetDocumentForRecovery(recovery);
    if (!document)
        return;
    // The panel can stay open longer than the half second in answer(). Dismissing first means the
    // delayed default finds no pending offer and cannot settle the question while the user is
    // still choosing a file.
    session_->dismissPCMStateRecovery(recovery.id);
    std::filesystem::path folder;
    try {
        // The offer is already dismissed at this point, so a failure has to offer it again or the
        // edited sound would lose its question.
        folder = session_->nativePresetsFolder();
    } catch (const std::exception& error) {
        session_->setErrorText(std::string("Could not prepare the Native Presets folder: ") + error.what());
        session_->reofferPCMStateRecovery(recovery);
        return;
    }
    savePanel_(proposedFileName(document->preset.name), folder,
               [alive = std::weak_ptr<int>(lifetime_), session = session_, writer = writer_, recovery,
                preset = document->preset](std::optional<std::filesystem::path> chosen) mutable {
                   if (!chosen) {
                       session->reofferPCMStateRecovery(recovery);
                       return;
                   }
                   // The extension is settled before the stem is taken. A chosen "Warm.Pad"
                   // becomes "Warm.Pad.pcm91native" and names the preset "Warm.Pad"; the stem of
                   // the raw choice would be just "Warm".
                   const auto file = withNativeExtension(*chosen);
                   preset.name = file.stem().string();
                   try {
                       // Encoding and writing share one try block, so an exception derived from
                       // std::exception in either step shows the error and offers the recovery
                       // again. The session hears of a saved preset only after both have
                       // succeeded.
                       DocumentJSON::writeFile(file, NativePresetFileDocument::encodePreset(preset), writer);
                   } catch (const std::exception& error) {
                       session->setErrorText(std::string("Could not save the Native Preset: ") + error.what());
                       session->reofferPCMStateRecovery(recovery);
                       return;
                   }
                   session->didSaveRecoveredSoundAsNativePreset(file);
               });
}

std::string PCMStateRecoveryAlert::proposedFileName(const std::string& presetName)
{
    return panelFileName(presetName, "Edited Sound", "pcm91native");
}

std::filesystem::path PCMStateRecoveryAlert::withNativeExtension(const std::filesystem::path& chosen)
{
    return withFileExtension(chosen, "pcm91native");
}

} // namespace ostrel
