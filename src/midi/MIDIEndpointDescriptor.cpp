/*
 * Builds endpoint descriptors from system properties or for the fixed direct route, and classifies
 * them by searching their names. Both name tests join the fields into one lower-case text first,
 * so a match may come from any field. Directions travel through JSON as the same words that begin
 * or end the ids.
 */
#include "midi/MIDIEndpointDescriptor.h"

#include "protocol/JSONFields.h"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

std::string lowerJoined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (it != parts.begin())
            joined += ' ';
        joined += *it;
    }
    // Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
    // through intact.
    std::transform(joined.begin(), joined.end(), joined.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return joined;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string_view rawValue(MIDIEndpointDirection direction)
{
    return direction == MIDIEndpointDirection::source ? "source" : "destination";
}

std::optional<MIDIEndpointDirection> midiEndpointDirectionFromRaw(std::string_view raw)
{
    if (raw == "source")
        return MIDIEndpointDirection::source;
    if (raw == "destination")
        return MIDIEndpointDirection::destination;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const MIDIEndpointDirection& direction)
{
    j = std::string(rawValue(direction));
}

void from_json(const nlohmann::json& j, MIDIEndpointDirection& direction)
{
    const auto raw = jsonfields::text(j);
    const auto known = midiEndpointDirectionFromRaw(raw);
    // An unknown word throws before the assignment, so the target keeps its old value.
    if (!known)
        throw nlohmann::json::other_error::create(501, fmt::format("no endpoint direction is called \"{}\"", raw), &j);
    direction = *known;
}

bool MIDIEndpointDescriptor::isLikelyBluetooth() const
{
    // The driver's owner is searched too, so a link can be recognised when the endpoint's own name
    // says nothing.
    const auto text = lowerJoined({name, manufacturer, model, driverOwner});
    static constexpr std::array<std::string_view, 4> hints{"md-bt01", "bluetooth", "bt midi", "applemidibluetooth"};
    return std::any_of(hints.begin(), hints.end(), [&](auto hint) { return contains(text, hint); });
}

bool namesMentionMDBT01(std::string_view joinedNames)
{
    auto text = lowerJoined({joinedNames});
    // "MD_BT01" becomes "md-bt01" here. The form with a space also covers a name "MD" followed by
    // a manufacturer "BT01", since fields are joined with a space.
    std::replace(text.begin(), text.end(), '_', '-');
    return contains(text, "md-bt01") || contains(text, "md bt01");
}

bool MIDIEndpointDescriptor::isYamahaMDBT01() const
{
    return namesMentionMDBT01(lowerJoined({name, manufacturer, model}));
}

MIDIEndpointDescriptor makeEndpointDescriptor(const MIDIEndpointProperties& p, MIDIEndpointDirection direction)
{
    MIDIEndpointDescriptor d;
    d.direction = direction;
    d.reference = p.reference;
    d.uniqueID = p.uniqueID.value_or(0);
    // The display name wins over the plain name. An empty string that is present still counts, and
    // the fallback is used only when both are absent.
    d.name = p.displayName ? *p.displayName : p.name ? *p.name : "Unnamed MIDI endpoint";
    d.manufacturer = p.manufacturer.value_or("");
    d.model = p.model.value_or("");
    d.driverOwner = p.driverOwner.value_or("");
    // An unreadable offline property counts as online; any value other than 0 means offline.
    d.isOffline = p.offline.has_value() && *p.offline != 0;
    d.isDirectBluetooth = false;
    // A source with unique ID 7 and reference 3 becomes "source:7:3". When the unique ID was
    // unreadable and is 0, the reference still tells endpoints apart.
    d.id = fmt::format("{}:{}:{}", rawValue(direction), d.uniqueID, d.reference);
    return d;
}

MIDIEndpointDescriptor directBluetoothEndpointDescriptor(MIDIEndpointDirection direction)
{
    MIDIEndpointDescriptor d;
    d.id = fmt::format("direct-ble-md-bt01-{}", rawValue(direction));
    d.direction = direction;
    d.reference = 0;
    // The two directions get different fixed IDs, -2147483648 for the source and -2147483647 for
    // the destination.
    d.uniqueID = direction == MIDIEndpointDirection::source ? std::numeric_limits<int32_t>::min()
                                                            : std::numeric_limits<int32_t>::min() + 1;
    d.name = "MD-BT01 \u00B7 Direct BLE";
    d.manufacturer = "Yamaha";
    d.model = "MD-BT01";
    d.driverOwner = "Cantorel Direct BLE";
    d.isDirectBluetooth = true;
    return d;
}

} // namespace ostrel
