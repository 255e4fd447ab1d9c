/*
 * Passes calls on to the EditorSession held in session_, so that code working through these
 * methods needs no access to the session's own members. Queries read the session's timings,
 * transport, identity and validation at the moment of the call; nothing is cached here. Sound
 * edits come in separate steps: setSound replaces the effect, while recordEdit and
 * refreshDirtyState must be called for the undo step and the dirty state. Messages leave either
 * through send, with callbacks, or through request, without them.
 */
#include "editor/session/EditorSessionLiveEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include <utility>

namespace ostrel {

const EditorSessionTimings& EditorSessionLiveEditor::timings() const
{
    return session_.timings;
}

bool EditorSessionLiveEditor::liveEditingEnabled() const
{
    return session_.isLiveEditingEnabled();
}

bool EditorSessionLiveEditor::hasDestination() const
{
    return session_.transport->selectedDestinationID().has_value();
}

int EditorSessionLiveEditor::deviceID() const
{
    return session_.deviceID();
}

PCMProductID EditorSessionLiveEditor::wireProduct() const
{
    return session_.wireProduct();
}

std::optional<PCMParameterValue> EditorSessionLiveEditor::writableValue(PCMParameterType type, int offset,
                                                                        const PCMParameterValue& value)
{
    return session_.validateScalarWrite(type, offset, value);
}

// False also covers the case where the transport reports a link of another kind.
bool EditorSessionLiveEditor::linkIsWired() const
{
    return session_.transport->selectedDestinationLinkKind() == MIDIOutputLinkKind::wiredOrUSB;
}

void EditorSessionLiveEditor::send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                                   std::function<void()> failed)
{
    std::function<void(const MIDISendResult&)> failure;
    // The caller's callback takes no arguments, so the send result is dropped here. Without a
    // callback the failure handler stays empty instead of wrapping an empty function.
    if (failed)
        failure = [done = whileAlive(session_, std::move(failed))](const MIDISendResult&) { done(); };
    session_.sendSysEx(std::move(message), label, sent ? whileAlive(session_, std::move(sent)) : nullptr,
                       std::move(failure));
}

void EditorSessionLiveEditor::request(std::vector<uint8_t> message)
{
    // Goes straight to the transport with a handler that ignores the result, so a failed request
    // is not reported from here.
    session_.transport->send(std::move(message), [](const MIDISendResult&) {});
}

void EditorSessionLiveEditor::republishParameterDisplays()
{
    session_.scheduleParameterDisplayPublication();
}

// A true result does not prove that a message went out: the session also returns true after it has
// shown an error for a message it could not build.
bool EditorSessionLiveEditor::sendPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return session_.sendExpertParameterPreview(key, value);
}

bool EditorSessionLiveEditor::canEdit()
{
    return session_.canEditParameters();
}

void EditorSessionLiveEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

void EditorSessionLiveEditor::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                                         const std::string& mergeKey)
{
    session_.recordEdit(before, after, label, mergeKey, HistoryScope::effectOnly);
}

void EditorSessionLiveEditor::refreshDirtyState()
{
    session_.refreshDirtyState();
}

const std::optional<PCMEffect>& EditorSessionLiveEditor::baseline() const
{
    return session_.identity.loadedEffectBaseline;
}

// Returns a copy of the factory effect, or nothing if the session finds no factory origin for the
// current sound.
std::optional<PCMEffect> EditorSessionLiveEditor::factorySound() const
{
    if (const auto origin = session_.currentFoundFactoryOrigin())
        return origin->factory;
    return std::nullopt;
}

void EditorSessionLiveEditor::refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value)
{
    // The value is put in place before the refresh is scheduled, and a newer value for the same
    // key replaces the older one.
    session_.metadata.displayRefreshPendingValues[key] = value;
    session_.scheduleParameterDisplayRefresh(key);
}

void EditorSessionLiveEditor::displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key)
{
    session_.metadata.parameterDisplayMemory.advanceValueGeneration(algorithm, key);
}

} // namespace ostrel
