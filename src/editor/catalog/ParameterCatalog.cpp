/*
 * Turns algorithm numbers, MIDI controller numbers and modulation source codes into display text.
 * Source codes split into a controller range, which is shifted to a controller number and named by
 * the controller lookup, and a range of internal sources with a table of its own. A number without
 * a name still yields a text containing that number, so callers get a non-empty string for every
 * input.
 */
#include "editor/catalog/ParameterCatalog.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

namespace ostrel {
namespace {

// The position is the algorithm ID, so the order must not change.
constexpr std::array<std::string_view, 15> algorithmNames = {
    "Random Hall",       // 0
    "Ambience",          // 1
    "Plate",             // 2
    "Concert Hall",      // 3
    "Chamber / Room",    // 4
    "Chamber / Chamber", // 5
    "Chamber > Room 2",  // 6
    "Chamber / Inverse", // 7
    "Inverse / Inverse", // 8
    "Inverse / Room 2",  // 9
    "Room 2 / Room 2",   // 10
    "Inverse > Chamber", // 11
    "Room 2 > Chamber",  // 12
    "Inverse > Room 2",  // 13
    "Matrix Chamber",    // 14
};

// Holds only controllers with a name of their own; the rest get the generic text in
// controllerName.
constexpr std::array<std::pair<int, std::string_view>, 21> controllerNames = {{
    {1, "Modulation Wheel"},
    {2, "Breath Controller"},
    {4, "Foot Controller"},
    {5, "Portamento Time"},
    {7, "Channel Volume"},
    {8, "Balance"},
    {10, "Pan"},
    {11, "Expression"},
    {64, "Sustain Pedal"},
    {65, "Portamento"},
    {66, "Sostenuto"},
    {67, "Soft Pedal"},
    {71, "Resonance"},
    {72, "Release"},
    {73, "Attack"},
    {74, "Brightness"},
    {91, "Reverb Send"},
    {92, "Tremolo"},
    {93, "Chorus Send"},
    {94, "Celeste"},
    {95, "Phaser"},
}};

// Starts at 118 because lower codes are resolved as controllers before this table is consulted.
// Codes 163-253 have no entry.
constexpr std::array<std::pair<int, std::string_view>, 47> sourceNames = {{
    {118, "Pitch Bend"},
    {119, "Channel Pressure"},
    {120, "Last Note Velocity"},
    {121, "Last Note Number"},
    {122, "Lowest Note"},
    {123, "Highest Note"},
    {124, "Clock Commands"},
    {125, "LFO 1"},
    {126, "LFO 1 Sine"},
    {127, "LFO 1 Cosine"},
    {128, "LFO 1 Square"},
    {129, "LFO 1 Sawtooth"},
    {130, "LFO 1 Pulse"},
    {131, "LFO 1 Triangle"},
    {132, "LFO 1 Random"},
    {133, "LFO 2"},
    {134, "LFO 2 Sine"},
    {135, "LFO 2 Cosine"},
    {136, "LFO 2 Square"},
    {137, "LFO 2 Sawtooth"},
    {138, "LFO 2 Pulse"},
    {139, "LFO 2 Triangle"},
    {140, "LFO 2 Random"},
    {141, "Left Envelope Follower"},
    {142, "Right Envelope Follower"},
    {143, "Mono Envelope Follower"},
    {144, "AR Envelope"},
    {145, "Latch"},
    {146, "Timeswitch 1"},
    {147, "Timeswitch 2"},
    {148, "Composite Timeswitch"},
    {149, "Control Delay Output"},
    {150, "Sample & Hold Output"},
    {151, "Mono Input Level"},
    {152, "Left Input Level"},
    {153, "Right Input Level"},
    {154, "Continuous Foot Pedal"},
    {155, "Footswitch 1"},
    {156, "Footswitch 2"},
    {157, "ADJUST"},
    {158, "Custom Control 1"},
    {159, "Custom Control 2"},
    {160, "Custom Control 3"},
    {161, "Custom Control 4"},
    {162, "Tempo"},
    {254, "Always On"},
    {255, "Always Off"},
}};

// Built on first use and then shared. The views point to string literals, so they stay valid for
// the whole run.
const std::unordered_map<int, std::string_view>& sourceLookup()
{
    static const std::unordered_map<int, std::string_view> lookup(sourceNames.begin(), sourceNames.end());
    return lookup;
}

} // namespace

std::string ParameterCatalog::algorithmName(uint8_t id)
{
    // IDs 0-14 have names; 15 gives "Algorithm 15".
    if (id < algorithmNames.size())
        return std::string(algorithmNames[id]);
    return fmt::format("Algorithm {}", id);
}

std::string ParameterCatalog::controllerName(int cc)
{
    // The number is kept beside the name: 7 gives "Channel Volume · CC7", while 3, which is not in
    // the table, gives "MIDI CC 3".
    for (const auto& [number, name] : controllerNames)
        if (number == cc)
            return fmt::format("{} \u00B7 CC{}", name, cc);
    return fmt::format("MIDI CC {}", cc);
}

std::string ParameterCatalog::sourceName(uint8_t code)
{
    // Codes 0-117 are controllers 1-119 without 32, the fine byte of Bank Select.
    if (code <= 30)
        return controllerName(code + 1);
    // Only codes 31-117 get here, so the test above must come first. The shift grows by one to
    // step over controller 32: code 30 is CC31, code 31 is CC33, code 62 is CC64 and code 117 is
    // CC119.
    if (code <= 117)
        return controllerName(code + 2);
    if (auto it = sourceLookup().find(code); it != sourceLookup().end())
        return std::string(it->second);
    // Reached by the gap between the two table ranges, so 200 gives "Reserved 200".
    return fmt::format("Reserved {}", code);
}

} // namespace ostrel
