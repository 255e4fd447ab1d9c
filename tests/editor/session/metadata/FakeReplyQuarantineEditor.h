#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"

#include <string>
#include <vector>

namespace ostrel {

// The lanes around the reply quarantine as a test sets them up: late answers still awaited or
// not, and every status, catalogue state, hand-over and reset the quarantine asks for.
class FakeReplyQuarantineEditor : public MetadataReplyQuarantine::Editor, public FakeMetadataPassEditor {
public:
    bool lateReplies = false;
    std::vector<std::string> statuses;
    std::vector<SoftRowCatalogState> catalogStates;
    std::vector<UUID> quietFor; // the discoveries let send their first request
    int lateRepliesForgotten = 0;
    int displayResets = 0;

    bool lateRepliesAwaited() const override { return lateReplies; }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void laneIsQuiet(const UUID& token) override { quietFor.push_back(token); }
    void forgetLateReplies() override
    {
        lateReplies = false;
        ++lateRepliesForgotten;
    }
    void resetDisplays() override { ++displayResets; }
};

} // namespace ostrel
