#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// One of the four preset-specific custom controls, or the front-panel ADJUST knob, which has the
// same shape. Texts are limited by the binary form (20 characters for the name, 16 for each
// label), not on assignment.
struct PCMCustomControl {
    static constexpr int adjustID = 4;

    int id = 0; // 0-3 for custom controls 1-4, 4 for ADJUST
    uint8_t lastValue = 0;
    std::string name;
    std::string highLabel;
    std::string lowLabel;
    std::string midLabel;
    std::string highRangeLabel;
    std::string lowRangeLabel;

    friend bool operator==(const PCMCustomControl&, const PCMCustomControl&) = default;
};

void to_json(nlohmann::json& j, const PCMCustomControl& control);
void from_json(const nlohmann::json& j, PCMCustomControl& control);
void readQuickly(const jsonfields::QuickValue& j, PCMCustomControl& control);

} // namespace ostrel
