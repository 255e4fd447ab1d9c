#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

enum class MIDIEndpointDirection { source, destination };

std::string_view rawValue(MIDIEndpointDirection direction);
std::optional<MIDIEndpointDirection> midiEndpointDirectionFromRaw(std::string_view raw);
void to_json(nlohmann::json& j, const MIDIEndpointDirection& direction);
void from_json(const nlohmann::json& j, MIDIEndpointDirection& direction);

// One MIDI source or destination the user can pick. `reference` and `uniqueID` come from the
// system's MIDI (for ALSA: the client and port numbers, and a stable hash of their names).
struct MIDIEndpointDescriptor {
    std::string id;
    MIDIEndpointDirection direction = MIDIEndpointDirection::source;
    uint32_t reference = 0;
    int32_t uniqueID = 0;
    std::string name;
    std::string manufacturer;
    std::string model;
    std::string driverOwner;
    bool isOffline = false;
    bool isDirectBluetooth = false;

    // The names suggest a Bluetooth link of any make.
    bool isLikelyBluetooth() const;
    // The names say this is the MD-BT01 adapter (also its direct route).
    bool isYamahaMDBT01() const;

    friend bool operator==(const MIDIEndpointDescriptor&, const MIDIEndpointDescriptor&) = default;
};

// The properties of a system endpoint as far as they could be read.
struct MIDIEndpointProperties {
    uint32_t reference = 0;
    std::optional<int32_t> uniqueID;
    std::optional<std::string> displayName;
    std::optional<std::string> name;
    std::optional<std::string> manufacturer;
    std::optional<std::string> model;
    std::optional<std::string> driverOwner;
    std::optional<int64_t> offline;
};

// A descriptor of a system endpoint; unreadable properties fall back to defaults.
MIDIEndpointDescriptor makeEndpointDescriptor(const MIDIEndpointProperties& properties,
                                              MIDIEndpointDirection direction);

// The fixed descriptor of the program's own direct Bluetooth LE route to the MD-BT01.
MIDIEndpointDescriptor directBluetoothEndpointDescriptor(MIDIEndpointDirection direction);

// Whether a set of names (joined, lower-cased, "_" read as "-") names the MD-BT01.
bool namesMentionMDBT01(std::string_view joinedNames);

} // namespace ostrel
