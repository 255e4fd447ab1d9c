#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The part of a value that an exact editor of a Pro card edits.
enum class ExpertExactComponent { absolute, unitValue, numerator, denominator };

// Which exact editor of which parameter is open.
struct ExpertExactEditorID {
    PCMParameterKey key;
    ExpertExactComponent component = ExpertExactComponent::absolute;
    friend bool operator==(const ExpertExactEditorID&, const ExpertExactEditorID&) = default;
};

// The text a card shows for a value and whether it is only provisional: an unconfirmed value shows
// the last text the device confirmed, marked with "…", or "—".
struct PresentedDisplayText {
    std::string text;
    bool isProvisional = false;
    friend bool operator==(const PresentedDisplayText&, const PresentedDisplayText&) = default;
};
PresentedDisplayText presentedDisplayText(const std::string& current, bool isVerified,
                                          const std::optional<std::string>& lastVerified);

// What one Pro card shows, made afresh at every rendering of its page; an equal state is not redrawn.
struct ExpertParameterCardState {
    EditorParameterMetadata metadata;
    std::optional<uint8_t> algorithmID;
    PCMParameterValue value;
    std::string displayValue = "—";
    bool displayIsVerified = false;
    double sliderMaximum = 1;
    int64_t displayRevision = 0;
    bool differsFromLoaded = false;
    bool differsFromFoundOrigin = false;
    std::vector<std::string> links;
    // Offline no description can come: a card without one says when it will.
    bool offline = false;

    static ExpertParameterCardState make(const EditorParameterMetadata& metadata,
                                         const std::optional<PCMEffect>& effect,
                                         const std::optional<std::string>& displayValue, bool displayIsVerified,
                                         int64_t displayRevision, bool differsFromLoaded, bool differsFromFoundOrigin,
                                         std::vector<std::string> links);

    std::string id() const { return metadata.key.label(); }
    uint16_t rawValue() const { return uint16_t(value.lowByte + 256 * value.highByte); }

    // Its range is known (from the device or the device map) and the device has the slot active.
    bool isEditable() const;
    bool isTempoLinkable() const { return (metadata.flags & EditorParameterMetadata::tempoLinkableFlag) != 0; }
    bool sliderIsEnabled() const { return isEditable() && !value.tempoMode; }
    // Why a read-only card is read-only; none for an editable one.
    std::optional<std::string> readOnlyReason() const;
    // The provenance badge's help text of an editable card.
    std::optional<std::string> provenanceHelp() const;

    friend bool operator==(const ExpertParameterCardState&, const ExpertParameterCardState&) = default;
};

// The help and status texts of the Pro cards, in one place.
namespace expert_card_text {
inline constexpr const char* rangeFromDeviceMap = "Measured parameter range loaded from the built-in VOR 91 device map";
inline constexpr const char* rangeFromDevice = "Exact parameter metadata read from VOR 91";
inline constexpr const char* inactiveSlot = "Inactive slot reported by PCM (0x16); read-only";
inline constexpr const char* rangeUnavailable = "Parameter range unavailable until PCM answers 0x16; read-only";
inline constexpr const char* rangeUnavailableOffline = "Offline: the VOR 91 describes it when connected; read-only";
// Why a card without a range from the device or the device map is read-only.
inline const char* rangeUnavailableReason(bool offline)
{
    return offline ? rangeUnavailableOffline : rangeUnavailable;
}
inline constexpr const char* displayHelp =
    "Enter an exact measured display string or a number with an optional matching unit.";
inline constexpr const char* displayPendingHelp =
    "PCM display pending: the PCM 0x17 label has not arrived. Display retains the last verified unit text as a "
    "dimmed hint and still accepts a late reply.";
inline constexpr const char* displayPendingLabel = "PCM display pending";
inline constexpr const char* displayPendingStatusHelp =
    "The PCM 0x17 label has not arrived. Display retains the last verified unit text as a dimmed hint and still "
    "accepts a late reply.";
inline constexpr const char* displayRejected =
    "Display-value edit rejected: the text or unit does not match a measured VOR 91 table.";
inline constexpr const char* clickToEnter = "Click to enter an exact value";
} // namespace expert_card_text

// The read-status line after a display value was typed: "Display value snapped to …." or "… set to …."
std::string displayValueStatus(const std::string& matchedText, bool snapped);

} // namespace ostrel
