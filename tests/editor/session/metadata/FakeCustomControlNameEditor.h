#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/CustomControlNameReads.h"

#include <map>
#include <string>

namespace ostrel {

// The Soft Row stage's editor as the Custom Control Name pass sees it, with the names shown.
class FakeCustomControlNameEditor : public CustomControlNameReads::Editor, public FakeMetadataPassEditor {
public:
    std::map<uint8_t, std::string> names;

    void showName(uint8_t controlID, const std::string& name) override { names[controlID] = name; }
};

} // namespace ostrel
