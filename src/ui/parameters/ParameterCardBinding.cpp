/*
 * Supplies the two halves of a parameter card that depend on the session: callbacks that carry
 * edits and slider drags into it, and a snapshot of what the card shows. The callbacks copy the
 * key but hold the session by reference, so the session must outlive them. The snapshot is read
 * afresh on each call and keeps no link to the session, so a caller asks for a new one after a
 * change.
 */
#include "ui/parameters/ParameterCardBinding.h"

#include "editor/session/EditorSessionView.h"

namespace ostrel {

ExpertParameterCardView::Actions parameterCardSessionActions(EditorSessionView& session, const PCMParameterKey& key)
{
    const auto type = PCMParameterType(key.type);
    ExpertParameterCardView::Actions actions;
    // A non-patchable value is rebuilt with its first field forced to false, and just its two
    // bytes are carried over. A key of any other type matches neither branch, and the edit is
    // dropped.
    actions.update = [&session, key, type](const PCMParameterValue& value) {
        if (type == PCMParameterType::patchable)
            session.setType1Value(key.offset, value);
        else if (type == PCMParameterType::nonPatchable)
            session.setType2Value(key.offset, PCMParameterValue{false, value.lowByte, value.highByte});
    };
    actions.beginSliderGesture = [&session, key, type] { return session.beginExpertParameterGesture(type, key.offset); };
    actions.previewSlider = [&session, key, type](uint16_t raw, const UUID& gesture) {
        session.previewExpertParameter(type, key.offset, PCMParameterValue::fromAbsoluteValue(raw), gesture);
    };
    actions.commitSlider = [&session, key, type](uint16_t raw, const UUID& gesture) {
        session.commitExpertParameterDrag(type, key.offset, PCMParameterValue::fromAbsoluteValue(raw), gesture);
    };
    actions.cancelSliderGesture = [&session](const UUID& gesture, bool commit) {
        session.endExpertParameterGesture(gesture, commit);
    };
    return actions;
}

ExpertParameterCardView::Inputs parameterCardInputs(EditorSessionView& session, const EditorParameterMetadata& metadata,
                                                    std::optional<ExpertExactComponent> editingComponent)
{
    const auto type = PCMParameterType(metadata.key.type);
    const auto value = session.parameterValue(type, metadata.key.offset);
    std::optional<std::string> display;
    bool verified = false;
    // Without a value the display text stays empty and unverified. With one, the two can differ: a
    // text may be available although the device has reported none for this exact value, and then
    // verified stays false.
    if (value) {
        display = session.parameterDisplayText(metadata.key, *value);
        verified = session.deviceDisplayText(type, metadata.key.offset, *value).has_value();
    }
    std::vector<std::string> links;
    for (const auto& influencer : session.displayInfluencerKeys(type, metadata.key.offset))
        links.push_back(influencer.second);
    ExpertParameterCardView::Inputs inputs;
    inputs.state = ExpertParameterCardState::make(
        metadata, session.effect(), display, verified, session.parameterDisplayRevision(),
        session.parameterDiffersFromBaseline(type, metadata.key.offset),
        session.canRevertParameterToBaseline(type, metadata.key.offset), std::move(links));
    // Set after make because the offline flag is not among its arguments.
    inputs.state.offline = session.offlineMode();
    inputs.editingComponent = editingComponent;
    inputs.offlineTexts = session.offlineValueTexts(metadata.key);
    inputs.unitEntryExplanation = session.unitEntryExplanation(type, metadata.key.offset);
    inputs.tempoContext = session.tempoPlainScalarContext();
    return inputs;
}

} // namespace ostrel
