#pragma once

#include <cstdint>
#include <vector>

namespace ostrel {

// One bank row of the Library.
struct PCMLibraryBank {
    uint8_t id = 0; // logical bank: 0-8 P0-P8, 9 R0, 10 R1
    int programCount = 50;
    bool isReadOnly = true;

    // The logical bank numbers in Library order: P0-P8, R0, R1.
    static const std::vector<uint8_t>& allIDs();
    // One row per logical bank, 50 programs each, the factory banks read-only. Built once.
    static const std::vector<PCMLibraryBank>& all();

    friend bool operator==(const PCMLibraryBank&, const PCMLibraryBank&) = default;
};

} // namespace ostrel
