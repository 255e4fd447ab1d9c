#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/session/core/LibraryRecords.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/library/FolderChangeWatch.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

// The Native Preset files the Library lists beside the device's slots, as the folder holds them.
// Files live on the local disk here: none is ever waiting for a download.
//
// Phases: listed at start-up, then again whenever a view or a restore asks. A listing asked for
// when the kernel noted no change in the folders since the last one costs nothing; else it walks
// the folder and reads only the files that are new or whose size or modification time changed since
// they were last read; when nothing changed it publishes nothing. A few files to read are read at
// once; many (a first listing of a large folder) are read on threads of their own while the
// window stays usable, with the progress published, and a listing asked for meanwhile follows
// when that one is over. An unreadable folder lists nothing.
//
// Called by the session's start-up, the Library views and the restore of a Native Preset; main
// thread only (the reading thread touches only what it was handed).
class NativePresetFiles {
public:
    // `folder` finds the Native Presets folder, or throws when it cannot; `owner` announces the
    // published changes and outlives the list with `context` and `queue`, the main queue the
    // reading thread hands its results to (the session owns them).
    NativePresetFiles(SessionContext& context, MainQueue& queue, std::function<std::filesystem::path()> folder,
                      ObservableObject& owner);
    NativePresetFiles(const NativePresetFiles&) = delete;
    NativePresetFiles& operator=(const NativePresetFiles&) = delete;
    ~NativePresetFiles();

    // ---- What the views read
    Published<NativePresetFileList>& files() { return files_; }
    Published<int>& downloading() { return downloading_; }
    // Present while files are read on the listing's own thread.
    Published<std::optional<NativePresetListingProgress>>& listing() { return listing_; }
    const NativePresetFileList& list() const { return files_.get(); }

    // Lists the files the folder holds now.
    void scan();

    // Up to this many files to read are read at once, on the caller's thread.
    static constexpr size_t filesReadAtOnce = 64;

    // A file the listing read and could not list, and why.
    struct LeftOut {
        std::filesystem::path url;
        std::string reason;
    };

private:
    // A file as it was when last read (listed or, failing the checks, left out).
    struct Known {
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;
    };
    using KnownFiles = std::unordered_map<std::string, Known>; // by path
    struct Job;

    void publish(std::vector<NativePresetLibraryItem> items);
    void logLeftOut(const std::vector<LeftOut>& leftOut);
    void logPassedOver(std::vector<NativePresetLibraryItem::PassedOver> passedOver);
    void finishJob(const std::shared_ptr<Job>& job);

    SessionContext& context_;
    MainQueue& queue_;
    std::function<std::filesystem::path()> folder_;
    Published<NativePresetFileList> files_;
    Published<int> downloading_;
    Published<std::optional<NativePresetListingProgress>> listing_;
    // What the last listing found and read, in walk order; the files it read, by path.
    std::vector<NativePresetLibraryItem::FoundFile> found_;
    KnownFiles known_;
    // What the last walk passed over, as it told it.
    std::vector<NativePresetLibraryItem::PassedOver> passedOver_;
    FolderChangeWatch watch_;
    std::filesystem::path watchedFolder_; // the folder the watch looked at last
    std::shared_ptr<Job> job_; // the listing on its own thread, while one runs
    bool scanAgain_ = false;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
