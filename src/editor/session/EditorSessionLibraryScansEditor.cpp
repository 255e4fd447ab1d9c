/*
 * Gives the Library scanner its access to the session: the methods pass questions and commands on
 * to session_ and keep no state here. Settings and the selected route are looked up at each call,
 * so the scanner gets the current values and must note for itself those it wants to compare later.
 */
#include "editor/session/EditorSessionLibraryScansEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include <utility>

namespace ostrel {

const EditorSessionTimings& EditorSessionLibraryScansEditor::timings() const
{
    return session_.timings;
}

bool EditorSessionLibraryScansEditor::offlineMode() const
{
    return session_.commands.offlineMode;
}

std::optional<std::string> EditorSessionLibraryScansEditor::sourceID() const
{
    return session_.transport->selectedSourceID();
}

std::optional<std::string> EditorSessionLibraryScansEditor::destinationID() const
{
    return session_.transport->selectedDestinationID();
}

std::string EditorSessionLibraryScansEditor::routeUnavailableReason() const
{
    return session_.routeUnavailableReason(true, true);
}

int EditorSessionLibraryScansEditor::deviceID() const
{
    return session_.deviceID();
}

// Ends or pauses other work before a scan uses the device. The register bank token is emptied
// before endRegisterBankRequest receives the old one, so that method already finds no current
// request.
void EditorSessionLibraryScansEditor::handOverDevice()
{
    auto& s = session_;
    s.retireStartupRead("the user started a Library scan", true, false);
    s.supersedePresetOperations({});
    s.endRegisterBankRequest(std::exchange(s.library.registerBankRequestToken, std::nullopt));
    s.pauseCompetingRequestsForRead();
}

std::vector<PCMLibraryPreset> EditorSessionLibraryScansEditor::factoryPresets() const
{
    return session_.factoryLibraryPresets();
}

// An unknown slot gives no value, while a dumped but invalid effect is returned as it is, so the
// caller has to check isValid itself.
std::optional<PCMEffect> EditorSessionLibraryScansEditor::dumpedRegisterEffect(const std::string& slotID) const
{
    const auto& dumped = session_.library.bankDumpEffects;
    const auto it = dumped.find(slotID);
    return it == dumped.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
}

// Reduces the outcome to two values: on success a route and an empty error, on failure no route
// and the description. Callers should test the route, not the text.
void EditorSessionLibraryScansEditor::suppressVerboseMode(
    const UUID& owner, const VerboseSuppressionRoute& route,
    std::function<void(const std::optional<VerboseSuppressionRoute>& route, const std::string& error)> ready)
{
    session_.beginVerboseSuppression(
        owner, route,
        whileAlive(session_,
                   VerboseSuppressionCompletion([ready = std::move(ready)](const VerboseSuppressionOutcome& outcome) {
                       ready(outcome.route, outcome.route ? std::string() : outcome.error.errorDescription());
                   })));
}

void EditorSessionLibraryScansEditor::releaseVerboseMode(const std::optional<UUID>& retired,
                                                         const std::optional<UUID>& current)
{
    // Takes the old and the current token, just as endLibraryScan passes them.
    session_.releaseVerboseSuppression(retired, current);
}

bool EditorSessionLibraryScansEditor::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.routeIsStillSelected(route);
}

DeviceRequestLane::Send EditorSessionLibraryScansEditor::requestSend()
{
    return session_.deviceRequestSend();
}

void EditorSessionLibraryScansEditor::readRegisterBanks()
{
    // Starts with bank 9 and names 10 as the one to follow, without a completion callback.
    session_.requestRegisterBankRead(9, {10}, {});
}

} // namespace ostrel
