/*
 * Derives the link kind from endpoint descriptors and converts it to and from the text used in
 * JSON. Both text directions go through rawValue, so a name is spelled in one place only.
 */
#include "midi/MIDIOutputLinkKind.h"

#include "protocol/JSONFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

std::string_view rawValue(MIDIOutputLinkKind kind)
{
    switch (kind) {
    case MIDIOutputLinkKind::wiredOrUSB: return "wiredOrUSB";
    case MIDIOutputLinkKind::bluetooth: return "bluetooth";
    case MIDIOutputLinkKind::unknown: break;
    }
    return "unknown";
}

std::optional<MIDIOutputLinkKind> midiOutputLinkKindFromRaw(std::string_view raw)
{
    // A kind missing from this list could be written to JSON but not read back.
    for (auto kind : {MIDIOutputLinkKind::wiredOrUSB, MIDIOutputLinkKind::bluetooth, MIDIOutputLinkKind::unknown})
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const MIDIOutputLinkKind& kind)
{
    j = std::string(rawValue(kind));
}

void from_json(const nlohmann::json& j, MIDIOutputLinkKind& kind)
{
    const auto raw = jsonfields::text(j);
    const auto known = midiOutputLinkKindFromRaw(raw);
    // The match is exact: "Bluetooth" with a capital B is refused. On a throw, kind keeps its old
    // value.
    if (!known)
        throw nlohmann::json::other_error::create(501, fmt::format("no output link kind is called \"{}\"", raw), &j);
    kind = *known;
}

MIDIOutputLinkKind linkKind(const MIDIEndpointDescriptor& destination)
{
    return destination.isDirectBluetooth || destination.isLikelyBluetooth() || destination.isYamahaMDBT01()
               ? MIDIOutputLinkKind::bluetooth
               : MIDIOutputLinkKind::wiredOrUSB;
}

MIDIOutputLinkKind linkKindOfSelection(const std::vector<MIDIEndpointDescriptor>& destinations,
                                       const std::optional<std::string>& selectedID)
{
    if (!selectedID)
        return MIDIOutputLinkKind::unknown;
    // An offline entry with the selected id is passed over, so a later online entry with the same
    // id still counts.
    for (const auto& d : destinations)
        if (d.id == *selectedID && !d.isOffline)
            return linkKind(d);
    return MIDIOutputLinkKind::unknown;
}

} // namespace ostrel
