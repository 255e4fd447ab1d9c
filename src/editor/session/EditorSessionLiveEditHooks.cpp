#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

// What the reading lanes need of live edits, in the least form they rely on; the live write path
// with its validation, settle deferral and echo windows replaces these members.

namespace ostrel {

bool EditorSession::isLiveEditingEnabled() const
{
    return onlineEditing() && !commands.offlineMode;
}

void EditorSession::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    if (!isLiveEditingEnabled())
        return;
    try {
        transport->send(PCM91SysEx::parameterValue(deviceID(), wireProduct(), type, offset, value));
    } catch (const std::exception& error) {
        log(std::string("Could not write a live parameter: ") + error.what());
    }
}

void EditorSession::applyControlValueFromPCM(uint8_t controlID, uint8_t value)
{
    const auto& current = effect();
    if (!current)
        return;
    PCMEffect changed = *current;
    if (controlID == PCMCustomControl::adjustID)
        changed.adjust.lastValue = value;
    else if (controlID < changed.customControls.size())
        changed.customControls[controlID].lastValue = value;
    else
        return;
    setEffect(changed);
    refreshDirtyState();
}

void EditorSession::applyPatchDestinationConfirmation(const PCMPatchAssignment&)
{
    // No patch write waits for a confirmation until patch edits are sent.
}

bool EditorSession::consumeAdjustEcho(uint8_t)
{
    return false; // the editor sends no ADJUST values yet, so none can come back
}

void EditorSession::refreshControlDisplays(uint8_t, uint8_t)
{
    // Display texts of the parameters a control drives are refreshed by metadata discovery.
}

} // namespace ostrel
