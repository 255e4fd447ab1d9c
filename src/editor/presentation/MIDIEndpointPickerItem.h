#pragma once

#include "midi/MIDIEndpointDescriptor.h"

#include <string>
#include <vector>

namespace ostrel {

// One entry of the Device page's Input or Output picker.
struct MIDIEndpointPickerItem {
    std::string id;
    std::string label;

    // In the same order; a Bluetooth endpoint reached through the system's MIDI is marked "  · BLE".
    static std::vector<MIDIEndpointPickerItem> items(const std::vector<MIDIEndpointDescriptor>& endpoints);

    friend bool operator==(const MIDIEndpointPickerItem&, const MIDIEndpointPickerItem&) = default;
};

} // namespace ostrel
