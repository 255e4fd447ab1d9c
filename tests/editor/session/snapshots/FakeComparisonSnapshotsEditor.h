#pragma once

#include "editor/session/snapshots/ComparisonSnapshots.h"

#include <optional>
#include <set>

namespace ostrel {

// The session around the snapshot slots as a test sets it up: a starting preset or none, and
// whatever else holds the device right now.
class FakeComparisonSnapshotsEditor : public ComparisonSnapshots::Editor {
public:
    std::optional<PCMLibraryPreset> starting;
    bool reading = false;
    bool creative = false;
    bool registerWrite = false;
    bool settling = false;
    bool recall = false;
    std::set<uint8_t> registerBanks;

    std::optional<PCMLibraryPreset> startingPreset() const override { return starting; }
    bool isReading() const override { return reading; }
    bool creativeActionPending() const override { return creative; }
    bool registerWritePending() const override { return registerWrite; }
    bool deviceIsSettling() const override { return settling; }
    bool recallPending() const override { return recall; }
    bool hasRegisterBank(uint8_t bank) const override { return registerBanks.count(bank) > 0; }
};

} // namespace ostrel
