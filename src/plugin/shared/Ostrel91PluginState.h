#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

// Why saved plug-in state could not be read; what() says it in a line.
class Ostrel91PluginStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The plug-in's state inside the DAW's project: one JSON record with the instance's whole editing
// session, the editor's zoom and, in presets other programs made, a factory preset to load.
struct Ostrel91PluginState {
    static constexpr int64_t currentFormat = 1;
    // A project's state larger than this is not read: a whole editing session with its 24
    // Snapshots takes a few hundred kilobytes, and the application keeps no larger last session.
    static constexpr size_t maximumBytes = size_t(16) << 20;

    int64_t format = currentFormat;
    std::optional<std::vector<uint8_t>> session; // the session record's JSON; Base64 in the record
    std::optional<double> editorScale;
    std::optional<std::string> loadPreset; // a factory location label such as "P0 1.2"; never written
    // The thirteen host parameters' normalised values as the instance last knew them; none for one
    // it never learnt. The host reads its parameters back right after it hands the state over, and
    // a value no sound could take (no device, no effect) must come back too. Left out when none is
    // known; older records have none.
    std::optional<std::vector<std::optional<double>>> hostParameters;
    // The host program the sound came from, as the host was shown it; left out for none. The host
    // reads the program right after it hands the state over, before the sound is restored.
    std::optional<int64_t> hostProgram;

    // How many host parameters the record holds a value for.
    size_t hostParameterValueCount() const;

    // Sorted keys, compact; absent fields left out. The same value gives the same bytes.
    std::vector<uint8_t> encoded() const;
    // Strict: a JSON object with an integer `format` no newer than ours, and every known key of
    // its type. Unknown keys are ignored. Throws Ostrel91PluginStateError.
    static Ostrel91PluginState decode(std::span<const uint8_t> bytes);

    friend bool operator==(const Ostrel91PluginState&, const Ostrel91PluginState&) = default;
};

} // namespace ostrel
