/*
 * Turns the user's Read PCM into either an immediate buffer read or a request handed to the quiet
 * wait. What the choice depends on is gathered first, then the operations in flight are
 * superseded, and only then is the new read started.
 */
#include "editor/session/reading/ManualRead.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/QuietReadHost.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/StartupRead.h"

#include <utility>

namespace ostrel {

ManualRead::ManualRead(SessionContext& context, DeviceLink& link, QuietReadHost& host, CurrentEditBufferReads& reads,
                       ReadQuiescence& quiescence, ProgramSelection& selection, StartupRead& startup,
                       CurrentEditBufferReplies& replies)
    : context_(context), link_(link), host_(host), reads_(reads), quiescence_(quiescence), selection_(selection),
      startup_(startup), replies_(replies)
{
}

void ManualRead::read()
{
    if (link_.isOffline()) {
        context_.showStatus("Offline mode: Read PCM is off. Switch Offline off to read the PCM.");
        return;
    }
    if (!context_.canStartOperation("Read PCM"))
        return;
    // Both refusals come before this line, so a refused command leaves the start-up read and
    // everything in flight untouched.
    startup_.retire("the user requested Read PCM explicitly", true, false);
    std::optional<PCMLibraryPreset> chosen = selection_.deviceOnlySelection();
    if (!chosen && selection_.isAwaitingReadback())
        chosen = link_.devicePreset();
    // A chosen program brings a different sound, so no earlier one is kept for comparison.
    replies_.rememberSoundBeforeManualRead(chosen ? std::nullopt : context_.effect());
    // Sampled before the supersession below, which may change what these calls report. A chosen
    // program rules out the immediate read even when the input is already quiet.
    const bool startsAtOnce = !chosen && quiescence_.mayReadWithoutWaiting(true) && !selection_.hasSendsInFlight();

    selection_.supersedeKeepingAmbiguousSelection();
    host_.dropPendingLibraryLoad();

    if (chosen)
        readOnceQuiet(PresetReadQuiescenceOwner::selectedProgramRead, chosen);
    else if (startsAtOnce)
        reads_.arm(std::nullopt, std::nullopt, false);
    else
        readOnceQuiet(PresetReadQuiescenceOwner::manualRead, link_.devicePreset());
}

void ManualRead::readOnceQuiet(PresetReadQuiescenceOwner owner, std::optional<PCMLibraryPreset> preset)
{
    // Only owner and preset are set; the other fields keep their defaults.
    PendingPresetReadQuiescence request;
    request.owner = owner;
    request.preset = std::move(preset);
    quiescence_.begin(std::move(request));
}

} // namespace ostrel
