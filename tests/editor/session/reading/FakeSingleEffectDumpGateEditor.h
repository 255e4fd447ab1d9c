#pragma once

#include "../FakeDeviceLink.h"
#include "FakeReplyIntake.h"
#include "editor/session/reading/SingleEffectDumpGate.h"

#include <vector>

namespace ostrel {

// The device's program and the Follow setting as a test sets them; the dumps let through are kept.
class FakeSingleEffectDumpGateEditor : public FakeReplyIntake<SingleEffectDumpGate::Editor>, public FakeDeviceLink {
public:
    bool follows = true;
    std::vector<PCMSingleEffectDump> adopted;

    bool followsDevice() const override { return follows; }
    void adopt(const PCMSingleEffectDump& dump, size_t, const std::optional<UUID>&) override
    {
        adopted.push_back(dump);
    }
};

} // namespace ostrel
