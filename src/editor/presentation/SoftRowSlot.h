#pragma once

#include "devicemap/DeviceMapPreset.h"
#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSoftRowPresentationState;

// One slot of the preset's Soft Row as the Go page shows it. The position byte is a matrix
// position (row in the high nibble, column in the low one) for 0x00-0xDF, Custom Control 1-4 for
// 0xE0-0xE3, and no assignment for 0xFF.
struct SoftRowSlot {
    int id = 0; // the slot's place in the device's Soft Row, 0-9
    uint8_t assignment = 0xFF;
    std::string displayName;
    bool labelIsDeviceConfirmed = false;
    std::optional<DeviceMapSoftRowState> mapState; // set for slots built from the device map

    static constexpr const char* unavailableName = "Soft Row name unavailable · UNVERIFIED";

    static bool isCustomControl(uint8_t position) { return position >= 0xE0 && position <= 0xE3; }
    // The label, or a name made from the position when the label is not the device's own.
    static std::string positionName(uint8_t position, const std::string& label, bool labelIsDeviceConfirmed,
                                    bool showsPresentationDetails);

    // From the Soft Row state the session holds: the preset's position bytes, the algorithm's
    // catalogue of named positions and the custom control names.
    static std::vector<SoftRowSlot> slots(const std::vector<std::optional<uint8_t>>& presetAssignments,
                                          const std::vector<PCMSoftRowDescriptor>& catalog,
                                          const std::map<uint8_t, std::string>& customControlNames);
    // From the device map's record of a factory preset.
    static std::vector<SoftRowSlot> deviceMapSlots(const DeviceMapPreset& preset);
    // The slots the Go page and the plug-in's automation stand for: the device map's record of the
    // loaded factory preset when it is the current algorithm's, else what the session learned.
    static std::vector<SoftRowSlot> shown(const std::optional<DeviceMapPreset>& loadedFactoryRecord,
                                          const EditorSoftRowPresentationState& softRow);

    // The parameters of the matrix cell behind a position; none for Custom Controls, without
    // permission or without a layout.
    static std::optional<std::vector<EditorParameterMetadata>> mapEntry(uint8_t position, bool permitted,
                                                                        const std::optional<PCMMatrixLayout>& layout);

    // Whether a confirmed slot leads straight to one parameter (or a Custom Control). `metadata`
    // asks the session for the slot's parameter when no matrix cell answers.
    using MetadataLookup = std::function<std::optional<EditorParameterMetadata>(const SoftRowSlot&)>;
    static bool isDirect(const SoftRowSlot& slot, const std::optional<PCMMatrixLayout>& layout,
                         const MetadataLookup& metadata);

    struct Counts {
        int total = 0, direct = 0, unverified = 0, groups = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    static Counts counts(const std::vector<SoftRowSlot>& slots, const std::optional<PCMMatrixLayout>& layout,
                         const MetadataLookup& metadata);

    friend bool operator==(const SoftRowSlot&, const SoftRowSlot&) = default;
};

} // namespace ostrel
