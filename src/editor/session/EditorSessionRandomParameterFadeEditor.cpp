#include "editor/session/EditorSessionRandomParameterFadeEditor.h"

#include "editor/session/EditorSession.h"

#include <algorithm>
#include <utility>

namespace ostrel {

bool EditorSessionRandomParameterFadeEditor::hasDestination() const
{
    return session_.transport->selectedDestinationID().has_value();
}

std::optional<PCMProductID> EditorSessionRandomParameterFadeEditor::provenProduct() const
{
    return session_.provenRouteProduct();
}

void EditorSessionRandomParameterFadeEditor::showFrame(const PCMEffect& sound)
{
    auto& s = session_;
    s.setEffect(sound);
    s.metadata.parameterDisplays.clear();
    s.parameterDisplayPresentation.raiseRevision();
    s.refreshDirtyState();
}

void EditorSessionRandomParameterFadeEditor::refreshDisplays(const std::vector<PCMParameterKey>& keys)
{
    auto& s = session_;
    std::vector<PCMParameterKey> unique;
    for (const auto& key : keys)
        if (std::find(unique.begin(), unique.end(), key) == unique.end())
            unique.push_back(key);
    if (unique.empty())
        return;
    const UUID token = s.makeToken();
    s.metadata.postScalarDisplayRefreshToken = token;
    const std::optional<uint8_t> algorithm =
        s.effect() ? std::optional<uint8_t>(s.effect()->algorithmID) : std::nullopt;
    const ParameterDisplayTarget target{s.wireProduct(), uint8_t(std::clamp(s.deviceID(), 0, 255)),
                                        s.transport->selectedSourceID(), s.transport->selectedDestinationID()};
    s.mainQueue().asyncAfter(std::max(s.timings.parameterDisplayPostWriteSettleDelay, 0.0),
                             [weak = s.weak_from_this(), token, algorithm, target, unique] {
                                 if (auto self = weak.lock())
                                     self->requestPostScalarParameterDisplays(token, algorithm, target, unique);
                             });
}

void EditorSessionRandomParameterFadeEditor::publishUndoRedoState()
{
    session_.updateUndoRedoState();
}

} // namespace ostrel
