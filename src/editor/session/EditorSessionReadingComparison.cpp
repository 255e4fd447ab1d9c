/*
 * Decides what a PCM reply means compared with what the editor held. compareManualRead reports
 * whether an explicit read changed anything, and chooseReplyBaseline picks the sound that later
 * edits are measured against, offering recovery when an edit kept from before is no longer on the
 * device. The other functions guard delayed work: they compare a transaction id, read token or
 * generation with the current one and drop whatever has been overtaken.
 */
#include "editor/session/CurrentEditBufferReplyFacts.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EffectComparisons.h"

#include <fmt/format.h>

namespace ostrel {

// False also covers the cases that cannot be judged, namely banks 9 and 10 and a missing preset,
// so it does not prove that the locations agree. Otherwise bank 2, program 5 becomes "2:5" and is
// compared with the preset's id.
bool EditorSession::presetLocationDiffers(uint8_t bank, uint8_t program, const std::optional<PCMLibraryPreset>& preset)
{
    if (bank == 9 || bank == 10 || !preset)
        return false;
    return fmt::format("{}:{}", bank, program) != preset->id();
}

std::string EditorSession::wireLocationText(const PendingExternalFollowSelection& selection)
{
    return fmt::format("wire bank {}, program {}", selection.wireBank, selection.program);
}

std::optional<PendingStartupCreativeRandomAction>
EditorSession::startupCreativeActionForRead(const std::optional<PendingStartupCreativeRandomAction>& action,
                                            const std::optional<UUID>& readToken)
{
    // Both sides are optional, so an action that expects no token matches when there is no read
    // token either.
    if (action && action->expectedReadToken == readToken)
        return action;
    return std::nullopt;
}

void EditorSession::finishCreativeMetadataDiscovery(bool succeeded, const UUID& transactionID,
                                                    const std::function<void()>& continuation)
{
    const auto& transaction = creative_.transaction();
    // The transaction may have ended or been replaced while the ranges were read; its late result
    // must not touch the new one.
    if (!transaction || transaction->id != transactionID)
        return;
    if (!succeeded) {
        creative_.recoverAfterMetadataFailure(transactionID,
                                              "the PCM did not provide live 0x16 ranges for the selected algorithm");
        return;
    }
    displayTexts_.setValuesAreTheDevicesOwn(false);
    stopMetadataDiscovery();
    if (continuation)
        continuation();
}

void EditorSession::startPendingStartupCreativeAction(const std::optional<UUID>& readToken)
{
    const auto& pending = creative_.startupAction();
    // With no pending action the expected token is empty, so a call with an empty token gets past
    // this test and ends at the null check below.
    const std::optional<UUID> expected = pending ? pending->expectedReadToken : std::nullopt;
    if (expected != readToken)
        return;
    // Taken out before it starts, so the action is no longer waiting in the startup slot while
    // start runs.
    const auto action = creative_.takeStartupAction();
    undoRedo_.refresh();
    if (!action)
        return;
    creative_.start(action->kind, action->fadeDuration, action->onLoaded, true, false);
}

// Runs after a delay, so it checks that its reply is still the latest. If the reply came in at
// generation 7 and another load has raised it to 8, the refresh is skipped; the same goes for a
// changed algorithm or a discovery already running.
void EditorSession::refreshMetadataAfterCurrentEditBuffer(uint64_t generation, uint8_t algorithmID)
{
    const auto& current = effect();
    if (generations_.current() == generation && current && current->algorithmID == algorithmID &&
        !discovery_.token()) {
        refreshParameterMetadata();
        return;
    }
    log("Skipped obsolete post-CEB metadata refresh after its state or owner changed");
}

void EditorSession::compareManualRead(CurrentEditBufferReplyFacts& f)
{
    // Taken even when the reply turns out to answer a load. It is empty if readPCM expected
    // another program, and then nothing is compared.
    const auto before = replies_.takeSoundBeforeManualRead();
    if (!f.loadReply && before) {
        const auto map = deviceMap();
        // Both sounds are reduced with the same device map, so they are judged on the same terms.
        const PCMEffect expected = comparableEffect(*before, map);
        const PCMEffect received = comparableEffect(f.raw, map);
        if (expected != received) {
            log("Read PCM differs from the editor (in: " + presetDifferenceDescriptions(expected, received) + ")");
        } else {
            // The sound is the editor's: the factory base it was known by still holds.
            if (!f.location && !activeFactoryBasePreset() && f.vor91Reply && f.earlierFactoryBase)
                updateActiveFactoryBase(f.earlierFactoryBase);
            refreshActiveFactoryBaseFromFoundOrigin(f.vor91Reply);
            log("Read PCM matches the editor");
        }
    }
}

// Sets the baseline in one of three ways: an ordinary reply becomes it, a startup reply equal to a
// kept edit keeps that edit's older baseline, and a startup reply that differs becomes it and
// leads to a recovery offer.
void EditorSession::chooseReplyBaseline(CurrentEditBufferReplyFacts& f)
{
    const auto& restored = startupRead_.restoredEdit();
    const auto& lost = startupRead_.editBeforeConnectionLoss();
    const bool ordinary = !f.startupReadReply || f.loadReply || (!restored && !lost);
    if (ordinary) {
        // An unchanged manual read leaves the baseline alone; taking the reply instead would make
        // the user's edits look like the original sound.
        if (f.unchangedManualRead)
            return;
        // When a lock held Controls Mix, the baseline includes the held value, so the lock does
        // not count as an edit.
        identity_.setLoadedEffectBaseline(f.lockHeldControlsMix ? f.adopted : f.raw);
        if (f.fromDeviceMap)
            factoryOrigin_.forget();
        else
            recordFoundFactoryOrigin(f.raw, f.vor91Reply);
        return;
    }

    // A restored edit wins over one kept from a connection loss. The copy keeps its values usable
    // whatever happens to the two sources during the calls below.
    const KeptEdit kept = restored ? *restored : *lost;
    const auto keepBaseline = [&] {
        identity_.setLoadedEffectBaseline(kept.baseline);
        // An exact factory match for the received sound is preferred to the base remembered with
        // the edit.
        const auto base = f.exactFactoryMatch ? f.exactFactoryMatch : kept.base;
        if (base && f.vor91Reply)
            updateActiveFactoryBase(base);
        refreshActiveFactoryBaseFromFoundOrigin(f.vor91Reply);
    };
    const auto map = deviceMap();
    // The edit survived on the device, so its old baseline returns and the difference between the
    // two still shows as unsaved work.
    const bool stillHeld = comparableEffect(kept.effect, map) == comparableEffect(f.raw, map);
    if (stillHeld) {
        keepBaseline();
        log(restored ? "Startup read matches the restored edit; kept the preset it was modified from as the baseline"
                     : "VOR 91 still holds the edited state after reconnecting");
        return;
    }
    identity_.setLoadedEffectBaseline(f.raw);
    recordFoundFactoryOrigin(f.raw, f.vor91Reply);
    const std::string differences =
        presetDifferenceDescriptions(comparableEffect(kept.effect, map), comparableEffect(f.raw, map));
    // If the kept sound equals its own baseline there were no edits to lose, so a restored or
    // reconnected case is reported as a plain difference.
    const bool hadNoEdits = isSameSound(kept.effect, kept.baseline, map);
    using Reason = PCMStateRecovery::Reason;
    Reason reason = Reason::differs;
    if (restored) {
        log("Startup read differs from the restored edit (in: " + differences +
            "); the PCM content is the new baseline");
        reason = hadNoEdits ? Reason::differs : Reason::launched;
    } else {
        std::string text;
        // Only reconnected is lowered to differs when there were no edits; the other reasons pass
        // through unchanged and select the wording of the log.
        switch (startupRead_.lossReason()) {
        case Reason::reconnected:
            reason = hadNoEdits ? Reason::differs : Reason::reconnected;
            text = hadNoEdits ? "VOR 91 holds another sound than the editor (in: "
                              : "VOR 91 lost the edited state while disconnected (in: ";
            break;
        case Reason::launched:
            reason = Reason::launched;
            text = "VOR 91 lost the edited state while disconnected (in: ";
            break;
        case Reason::offlineSound:
            reason = Reason::offlineSound;
            text = "VOR 91 does not hold the offline sound (in: ";
            break;
        case Reason::differs:
            reason = Reason::differs;
            text = "VOR 91 holds another sound than the editor (in: ";
            break;
        }
        log(text + differences + ")");
    }
    offerPCMStateRecovery(reason, kept.effect, kept.baseline, kept.base, differences);
}

} // namespace ostrel
