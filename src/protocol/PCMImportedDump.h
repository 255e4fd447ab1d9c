#pragma once

#include "protocol/PCM91Message.h"

#include <string>
#include <variant>

namespace ostrel {

// One dump found in an imported file: a single effect or a whole effect bank.
struct PCMImportedDump {
    std::variant<PCMSingleEffectDump, PCMEffectBankDump> dump;

    // The effect's name, or the bank label ("Effect Bank <n>" when the label is empty).
    std::string name() const;
    // "Current Edit Buffer", "Bank <b> · Program <p>" or "Bank <b> · 50 programs".
    std::string location() const;

    friend bool operator==(const PCMImportedDump&, const PCMImportedDump&) = default;
};

} // namespace ostrel
