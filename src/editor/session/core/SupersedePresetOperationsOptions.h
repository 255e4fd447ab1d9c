#pragma once

namespace ostrel {

// What superseding the preset operations in flight also ends.
struct SupersedePresetOperationsOptions {
    bool cancelsCreativeWork = true;
    bool disarmsCommittedRecall = true;
    bool preservesStartupActions = false;
};

} // namespace ostrel
