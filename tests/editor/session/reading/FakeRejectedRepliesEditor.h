#pragma once

#include "../FakeDeviceLink.h"
#include "FakeReplyIntake.h"
#include "editor/session/reading/RejectedReplies.h"

namespace ostrel {

// The lanes outside reading as a test sets them: whether a metadata request takes a broken reply;
// the broken bank dumps handed on are recorded with the other calls.
class FakeRejectedRepliesEditor : public FakeReplyIntake<RejectedReplies::Editor>, public FakeDeviceLink {
public:
    bool metadataTakes = false;

    FakeRejectedRepliesEditor() { framing = "framing=test"; }

    void malformedBankDumpArrived(const std::vector<uint8_t>&, const std::string& description,
                                  const std::optional<UUID>&) override
    {
        calls.push_back("bank dump: " + description);
    }
    bool metadataRefusalTakesRejected(const std::vector<uint8_t>&, const std::string&) override
    {
        return metadataTakes;
    }
};

} // namespace ostrel
