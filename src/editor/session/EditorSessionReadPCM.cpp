/*
 * Starts a read of the sound the PCM holds now, after ending whatever else was loading or reading.
 * The read begins in one of three ways: after a quiet period for a program chosen on the device,
 * at once if the link is already quiet, or after a quiet period for a plain manual read.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {

void EditorSession::readPCM()
{
    if (offlineMode()) {
        setReadStatus("Offline mode: Read PCM is off. Switch Offline off to read the PCM.");
        return;
    }
    if (!canStartOperation("Read PCM"))
        return;
    retireStartupRead("the user requested Read PCM explicitly", true, false);
    std::optional<PCMLibraryPreset> chosen = programSelection_.deviceOnlySelection();
    if (!chosen && programSelection_.isAwaitingReadback())
        chosen = identity_.devicePreset();
    // With a chosen program another sound is expected, so nothing is kept for compareManualRead to
    // compare.
    replies_.rememberSoundBeforeManualRead(chosen ? std::nullopt : effect());
    // Evaluated before superseding, which drops the pending quiescence and so changes the state
    // this looks at.
    const bool startsAtOnce =
        !chosen && quiescence_.mayReadWithoutWaiting(true) && !programSelection_.hasSendsInFlight();

    // Superseding must not forget which bank an ambiguous channel selection named.
    const auto ambiguous = programSelection_.ambiguousSelection();
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    programSelection_.setAmbiguousSelection(ambiguous);
    dropPendingLibraryLoad();

    if (chosen) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::selectedProgramRead;
        request.preset = chosen;
        beginPresetReadQuiescence(std::move(request));
    } else if (startsAtOnce) {
        reads_.arm(std::nullopt, std::nullopt, false);
    } else {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::manualRead;
        request.preset = identity_.devicePreset();
        beginPresetReadQuiescence(std::move(request));
    }
}

} // namespace ostrel
