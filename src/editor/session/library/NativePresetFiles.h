#pragma once

#include "editor/documents/NativePresetFileList.h"
#include "editor/documents/NativePresetLibraryItem.h"
#include "editor/session/core/LibraryRecords.h"
#include "editor/session/core/SessionContext.h"
#include "platform/FolderChangeWatch.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ostrel {

// The Native Preset files the Library lists beside the device's slots, as the folder holds them.
// Files live on the local disk here: none is ever waiting for a download.
//
// Phases: listed at start-up, then again whenever a view or a restore asks. The first listing
// walks the folder and reads every file; later ones hear from the kernel which entries of which
// folders changed since, and look only at those: a listing asked for when nothing changed costs
// nothing, one after a file was saved costs that file. A file is read again only when its size or
// modification time changed; when nothing listed changed nothing is published. Where the kernel's
// notes are incomplete the folder is walked whole again. A folder of a few hundred files is walked
// at once and a few files to read are read at once; a larger folder is walked, and many files (a
// first listing of a large folder) are read, on threads of their own while the window stays
// usable, with the progress published (its total once the walk has found the files), and a
// listing asked for meanwhile follows when that one is over. Each walk watches every folder before
// it lists it, so a file saved or removed while the walk runs is heard of by the listing after.
// Each file's search texts are made as it is read, and the list to publish is made on the reading
// thread: the main thread takes it over whole. An unreadable folder lists nothing.
//
// Called by the session's start-up, the Library views and the restore of a Native Preset; main
// thread only (the reading threads touch only what they were handed).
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
    // A folder of up to this many files is walked at once, on the caller's thread (a status call
    // each, a couple of milliseconds in all); a larger one on the listing's own thread.
    static constexpr size_t filesWalkedAtOnce = 500;

    // A file the listing read and could not list, and why.
    struct LeftOut {
        std::filesystem::path url;
        std::string reason;
    };

private:
    using FoundFile = NativePresetLibraryItem::FoundFile;
    using SharedEntry = NativePresetFileList::SharedEntry;
    // A file as it was when last read, and what it gave (none: it failed the checks).
    struct Known {
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        SharedEntry entry;
    };
    // A watched folder: its path (ending in "/") and its path relative to the Native Presets folder.
    struct Folder {
        std::string path;
        std::string relative;
    };
    // What a look found: the files to read (new, or changed) and the files gone, by path.
    struct Look {
        std::vector<FoundFile> toRead;
        std::vector<std::string> gone;
    };
    struct Job;
    using KnownByPath = std::unordered_map<std::string, Known>;
    using FoldersByWatch = std::unordered_map<int, Folder>;
    // What was passed over and told, by path: why.
    using PassedOverByPath = std::unordered_map<std::string, std::string>;

    // False when the folder holds more files than are walked at once: nothing was looked at.
    bool lookAtEverything(const std::filesystem::path& folder, Look& look);
    // False when the changes cannot be followed one by one and the folder must be walked whole.
    bool lookAtChanges(const FolderChangeWatch::Changes& heard, Look& look);
    // Stops watching the folders under `prefix` (a path ending in "/").
    void forgetUnder(const std::string& prefix);
    void apply(Look look);
    // Hands `job` (a walk, or files to read) to the listing's own thread with the files known.
    void start(std::shared_ptr<Job> job);
    void finishJob(const std::shared_ptr<Job>& job);
    // Publishes `list` when `changed`, and tells of the files left out.
    void publish(NativePresetFileList list, bool changed, const std::vector<LeftOut>& leftOut);
    // Tells of each entry named as a preset that is no file to read unless `told` already had it
    // for the same reason (so each is told once while it stays so), and keeps it as told.
    void notePassedOver(std::vector<NativePresetLibraryItem::PassedOver> passedOver, const PassedOverByPath& told);
    // Forgets the entries passed over under `prefix` (a path ending in "/"); the ones forgotten.
    PassedOverByPath takePassedOverUnder(const std::string& prefix);

    // What the listing's threads do as well as the main thread, each on what it is handed.
    // Watches each folder a walk enters, before it lists it, and keeps what each watch stands for.
    static NativePresetLibraryItem::Entering watching(FolderChangeWatch& watch, FoldersByWatch& folders);
    // The files of a walk to read (new, or changed since `known` had them) and the known ones gone.
    static Look compared(std::vector<FoundFile> found, const KnownByPath& known);
    // Forgets the files gone and the ones read again: the entries they leave the listing.
    static std::vector<SharedEntry> forget(const Look& look, KnownByPath& known);
    // Keeps what each file read gave (none: it was left out); the files left out, and why.
    static std::vector<LeftOut> remember(const std::vector<FoundFile>& read, const std::vector<SharedEntry>& entries,
                                         std::vector<std::string>& whyNot, KnownByPath& known);

    SessionContext& context_;
    MainQueue& queue_;
    std::function<std::filesystem::path()> folder_;
    Published<NativePresetFileList> files_;
    Published<int> downloading_;
    Published<std::optional<NativePresetListingProgress>> listing_;
    // Every file the last look found, read or left out, by path; the listing's thread holds it
    // while a listing runs there.
    KnownByPath known_;
    PassedOverByPath passedOver_;
    std::unique_ptr<FolderChangeWatch> watch_ = std::make_unique<FolderChangeWatch>();
    FoldersByWatch folders_;
    std::filesystem::path watchedFolder_;      // the folder the watches are for
    std::shared_ptr<Job> job_;                 // the listing on its own thread, while one runs
    bool scanAgain_ = false;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
