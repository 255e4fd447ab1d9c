#pragma once

#include "midi/MIDIEndpointDescriptor.h"

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// How the selected output reaches the device; the session spaces its traffic by it.
enum class MIDIOutputLinkKind { wiredOrUSB, bluetooth, unknown };

std::string_view rawValue(MIDIOutputLinkKind kind);
std::optional<MIDIOutputLinkKind> midiOutputLinkKindFromRaw(std::string_view raw);
void to_json(nlohmann::json& j, const MIDIOutputLinkKind& kind);
void from_json(const nlohmann::json& j, MIDIOutputLinkKind& kind);

// The link kind of one endpoint: Bluetooth when any of its names or its route says so.
MIDIOutputLinkKind linkKind(const MIDIEndpointDescriptor& destination);

// The link kind of the selected destination: unknown unless an online entry has its id.
MIDIOutputLinkKind linkKindOfSelection(const std::vector<MIDIEndpointDescriptor>& destinations,
                                       const std::optional<std::string>& selectedID);

} // namespace ostrel
