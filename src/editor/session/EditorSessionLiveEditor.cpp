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

bool EditorSessionLiveEditor::linkIsWired() const
{
    return session_.transport->selectedDestinationLinkKind() == MIDIOutputLinkKind::wiredOrUSB;
}

void EditorSessionLiveEditor::send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                                   std::function<void()> failed)
{
    std::function<void(const MIDISendResult&)> failure;
    if (failed)
        failure = [done = whileAlive(session_, std::move(failed))](const MIDISendResult&) { done(); };
    session_.sendSysEx(std::move(message), label, sent ? whileAlive(session_, std::move(sent)) : nullptr,
                       std::move(failure));
}

void EditorSessionLiveEditor::request(std::vector<uint8_t> message)
{
    session_.transport->send(std::move(message), [](const MIDISendResult&) {});
}

void EditorSessionLiveEditor::republishParameterDisplays()
{
    session_.scheduleParameterDisplayPublication();
}

bool EditorSessionLiveEditor::sendPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return session_.sendExpertParameterPreview(key, value);
}

} // namespace ostrel
