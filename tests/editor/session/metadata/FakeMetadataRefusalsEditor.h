#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/MetadataRefusals.h"

#include <string>
#include <vector>

namespace ostrel {

// The session around the metadata refusals as a test sets it up: whether the discovery's route is
// still selected and its quiet lane waits; every product proven and status shown is kept.
class FakeMetadataRefusalsEditor : public MetadataRefusals::Editor, public FakeMetadataPassEditor {
public:
    bool routeSelected = true;

    FakeMetadataRefusalsEditor()
    {
        stillSelected = [this](const VerboseSuppressionRoute& r) { return routeSelected && r == route; };
    }
    bool quietWaitRuns = false;
    std::vector<std::string> statuses;

    bool extendQuietWait(const PCMSysExHeader&) override { return quietWaitRuns; }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
};

} // namespace ostrel
