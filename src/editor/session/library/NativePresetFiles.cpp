#include "editor/session/library/NativePresetFiles.h"

#include "editor/documents/LibraryFileType.h"
#include "editor/session/library/NativePresetSearchTexts.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>

namespace ostrel {

// A listing handed to its own threads: the files it reads, the entries they replace, the listing
// they change, and what it makes.
struct NativePresetFiles::Job {
    std::vector<FoundFile> toRead;
    std::vector<SharedEntry> dropped;
    NativePresetFileList previous;
    std::vector<SharedEntry> entries; // one per file read; none where it was left out
    std::vector<std::string> whyNot;
    std::vector<SharedEntry> listed;
    std::atomic<int> read{0};
};

namespace {

using SharedEntry = NativePresetFileList::SharedEntry;

bool entryPrecedes(const SharedEntry& a, const SharedEntry& b)
{
    return NativePresetLibraryItem::precedes(a->item, b->item);
}

// Reads the files of `toRead`, each with its search texts; more than a few on several threads,
// since each costs a read, a parse and the folding of its texts. `progress` is called on the
// calling thread only, `read` counts the files read on all. An entry is empty where its file was
// left out, with why in `whyNot`.
template <class Progress>
std::vector<SharedEntry> readFiles(const std::vector<NativePresetLibraryItem::FoundFile>& toRead,
                                   std::vector<std::string>& whyNot, const std::atomic<bool>& stopping,
                                   std::atomic<int>& read, Progress&& progress)
{
    std::vector<SharedEntry> entries(toRead.size());
    whyNot.assign(toRead.size(), {});
    std::atomic<size_t> next{0};
    const auto readSome = [&](bool reports) {
        for (size_t i = next++; i < toRead.size() && !stopping; i = next++) {
            try {
                if (auto item = NativePresetLibraryItem::read(toRead[i], &whyNot[i]))
                    entries[i] = NativePresetFileList::makeEntry(std::move(*item), NativePresetSearchTexts::all());
            } catch (const std::exception& error) {
                // Out of memory on a helper thread: this file is left out, as an unreadable one.
                whyNot[i] = error.what();
            }
            ++read;
            if (reports)
                progress();
        }
    };
    const size_t helpers = toRead.size() <= NativePresetFiles::filesReadAtOnce
                               ? 0
                               : std::min<size_t>(7, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(readSome, false);
    readSome(true);
    for (auto& thread : threads)
        thread.join();
    return entries;
}

// The listing `previous` (in library order) without the `dropped` entries and with the `added`
// ones, in library order: the entries kept come before added ones that rank alike, the added ones
// keep their order among themselves. Only the added entries are sorted and each is placed by a
// search, so a few changed files cost a few comparisons, not a sort of the library.
std::vector<SharedEntry> relisted(const std::vector<SharedEntry>& previous, const std::vector<SharedEntry>& dropped,
                                  std::vector<SharedEntry> added)
{
    std::vector<size_t> drops;
    drops.reserve(dropped.size());
    for (const auto& entry : dropped) {
        const auto [first, last] = std::equal_range(previous.begin(), previous.end(), entry, entryPrecedes);
        if (const auto at = std::find(first, last, entry); at != last)
            drops.push_back(size_t(at - previous.begin()));
    }
    std::sort(drops.begin(), drops.end());
    std::vector<SharedEntry> kept;
    kept.reserve(previous.size() - std::min(previous.size(), drops.size()));
    auto drop = drops.begin();
    for (size_t i = 0; i < previous.size(); ++i) {
        if (drop != drops.end() && *drop == i) {
            while (drop != drops.end() && *drop == i)
                ++drop;
            continue;
        }
        kept.push_back(previous[i]);
    }
    if (added.empty())
        return kept;
    std::stable_sort(added.begin(), added.end(), entryPrecedes);
    std::vector<SharedEntry> listed;
    listed.reserve(kept.size() + added.size());
    auto from = kept.begin();
    for (auto& entry : added) {
        const auto at = std::upper_bound(from, kept.end(), entry, entryPrecedes);
        listed.insert(listed.end(), std::make_move_iterator(from), std::make_move_iterator(at));
        listed.push_back(std::move(entry));
        from = at;
    }
    listed.insert(listed.end(), std::make_move_iterator(from), std::make_move_iterator(kept.end()));
    return listed;
}

std::vector<SharedEntry> withoutEmpty(std::vector<SharedEntry> entries)
{
    std::erase(entries, nullptr);
    return entries;
}

} // namespace

NativePresetFiles::NativePresetFiles(SessionContext& context, MainQueue& queue,
                                     std::function<std::filesystem::path()> folder, ObservableObject& owner)
    : context_(context), queue_(queue), folder_(std::move(folder)), files_(owner, {}), downloading_(owner, 0),
      listing_(owner, std::nullopt)
{
}

NativePresetFiles::~NativePresetFiles()
{
    stopping_ = true;
    if (worker_.joinable())
        worker_.join();
}

void NativePresetFiles::scan()
{
    if (job_) {
        // The listing under way may have missed what changed since it started.
        scanAgain_ = true;
        return;
    }
    std::filesystem::path folder;
    try {
        folder = folder_();
    } catch (const std::exception& error) {
        watchedFolder_.clear();
        passedOver_.clear();
        known_.clear();
        folders_.clear();
        files_.setIfChanged({});
        if (downloading_ != 0) {
            context_.log("Native Presets: every file from iCloud has arrived");
            downloading_ = 0;
        }
        context_.log(std::string("Could not scan Native Presets folder: ") + error.what());
        return;
    }
    downloading_.setIfChanged(0);
    Look look;
    const auto heard = watch_.take();
    if (heard.empty() && folder == watchedFolder_)
        return;
    if (folder != watchedFolder_ || !lookAtChanges(heard, look)) {
        look = {};
        lookAtEverything(folder, look);
    }
    apply(std::move(look));
}

void NativePresetFiles::lookAtEverything(const std::filesystem::path& folder, Look& look)
{
    watch_.restart();
    folders_.clear();
    watchedFolder_ = folder;
    std::vector<NativePresetLibraryItem::PassedOver> passedOver;
    auto found = NativePresetLibraryItem::find(
        folder,
        [this](const std::string& path, const std::string& relative) {
            if (const int id = watch_.watch(path); id >= 0)
                folders_[id] = {path, relative};
        },
        &passedOver);
    notePassedOver(std::move(passedOver), std::exchange(passedOver_, {}));
    std::unordered_set<std::string> present;
    present.reserve(found.size());
    for (auto& file : found) {
        present.insert(file.url.native());
        const auto known = known_.find(file.url.native());
        if (known == known_.end() || known->second.size != file.size || known->second.modified != file.modified)
            look.toRead.push_back(std::move(file));
    }
    for (const auto& [path, known] : known_)
        if (!present.contains(path))
            look.gone.push_back(path);
}

bool NativePresetFiles::lookAtChanges(const FolderChangeWatch::Changes& heard, Look& look)
{
    using Change = FolderChangeWatch::Change;
    if (!heard.complete)
        return false;
    // The files to look at again, in the order they were heard of, each once.
    std::vector<std::string> candidates;
    std::unordered_set<std::string> seen;
    const auto consider = [&](const std::string& path) {
        if (seen.insert(path).second)
            candidates.push_back(path);
    };
    const auto& type = LibraryFileType::nativePreset();
    // A sub-folder that came, went or changed its attributes: its files are looked at again, the
    // ones it holds now and the ones it held.
    const auto rewalk = [&](const std::string& path, const std::string& relative, bool gone, bool arrived) {
        PassedOverByPath told;
        if (gone) {
            forgetUnder(path);
            told = takePassedOverUnder(path);
        }
        if (arrived) {
            std::vector<NativePresetLibraryItem::PassedOver> passedOver;
            for (const auto& file : NativePresetLibraryItem::find(
                     path,
                     [this](const std::string& inner, const std::string& innerRelative) {
                         if (const int id = watch_.watch(inner); id >= 0)
                             folders_[id] = {inner, innerRelative};
                     },
                     &passedOver, relative))
                consider(file.url.native());
            notePassedOver(std::move(passedOver), told);
        }
        if (gone)
            for (const auto& [file, known] : known_)
                if (file.starts_with(path))
                    consider(file);
    };
    for (const auto& change : heard.changes) {
        const auto watched = folders_.find(change.folder);
        if (watched == folders_.end())
            continue; // a folder no longer watched
        const Folder folder = watched->second;
        const bool top = folder.relative.empty();
        if (change.kind & Change::watchEnded) {
            if (top)
                return false;
            folders_.erase(watched);
            continue;
        }
        if (change.kind & Change::folderGone) {
            // A sub-folder's going is told by its parent, which lists it no more.
            if (top)
                return false;
            continue;
        }
        if (change.name.empty()) {
            // The folder's own attributes: it may have become readable, or unreadable.
            if (top)
                return false;
            rewalk(folder.path, folder.relative, true, true);
            continue;
        }
        if (change.name.front() == '.')
            continue; // hidden entries are never listed
        const std::string path = folder.path + change.name;
        if (change.isFolder) {
            const std::string relative = top ? change.name : folder.relative + "/" + change.name;
            const bool gone = (change.kind & (Change::left | Change::written)) != 0;
            const bool arrived = (change.kind & (Change::arrived | Change::written)) != 0;
            rewalk(path + "/", relative, gone, arrived);
        }
        if (type.matches(std::filesystem::path(change.name)))
            consider(path);
    }
    // A file's folder relative to the Native Presets folder, from its path, as the walk names it.
    std::string top = watchedFolder_.native();
    if (top.empty() || top.back() != '/')
        top += '/';
    const auto relativeOf = [&](const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos || slash < top.size() ? std::string() : path.substr(top.size(), slash - top.size());
    };
    for (const auto& path : candidates) {
        auto looked = NativePresetLibraryItem::lookAt(path, relativeOf(path));
        PassedOverByPath told;
        if (auto before = passedOver_.extract(path))
            told.insert(std::move(before));
        if (looked.passedOver)
            notePassedOver({std::move(*looked.passedOver)}, told);
        if (!looked.file) {
            if (known_.contains(path))
                look.gone.push_back(path);
            continue;
        }
        const auto known = known_.find(path);
        if (known != known_.end() && known->second.size == looked.file->size &&
            known->second.modified == looked.file->modified)
            continue;
        look.toRead.push_back(std::move(*looked.file));
    }
    return true;
}

void NativePresetFiles::forgetUnder(const std::string& prefix)
{
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (it->second.path.starts_with(prefix)) {
            watch_.forget(it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void NativePresetFiles::apply(Look look)
{
    if (look.toRead.empty() && look.gone.empty())
        return;
    std::vector<SharedEntry> dropped;
    for (const auto& path : look.gone) {
        const auto known = known_.find(path);
        if (known == known_.end())
            continue;
        if (known->second.entry)
            dropped.push_back(known->second.entry);
        known_.erase(known);
    }
    for (const auto& file : look.toRead)
        if (const auto known = known_.find(file.url.native()); known != known_.end() && known->second.entry)
            dropped.push_back(known->second.entry);

    if (look.toRead.size() <= filesReadAtOnce) {
        std::atomic<int> read{0};
        std::vector<std::string> whyNot;
        auto entries = readFiles(look.toRead, whyNot, stopping_, read, [] {});
        auto listed = relisted(files_.get().entries(), dropped, withoutEmpty(entries));
        finish(look.toRead, std::move(entries), std::move(whyNot), std::move(listed));
        return;
    }

    auto job = std::make_shared<Job>();
    job->toRead = std::move(look.toRead);
    job->dropped = std::move(dropped);
    job->previous = files_.get();
    job_ = job;
    const int total = int(job->toRead.size());
    listing_ = NativePresetListingProgress{0, total};
    context_.log("Native Presets: reading " + std::to_string(total) + " files");
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, job, total, alive = std::weak_ptr<int>(lifetime_)] {
        auto last = std::chrono::steady_clock::now();
        job->entries = readFiles(job->toRead, job->whyNot, stopping_, job->read, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < EditorSessionPacing::nativePresetListingProgressInterval)
                return;
            last = now;
            queue_.async([this, job, total, alive] {
                if (!alive.expired() && job_ == job)
                    listing_.setIfChanged(NativePresetListingProgress{job->read, total});
            });
        });
        if (stopping_)
            return;
        job->listed = relisted(job->previous.entries(), job->dropped, withoutEmpty(job->entries));
        queue_.async([this, job, alive] {
            if (!alive.expired())
                finishJob(job);
        });
    });
}

void NativePresetFiles::finishJob(const std::shared_ptr<Job>& job)
{
    if (job_ != job)
        return;
    if (worker_.joinable())
        worker_.join();
    job_.reset();
    listing_ = std::nullopt;
    finish(job->toRead, std::move(job->entries), std::move(job->whyNot), std::move(job->listed));
    if (scanAgain_) {
        scanAgain_ = false;
        scan();
    }
}

void NativePresetFiles::finish(const std::vector<FoundFile>& read, std::vector<SharedEntry> entries,
                               std::vector<std::string> whyNot, std::vector<SharedEntry> listed)
{
    std::vector<LeftOut> leftOut;
    for (size_t i = 0; i < read.size(); ++i) {
        known_[read[i].url.native()] = {read[i].size, read[i].modified, entries[i]};
        if (!entries[i])
            leftOut.push_back({read[i].url, std::move(whyNot[i])});
    }
    if (NativePresetFileList list(std::move(listed)); !(list == files_.get()))
        files_ = std::move(list);
    // A file is read again only when it changes, so each damaged one is told once per change.
    for (const auto& file : leftOut)
        context_.log("Native Presets: “" + file.url.filename().string() + "” was left out: " + file.reason);
}

void NativePresetFiles::notePassedOver(std::vector<NativePresetLibraryItem::PassedOver> passedOver,
                                       const PassedOverByPath& told)
{
    for (auto& entry : passedOver) {
        if (const auto before = told.find(entry.url.native()); before == told.end() || before->second != entry.reason)
            context_.log("Native Presets: “" + entry.url.filename().string() + "” was left out: " + entry.reason);
        passedOver_[entry.url.native()] = std::move(entry.reason);
    }
}

NativePresetFiles::PassedOverByPath NativePresetFiles::takePassedOverUnder(const std::string& prefix)
{
    PassedOverByPath taken;
    for (auto it = passedOver_.begin(); it != passedOver_.end();) {
        if (it->first.starts_with(prefix)) {
            taken.insert(*it);
            it = passedOver_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

} // namespace ostrel
