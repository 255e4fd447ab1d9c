#pragma once

#include "editor/documents/PresetFileDocument.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "ui/library/LibraryConfirmationSheet.h"

#include <memory>

namespace ostrel {

class EditorSessionView;

// Asks before a preset file is written into a register slot; confirming starts one write.
class LoadPresetFileSheet final : public LibraryConfirmationSheet {
public:
    LoadPresetFileSheet(std::shared_ptr<EditorSessionView> session, const PCMLibraryPreset& destination,
                        PresetFileDocument document, std::function<void()> dismiss);
};

// Asks before the edited sound is written back into the register it was opened from. Ticking
// "Don't warn me again" and confirming switches the question off.
class OverwriteLoadedRegisterSheet final : public LibraryConfirmationSheet {
public:
    static constexpr const char* warnKey = "warnBeforeOverwriteLoadedRegister";

    OverwriteLoadedRegisterSheet(std::shared_ptr<EditorSessionView> session, const PCMLibraryPreset& destination,
                                 std::function<void(bool)> setWarnBeforeOverwrite, std::function<void()> dismiss);
};

} // namespace ostrel
