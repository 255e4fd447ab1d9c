#pragma once

#include "editor/session/core/SessionContext.h"
#include "protocol/PCMEffect.h"

#include <optional>

namespace ostrel {

class HistoryRestore;
class HistoryHost;

// Revert to the loaded preset: the sound goes back to what was loaded or read, as one undo step of
// its own, and the device is brought along as any restore brings it.
//
// No phases of its own: the restore it starts runs in HistoryRestore. Refused, with the reason
// shown, while another operation, the edit gate, a Creative action, a program recall or a preset
// load owns the editor.
//
// Called by the session's Revert command and the views that offer it; main thread only.
class LoadedPresetRevert {
public:
    // All three must outlive the revert (the session owns them).
    LoadedPresetRevert(SessionContext& context, HistoryHost& host, HistoryRestore& restore);
    LoadedPresetRevert(const LoadedPresetRevert&) = delete;
    LoadedPresetRevert& operator=(const LoadedPresetRevert&) = delete;

    // The edited sound differs from the loaded one.
    bool canRevert() const;
    void revert();

private:
    SessionContext& context_;
    HistoryHost& host_;
    HistoryRestore& restore_;
};

} // namespace ostrel
