#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// The Library's plain values that the views read beside its classes.

// The last store of an edit loaded from a Library preset, shown next to that preset.
struct StoredRegisterNote {
    std::string basePresetID; // the id of the preset the edit was loaded from
    std::string originalName; // that preset's name
    std::string location;     // the destination's slot label, e.g. R0 1.2
    std::string name;         // the name stored into the slot
    friend bool operator==(const StoredRegisterNote&, const StoredRegisterNote&) = default;
};

// A Send R0/R1 of the offline registers in progress.
struct OfflineRegisterSend {
    uint8_t bank = 9;
    std::vector<uint8_t> remaining; // programs still to write, the next first
    std::vector<uint8_t> sent;      // programs confirmed, in order
    int total = 0;
    bool readingBackup = false; // the device's bank is being read for the backup first
    friend bool operator==(const OfflineRegisterSend&, const OfflineRegisterSend&) = default;
};

// How far a listing that reads many files has come.
struct NativePresetListingProgress {
    int read = 0;
    int total = 0;
    friend bool operator==(const NativePresetListingProgress&, const NativePresetListingProgress&) = default;
};

} // namespace ostrel
