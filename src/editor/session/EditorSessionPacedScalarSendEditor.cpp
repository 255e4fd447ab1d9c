/*
 * Forwards paced scalar sending to session_: timings and frame messages come from the session, and
 * message bytes go out through its transport with a completion that is first wrapped together with
 * the session.
 */
#include "editor/session/EditorSessionPacedScalarSendEditor.h"

#include "editor/session/EditorSessionWhileAlive.h"

#include <utility>

namespace ostrel {

const EditorSessionTimings& EditorSessionPacedScalarSendEditor::timings() const
{
    return session_.timings;
}

void EditorSessionPacedScalarSendEditor::send(const std::vector<uint8_t>& message, bool last,
                                              std::function<void(const std::optional<std::string>& error)> completed)
{
    // Turns the send result into an optional error text, where nullopt means success. completed
    // must hold a function, since calling an empty std::function throws.
    MIDISendCompletion completion = [completed = std::move(completed)](const MIDISendResult& result) {
        completed(result.failed() ? std::optional<std::string>(result.errorDescription()) : std::nullopt);
    };
    session_.transport->sendPacedScalar(message, last, whileAlive(session_, std::move(completion)));
}

std::vector<ComparisonSnapshotMorphMessage>
EditorSessionPacedScalarSendEditor::frameMessages(const PCMEffect& from, const PCMEffect& to,
                                                  const std::vector<PCMProductID>& products,
                                                  const ParameterKeySet& allowed, bool forceAll)
{
    return session_.scalarFadeFrameMessages(from, to, products, allowed, forceAll);
}

} // namespace ostrel
