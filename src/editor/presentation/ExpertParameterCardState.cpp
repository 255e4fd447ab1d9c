/*
 * Builds the state that a Pro card draws from and the texts that explain it. make() copies a
 * parameter's value out of the effect and takes the display text and difference marks as given by
 * its caller. Whether the card can be edited is left to the metadata, and the read-only reason and
 * the provenance help both follow from that answer, so a card has one or the other.
 */
#include "editor/presentation/ExpertParameterCardState.h"

#include "platform/UnicodeText.h"
#include "protocol/PCMParameterType.h"

namespace ostrel {

PresentedDisplayText presentedDisplayText(const std::string& current, bool isVerified,
                                          const std::optional<std::string>& lastVerified)
{
    if (isVerified)
        return {current, false};
    // Nothing usable was confirmed before: a blank text or the placeholder itself would make no
    // sense with "…" after it.
    if (!lastVerified || trimmingWhitespaceAndNewlines(*lastVerified).empty() || *lastVerified == "—")
        return {"—", true};
    static const std::string ellipsis = "…";
    // A text already marked is returned as it is, so "2.5 s…" does not grow a second ellipsis when
    // it passes through here again.
    if (lastVerified->ends_with(ellipsis))
        return {*lastVerified, true};
    return {*lastVerified + ellipsis, true};
}

ExpertParameterCardState ExpertParameterCardState::make(const EditorParameterMetadata& metadata,
                                                        const std::optional<PCMEffect>& effect,
                                                        const std::optional<std::string>& displayValue,
                                                        bool displayIsVerified, int64_t displayRevision,
                                                        bool differsFromLoaded, bool differsFromFoundOrigin,
                                                        std::vector<std::string> links)
{
    ExpertParameterCardState state;
    state.metadata = metadata;
    if (effect) {
        state.algorithmID = effect->algorithmID;
        const int offset = metadata.key.offset;
        const auto type = metadata.key.type;
        // The type picks the array and the offset the place in it. An offset outside that array,
        // another type or no effect leaves the value at its default.
        if (type == uint8_t(PCMParameterType::patchable) && offset >= 0 &&
            offset < int(effect->type1Parameters.size())) {
            state.value = effect->type1Parameters[size_t(offset)];
        } else if (type == uint8_t(PCMParameterType::nonPatchable) && offset >= 0 &&
                   offset < int(effect->type2Parameters.size())) {
            const uint16_t v = effect->type2Parameters[size_t(offset)];
            // Split low byte first, as rawValue() joins it: 0x0123 is kept as 0x23 and 0x01 and
            // reads back as 0x23 + 256 * 1 = 291.
            state.value = PCMParameterValue{false, uint8_t(v & 0xFF), uint8_t(v >> 8)};
        }
    }
    state.displayValue = displayValue.value_or("—");
    state.displayIsVerified = displayIsVerified;
    // A source selector moves over the table of source codes, not over the raw range.
    state.sliderMaximum = metadata.sliderMaximum();
    // The offline flag is not among the arguments and stays false here, so it has to be set on the
    // result before readOnlyReason() is asked.
    state.displayRevision = displayRevision;
    state.differsFromLoaded = differsFromLoaded;
    state.differsFromFoundOrigin = differsFromFoundOrigin;
    state.links = std::move(links);
    return state;
}

bool ExpertParameterCardState::isEditable() const
{
    return metadata.isEditableLive();
}

std::optional<std::string> ExpertParameterCardState::readOnlyReason() const
{
    if (isEditable())
        return std::nullopt;
    // A description that came from the device and still allows no editing means an inactive slot;
    // otherwise the range is simply not known yet.
    return metadata.cameFromDevice ? expert_card_text::inactiveSlot : expert_card_text::rangeUnavailableReason(offline);
}

std::optional<std::string> ExpertParameterCardState::provenanceHelp() const
{
    if (!isEditable())
        return std::nullopt;
    return metadata.cameFromDeviceMap ? expert_card_text::rangeFromDeviceMap : expert_card_text::rangeFromDevice;
}

std::string displayValueStatus(const std::string& matchedText, bool snapped)
{
    return std::string(snapped ? "Display value snapped to " : "Display value set to ") + matchedText + ".";
}

} // namespace ostrel
