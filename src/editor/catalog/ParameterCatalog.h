#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

// The device's fixed vocabularies: algorithm names, MIDI controller names and the modulation
// source codes that Dynamic MIDI patches and control-source parameters hold.
class ParameterCatalog {
public:
    static std::string algorithmName(uint8_t id);
    static std::string controllerName(int cc);
    static std::string sourceName(uint8_t code);
};

} // namespace ostrel
