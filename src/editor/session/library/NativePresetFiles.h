#pragma once

#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/session/SessionContext.h"
#include "platform/Published.h"

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace ostrel {

// The Native Preset files the Library lists beside the device's slots, as the folder holds them.
// Files live on the local disk here: none is ever waiting for a download.
//
// Phases: listed once at start-up, then again whenever a view or a restore asks; an unreadable
// folder lists nothing.
//
// Called by the session's start-up, the Library views and the restore of a Native Preset; main
// thread only.
class NativePresetFiles {
public:
    // `folder` finds the Native Presets folder, or throws when it cannot; `owner` announces the
    // published changes and outlives the list with `context` (the session owns them).
    NativePresetFiles(SessionContext& context, std::function<std::filesystem::path()> folder, ObservableObject& owner);
    NativePresetFiles(const NativePresetFiles&) = delete;
    NativePresetFiles& operator=(const NativePresetFiles&) = delete;

    // ---- What the views read
    Published<std::vector<NativePresetLibraryItem>>& files() { return files_; }
    Published<int>& downloading() { return downloading_; }
    const std::vector<NativePresetLibraryItem>& list() const { return files_.get(); }

    // Lists the files the folder holds now.
    void scan();

private:
    SessionContext& context_;
    std::function<std::filesystem::path()> folder_;
    Published<std::vector<NativePresetLibraryItem>> files_;
    Published<int> downloading_;
    std::set<NativePresetLibraryItem::LeftOut> reportedLeftOut_;
};

} // namespace ostrel
