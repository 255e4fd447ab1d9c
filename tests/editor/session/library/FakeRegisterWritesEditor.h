#pragma once

#include "FakeRegisterRequestEditor.h"
#include "editor/session/library/RegisterWrites.h"

#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the register writes: the metadata discovery they stop and resume, and the
// renames whose turn came.
class FakeRegisterWritesEditor : public RegisterWrites::Editor, public FakeRegisterRequestEditor {
public:
    int metadataStops = 0;
    int writeEnds = 0;
    std::vector<std::pair<std::string, std::string>> renames; // slot id, name
    std::function<void()> onRename;

    void stopMetadataForWrite() override { ++metadataStops; }
    void writeEnded() override { ++writeEnds; }
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name) override
    {
        renames.emplace_back(preset.id(), name);
        if (onRename)
            onRename();
    }
};

} // namespace ostrel
