/*
 * Turns endpoint descriptors into picker entries, keeping each id as it is; the mark goes only on
 * likely Bluetooth endpoints that are not direct Bluetooth ones.
 */
#include "editor/presentation/MIDIEndpointPickerItem.h"

namespace ostrel {

std::vector<MIDIEndpointPickerItem> MIDIEndpointPickerItem::items(const std::vector<MIDIEndpointDescriptor>& endpoints)
{
    std::vector<MIDIEndpointPickerItem> list;
    list.reserve(endpoints.size());
    for (const auto& endpoint : endpoints)
        list.push_back({endpoint.id, endpoint.isLikelyBluetooth() && !endpoint.isDirectBluetooth
                                         ? endpoint.name + "  \xc2\xb7 BLE"
                                         : endpoint.name});
    return list;
}

} // namespace ostrel
