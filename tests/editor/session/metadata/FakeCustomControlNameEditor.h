#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/CustomControlNameReads.h"

#include <map>
#include <string>

namespace ostrel {

// The Soft Row stage's editor as the Custom Control Name pass sees it, with the preset's
// generation of Soft Row metadata and the names shown.
class FakeCustomControlNameEditor : public CustomControlNameReads::Editor, public FakeMetadataPassEditor {
public:
    uint64_t generation = 0;
    std::map<uint8_t, std::string> names;

    uint64_t presetGeneration() const override { return generation; }
    bool lateRecordHolds(const LateCustomControlNameRequest& record, uint8_t) const override
    {
        return contextHolds && record.presetGeneration == generation;
    }
    void showName(uint8_t controlID, const std::string& name) override { names[controlID] = name; }
};

} // namespace ostrel
