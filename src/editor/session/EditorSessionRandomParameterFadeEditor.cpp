#include "editor/session/EditorSessionRandomParameterFadeEditor.h"

#include "editor/session/EditorSession.h"

#include <algorithm>
#include <utility>

namespace ostrel {

bool EditorSessionRandomParameterFadeEditor::hasDestination() const
{
    return session_.transport->selectedDestinationID().has_value();
}

std::vector<PCMProductID> EditorSessionRandomParameterFadeEditor::wireProducts(const PCMEffect& sound,
                                                                               const std::string& label)
{
    return session_.refuseAlgorithmOnPCM90Route(sound, label);
}

ParameterKeySet EditorSessionRandomParameterFadeEditor::allowedKeys(const PCMEffect& from, const PCMEffect& to) const
{
    return session_.scalarTransitionAllowedKeys(from, to);
}

std::vector<PCMParameterKey> EditorSessionRandomParameterFadeEditor::changedKeys(const PCMEffect& from,
                                                                                 const PCMEffect& to,
                                                                                 const ParameterKeySet& allowed) const
{
    auto keys = ostrel::changedType1Keys(0, int(to.type1Parameters.size()), allowed, from, to);
    const auto more = ostrel::changedType2Keys(0, int(to.type2Parameters.size()), allowed, from, to);
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

int EditorSessionRandomParameterFadeEditor::changedCount(const PCMEffect& from, const PCMEffect& to,
                                                         const ParameterKeySet& allowed) const
{
    return ostrel::scalarDifferenceCount(from, to, allowed);
}

void EditorSessionRandomParameterFadeEditor::ignoreHardwareFeedbackUntil(Seconds until)
{
    auto& ignoredUntil = session_.reading.ignoreHardwareFeedbackUntil;
    ignoredUntil = std::max(ignoredUntil, until);
}

void EditorSessionRandomParameterFadeEditor::sendFrame(const ComparisonSnapshotMorphPlan& plan,
                                                       const PCMEffect& previous, int frame,
                                                       ScalarFadeFrameHandlers handlers)
{
    session_.sendScalarFadeFrame(plan, previous, frame, std::move(handlers));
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
