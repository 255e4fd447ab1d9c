#pragma once

#include "SnapshotStage.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel::e2e {

// The device plays P0 1.2 "Live", opened for editing from the Library; it describes Level and Size
// (Type 1 offsets 12 and 20, 0-100) and Mode (Type 2 offset 3, 0-200), so edits of those reach it
// singly. `arrange` may change the device's program and descriptions first. What the device heard
// during the set-up is counted, so a test judges what follows.
struct LiveStage {
    EmulatorSession h;
    EditorSessionView& v = h.view();
    size_t heardBefore = 0;

    explicit LiveStage(const std::function<void(EmulatorSession&)>& arrange = {})
    {
        describeParameter(h.device, PCMParameterType::patchable, 12, "Reverb", "Level");
        describeParameter(h.device, PCMParameterType::patchable, 20, "Reverb", "Size");
        describeParameter(h.device, PCMParameterType::nonPatchable, 3, "Reverb", "Mode", 200);
        PCMEffect live = VOR91Emulator::makeEffect("Live");
        live.type1Parameters[12] = plain(30);
        live.type1Parameters[20] = plain(40);
        h.device.programs[{0, 12}] = live;
        if (arrange)
            arrange(h);
        openAndRead(h);
        EXPECT_TRUE(loadForEditing(h, 0, 12));
        heardBefore = h.heard().size();
    }

    // The messages of one ID the device heard since the set-up, in order.
    std::vector<Bytes> heard(uint8_t messageID) const
    {
        std::vector<Bytes> result;
        for (size_t i = heardBefore; i < h.heard().size(); ++i) {
            const auto& m = h.heard()[i];
            if (m.size() > 4 && m[0] == 0xF0 && m[4] == messageID)
                result.push_back(m);
        }
        return result;
    }
    // (control, value) of every Custom Control Value the device heard since the set-up.
    std::vector<std::pair<int, int>> controlValues() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& m : heard(PCM91SysEx::customControlValueMessageID))
            result.emplace_back(m[5], m[6]);
        return result;
    }
    std::vector<PCMParameterValueMessage> values() const
    {
        std::vector<PCMParameterValueMessage> result;
        for (const auto& [at, m] : valueWritesHeard(h, heardBefore))
            result.push_back(m);
        return result;
    }
    size_t steps() const { return v.editHistorySteps().size(); }
};

} // namespace ostrel::e2e
