/*
 * Settles the offer to recover an edited sound, which lives in snapshots.pendingPCMStateRecovery.
 * The answers that settle it first compare ids, so an answer to an offer already settled or
 * replaced does nothing. Restoring and keeping offline share takeEditedSound and differ in whether
 * the sound is then sent to the device. Offering again works only when no offer is pending, and
 * building or reporting a saved file leaves the offer as it is.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include <fmt/format.h>

// What the state-recovery alert asks of the session, in the least form it relies on until the
// session's own recovery answers exist: the answers settle the pending offer. The session's real
// members replace these, and this file goes.

namespace ostrel {

namespace {

bool isPending(const EditorSession& session, const UUID& id)
{
    // The id decides, not the content: the same sound offered again under a new id is a different
    // offer.
    const auto& pending = session.snapshots.pendingPCMStateRecovery.get();
    return pending && pending->id == id;
}

// The offer is settled with the edited sound back in the editor.
void takeEditedSound(EditorSession& session, const PCMStateRecovery& recovery)
{
    session.snapshots.pendingPCMStateRecovery = std::nullopt;
    session.setEffect(recovery.effect);
    session.identity.loadedEffectBaseline = recovery.baseline;
    // Refreshed last, when both the sound and the baseline that belongs to it have been set.
    session.refreshDirtyState();
}

} // namespace

void EditorSessionViewAdapter::restoreEditedSoundToPCM(const PCMStateRecovery& recovery)
{
    if (!isPending(*session_, recovery.id))
        return;
    takeEditedSound(*session_, recovery);
    session_->log("Restoring the edited sound to the PCM");
    // Sent after takeEditedSound, so the editor already holds the recovered sound.
    session_->sendToPCM();
}

void EditorSessionViewAdapter::keepPCMState(const PCMStateRecovery& recovery)
{
    if (!isPending(*session_, recovery.id))
        return;
    // Only the offer is cleared; the sound and its baseline in the editor stay untouched.
    session_->snapshots.pendingPCMStateRecovery = std::nullopt;
    session_->log("Kept the PCM state");
}

void EditorSessionViewAdapter::keepOfflineSound(const PCMStateRecovery& recovery)
{
    if (!isPending(*session_, recovery.id))
        return;
    takeEditedSound(*session_, recovery);
    session_->log("Kept the offline sound in the editor");
}

std::optional<NativePresetFileDocument>
EditorSessionViewAdapter::nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
{
    // The document records the bank, program and name of the base preset, so without a base it
    // cannot be filled in.
    if (!recovery.base) {
        session_->setErrorText("A Native Preset needs a known factory starting point. Choose Restore to PCM to keep "
                               "the edited sound on the PCM.");
        return std::nullopt;
    }
    const TimePoint now = session_->environment().wallClock();
    return NativePresetFileDocument{PCM91NativePreset{1, now, now, recovery.effect.name, recovery.base->bank,
                                                      recovery.base->program, recovery.base->name,
                                                      session_->sourceProduct(), recovery.effect}};
}

void EditorSessionViewAdapter::dismissPCMStateRecovery(const UUID& id)
{
    if (isPending(*session_, id))
        session_->snapshots.pendingPCMStateRecovery = std::nullopt;
}

void EditorSessionViewAdapter::reofferPCMStateRecovery(const PCMStateRecovery& recovery)
{
    if (session_->snapshots.pendingPCMStateRecovery.get())
        return;
    auto again = recovery;
    // A fresh id means that a late answer carrying the earlier id no longer passes isPending.
    again.id = session_->makeToken();
    session_->snapshots.pendingPCMStateRecovery = again;
}

void EditorSessionViewAdapter::didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
{
    // The message shows the file name without its folder.
    session_->setReadStatus(fmt::format("Saved Native Preset to {}.", file.filename().string()));
    session_->scanNativePresetFolder();
}

} // namespace ostrel
