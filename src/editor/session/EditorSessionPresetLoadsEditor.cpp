/*
 * Answers the questions a quiet read's owner asks about the session and passes its orders back, by
 * forwarding each call to one of the session's parts. The queries cover the awaited Library load,
 * the device's preset, the proven product and the two startup actions; the commands attach read
 * tokens, cancel work or release it. Nothing is cached here, so an answer reflects the session at
 * the moment of the call.
 */
#include "editor/session/EditorSessionPresetLoadsEditor.h"

#include "editor/session/EditorSession.h"

namespace ostrel {

// The reference leads to state the session owns. A caller that needs the preset after the load has
// been superseded must copy it first.
const std::optional<PCMLibraryPreset>& EditorSessionPresetLoadsEditor::loadingPreset() const
{
    return session_.libraryPresetLoads().awaitedPreset();
}

std::function<void()> EditorSessionPresetLoadsEditor::loadingCompletion() const
{
    return session_.libraryPresetLoads().awaitedCompletion();
}

const std::optional<PCMLibraryPreset>& EditorSessionPresetLoadsEditor::devicePreset() const
{
    return session_.soundIdentity().devicePreset();
}

std::optional<PCMProductID> EditorSessionPresetLoadsEditor::provenProduct() const
{
    return session_.provenRouteProduct();
}

// Reduces the pending action to its decision's id and the token of the read it expects. An empty
// result means no action is waiting, which differs from an action whose token has not been set
// yet.
std::optional<StartupActionRead> EditorSessionPresetLoadsEditor::startupCreativeAction() const
{
    const auto& action = session_.creativeActions().startupAction();
    if (!action)
        return std::nullopt;
    return StartupActionRead{action->decision.id, action->expectedReadToken};
}

std::optional<StartupActionRead> EditorSessionPresetLoadsEditor::startupRandomParameters() const
{
    const auto& action = session_.creativeActions().startupRandomParameters();
    if (!action)
        return std::nullopt;
    return StartupActionRead{action->id, action->expectedReadToken};
}

void EditorSessionPresetLoadsEditor::expectStartupCreativeRead(const UUID& token)
{
    session_.creativeActions().expectStartupRead(token);
}

void EditorSessionPresetLoadsEditor::expectRandomParametersRead(const UUID& token)
{
    session_.creativeActions().expectRandomParametersRead(token);
}

bool EditorSessionPresetLoadsEditor::recoverCreativeLoad(uint64_t generation, const std::string& reason)
{
    // The load is identified by its generation alone; no value is given for the first argument.
    return session_.creativeActions().recoverAfterReadFailure(std::nullopt, generation, reason);
}

void EditorSessionPresetLoadsEditor::cancelStartupQuestion(const std::string& reason)
{
    session_.creativeStartup().cancelQuestion(reason, true);
}

void EditorSessionPresetLoadsEditor::cancelRandomParameters(const std::string& reason)
{
    session_.randomParameters().cancel(reason, false);
}

void EditorSessionPresetLoadsEditor::quarantineLateReplies()
{
    session_.extendUnsolicitedSingleEffectWindow();
}

void EditorSessionPresetLoadsEditor::supersedePresetOperations()
{
    // Startup actions are not preserved here, so a caller that still needs one must read it before
    // this call.
    session_.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
}

void EditorSessionPresetLoadsEditor::dropPendingLibraryLoad()
{
    session_.dropPendingLibraryLoad();
}

} // namespace ostrel
