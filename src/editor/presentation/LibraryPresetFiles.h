#pragma once

#include "editor/documents/PresetFileDocument.h"
#include "editor/presentation/FilePanels.h"
#include "editor/session/core/PCMLibraryPreset.h"

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;

// The Library page's register preset files, beside its listing (`LibraryPageModel`): Save Preset
// File… writes a register slot of the received dump to a .pcm91preset file, Load Preset File Here…
// reads one for the window to confirm its load into a register slot. The panels' answers count only
// while this lives; failures go to the session's error text. Main thread only.
class LibraryPresetFiles {
public:
    // A file read for `destination`: the window asks before it is loaded there.
    using Confirm = std::function<void(const PCMLibraryPreset& destination, PresetFileDocument document)>;

    // Without panels neither file is offered.
    LibraryPresetFiles(std::shared_ptr<EditorSessionView> session, std::shared_ptr<FilePanels> panels, Confirm confirm);

    void save(const PCMLibraryPreset& preset);
    void load(const PCMLibraryPreset& destination);

private:
    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<FilePanels> panels_;
    Confirm confirm_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
