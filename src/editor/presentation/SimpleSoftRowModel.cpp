/*
 * Chooses the texts and card kinds for a list of slots from what the session knows, through static
 * functions that hold no state. slots() supplies the list and card() sorts each slot into a kind
 * by a fixed order of tests. navigationFields() runs card() over the slots again, so the fields it
 * offers follow the same choice. The line functions turn flags and states into a text with its
 * symbol.
 */
#include "editor/presentation/SimpleSoftRowModel.h"

#include "devicemap/DeviceMapPreset.h"
#include "editor/session/EditorSessionView.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"

namespace ostrel {

std::vector<SoftRowSlot> SimpleSoftRowModel::slots(EditorSessionView& session)
{
    return SoftRowSlot::shown(session.loadedFactoryPresetForCurrentAlgorithm(), session.softRowPresentation());
}

std::string SimpleSoftRowModel::countsLine(int total, int direct, int groups, int unverified)
{
    // Totals of 8, 5, 3 and 0 give "8 assigned · 5 direct · 3 groups"; the unverified part joins
    // from 1 upward.
    auto line = std::to_string(total) + " assigned · " + std::to_string(direct) + " direct · " +
                std::to_string(groups) + " groups";
    if (unverified >= 1)
        line += " · " + std::to_string(unverified) + " unverified";
    return line;
}

std::optional<SimpleSoftRowModel::Line> SimpleSoftRowModel::sourceLine(bool hasFactoryRecord, bool offlineSound,
                                                                       bool mapDescribesSound, bool hasFactoryBase)
{
    // The order decides: a factory record wins over an offline sound, and an offline sound over
    // the device. With a factory base but neither of the first two, there is no line.
    if (hasFactoryRecord)
        return Line{"Soft Rows loaded immediately from the built-in device map (factory preset).",
                    "checkmark.seal.fill"};
    if (offlineSound && mapDescribesSound)
        return Line{"Offline sound: Soft Rows from the preset itself, ranges from the built-in device map.",
                    "doc.badge.gearshape"};
    if (offlineSound)
        return Line{"Offline sound: Soft Rows from the preset itself; without a device map, the VOR 91 gives "
                    "their ranges once connected.",
                    "doc.badge.gearshape"};
    if (!hasFactoryBase)
        return Line{"Soft Rows loaded from the device (user preset or unmapped buffer).", "cable.connector"};
    return std::nullopt;
}

SimpleSoftRowModel::Line SimpleSoftRowModel::catalogueLine(const SoftRowCatalogState& state)
{
    using Kind = SoftRowCatalogState::Kind;
    // There is no default, so compilers can warn about a Kind left out; the blank line returned
    // after the switch covers values outside the enum.
    switch (state.kind) {
    case Kind::idle:
        return {"Soft Row catalogue has not been read. Connect the PCM MIDI output and read its metadata.",
                "info.circle", Colour::orange};
    case Kind::reading:
        return {"Reading the PCM Soft Row catalogue…", "arrow.triangle.2.circlepath", Colour::cyan};
    // The state isn't inspected for entries here, so this text holds only when the catalogue that
    // came back is empty.
    case Kind::available:
        return {"PCM returned an empty Soft Row catalogue.", "exclamationmark.triangle", Colour::orange};
    case Kind::unavailable:
        return {state.reason, "exclamationmark.triangle", Colour::orange};
    }
    return {};
}

std::optional<EditorParameterMetadata> SimpleSoftRowModel::slotMetadata(EditorSessionView& session,
                                                                       const SoftRowSlot& slot)
{
    // A slot with a map state is looked up by its displayed name alone; the others pass their
    // assignment code as well.
    if (slot.mapState)
        return session.mappedSoftRowMetadata(slot.displayName);
    return session.softRowMetadata(slot.assignment, slot.displayName);
}

SimpleSoftRowModel::Card SimpleSoftRowModel::card(EditorSessionView& session, const SoftRowSlot& slot,
                                                  const std::optional<PCMMatrixLayout>& layout)
{
    // Comes before the lookups: without a confirmed label the slot stays unresolved, whatever its
    // assignment would lead to.
    if (!slot.labelIsDeviceConfirmed)
        return {CardKind::unresolved};
    const auto& effect = session.effect();
    if (SoftRowSlot::isCustomControl(slot.assignment) && effect) {
        // Codes count up from 0xE0, so 0xE2 gives index 2. An index past the effect's stored
        // controls falls through to the tests below.
        const int index = slot.assignment - 0xE0;
        if (index < int(effect->customControls.size()))
            return {CardKind::customControl, {}, index};
    }
    // A filled matrix cell takes precedence over the slot's own metadata, and an empty one counts
    // as none. The size may be read beside the move because a braced list is evaluated left to
    // right.
    if (auto cell = SoftRowSlot::mapEntry(slot.assignment, true, layout); cell && !cell->empty())
        return {cell->size() > 1 ? CardKind::groupedParameter : CardKind::parameter, std::move(*cell)};
    if (auto metadata = slotMetadata(session, slot))
        return {CardKind::parameter, {std::move(*metadata)}};
    return {CardKind::groupShortcut};
}

std::vector<PCM91DisplayField> SimpleSoftRowModel::navigationFields(EditorSessionView& session,
                                                                    const std::vector<SoftRowSlot>& slots,
                                                                    const std::optional<PCMMatrixLayout>& layout)
{
    std::vector<PCM91DisplayField> fields;
    for (const auto& slot : slots) {
        const auto shown = card(session, slot, layout);
        if (shown.kind != CardKind::parameter && shown.kind != CardKind::groupedParameter)
            continue;
        // card() gives both remaining kinds at least one parameter, so front() exists.
        const auto& m = shown.parameters.front();
        if (!m.isEditableLive() || m.maximumValue == 0)
            continue;
        if (!session.offlineValueTexts(m.key))
            continue;
        // Just a value known to be in tempo mode is skipped; one the session can't supply keeps
        // its field.
        const auto value = session.parameterValue(PCMParameterType(m.key.type), m.key.offset);
        if (value && value->tempoMode)
            continue;
        // The slot id goes in as it is, from 0, whereas entryHeader adds 1: slot 0 is headed
        // "ENTRY 1".
        fields.push_back({{PCM91DisplayFieldScope::go, m.key}, std::to_string(slot.id)});
    }
    return fields;
}

std::string SimpleSoftRowModel::entryHeader(const SoftRowSlot& slot)
{
    return "ENTRY " + std::to_string(slot.id + 1);
}

std::string SimpleSoftRowModel::unresolvedHeader(const SoftRowSlot& slot, bool showsPresentationDetails)
{
    if (!showsPresentationDetails)
        return entryHeader(slot);
    // A slot without a map state reads "UNVERIFIED".
    return entryHeader(slot) + " · " +
           (slot.mapState == DeviceMapSoftRowState::unresolved ? "UNRESOLVED" : "UNVERIFIED");
}

std::string SimpleSoftRowModel::unresolvedExplanation(const SoftRowSlot& slot)
{
    // The same test as in unresolvedHeader, so that heading and explanation agree.
    if (slot.mapState == DeviceMapSoftRowState::unresolved)
        return "The factory ROM points to this position, but the algorithm dictionary contains no label for it.";
    return "PCM confirmed that this preset slot is occupied, but its name and control type remain unverified until "
           "0x24 arrives.";
}

} // namespace ostrel
