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

// A listing handed to its own threads: a folder to walk whole or the files to read, the files
// known so far and the listing they change; what it makes, taken over whole by the main thread.
struct NativePresetFiles::Job {
    std::filesystem::path walk; // the folder to walk, when the files to read are yet to be found
    Look look;
    KnownByPath known;
    NativePresetFileList previous;
    // A walk's own watches, each made before its folder was listed, and what they stand for.
    std::unique_ptr<FolderChangeWatch> watch;
    FoldersByWatch folders;
    std::vector<NativePresetLibraryItem::PassedOver> passedOver;
    std::vector<LeftOut> leftOut;
    NativePresetFileList list;
    bool changed = false; // `list` is not `previous`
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
    const auto heard = watch_->take();
    if (heard.empty() && folder == watchedFolder_)
        return;
    if (folder == watchedFolder_ && lookAtChanges(heard, look)) {
        apply(std::move(look));
        return;
    }
    look = {};
    if (lookAtEverything(folder, look)) {
        apply(std::move(look));
        return;
    }
    auto job = std::make_shared<Job>();
    job->walk = folder;
    start(std::move(job));
}

NativePresetLibraryItem::Entering NativePresetFiles::watching(FolderChangeWatch& watch, FoldersByWatch& folders)
{
    return [&watch, &folders](const std::string& path, const std::string& relative) {
        if (const int id = watch.watch(path); id >= 0)
            folders[id] = {path, relative};
    };
}

bool NativePresetFiles::lookAtEverything(const std::filesystem::path& folder, Look& look)
{
    watch_->restart();
    folders_.clear();
    watchedFolder_ = folder;
    // The listing's thread walks a larger folder whole, with watches of its own: the names tell
    // it apart before any file is looked at here.
    if (NativePresetLibraryItem::namesMoreThan(folder, filesWalkedAtOnce))
        return false;
    std::vector<NativePresetLibraryItem::PassedOver> passedOver;
    auto found =
        NativePresetLibraryItem::find(folder, watching(*watch_, folders_), &passedOver, {}, filesWalkedAtOnce);
    if (found.size() > filesWalkedAtOnce)
        return false; // it grew since its names were read
    notePassedOver(std::move(passedOver), std::exchange(passedOver_, {}));
    look = compared(std::move(found), known_);
    return true;
}

NativePresetFiles::Look NativePresetFiles::compared(std::vector<FoundFile> found, const KnownByPath& known)
{
    Look look;
    std::unordered_set<std::string> present;
    present.reserve(found.size());
    for (auto& file : found) {
        present.insert(file.url.native());
        const auto was = known.find(file.url.native());
        if (was == known.end() || was->second.size != file.size || was->second.modified != file.modified)
            look.toRead.push_back(std::move(file));
    }
    for (const auto& [path, was] : known)
        if (!present.contains(path))
            look.gone.push_back(path);
    return look;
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
                     path, watching(*watch_, folders_), &passedOver, relative))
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
            watch_->forget(it->first);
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
    if (look.toRead.size() > filesReadAtOnce) {
        auto job = std::make_shared<Job>();
        job->look = std::move(look);
        start(std::move(job));
        return;
    }
    const auto dropped = forget(look, known_);
    std::atomic<int> read{0};
    std::vector<std::string> whyNot;
    auto entries = readFiles(look.toRead, whyNot, stopping_, read, [] {});
    const auto leftOut = remember(look.toRead, entries, whyNot, known_);
    NativePresetFileList list(relisted(files_.get().entries(), dropped, withoutEmpty(std::move(entries))));
    const bool changed = !(list == files_.get());
    publish(std::move(list), changed, leftOut);
}

std::vector<NativePresetFiles::SharedEntry> NativePresetFiles::forget(const Look& look, KnownByPath& known)
{
    std::vector<SharedEntry> dropped;
    for (const auto& path : look.gone) {
        const auto was = known.find(path);
        if (was == known.end())
            continue;
        if (was->second.entry)
            dropped.push_back(was->second.entry);
        known.erase(was);
    }
    for (const auto& file : look.toRead)
        if (const auto was = known.find(file.url.native()); was != known.end() && was->second.entry)
            dropped.push_back(was->second.entry);
    return dropped;
}

std::vector<NativePresetFiles::LeftOut> NativePresetFiles::remember(const std::vector<FoundFile>& read,
                                                                    const std::vector<SharedEntry>& entries,
                                                                    std::vector<std::string>& whyNot,
                                                                    KnownByPath& known)
{
    std::vector<LeftOut> leftOut;
    for (size_t i = 0; i < read.size(); ++i) {
        known[read[i].url.native()] = {read[i].size, read[i].modified, entries[i]};
        if (!entries[i])
            leftOut.push_back({read[i].url, std::move(whyNot[i])});
    }
    return leftOut;
}

void NativePresetFiles::start(std::shared_ptr<Job> job)
{
    job->known = std::exchange(known_, {});
    job->previous = files_.get();
    job_ = job;
    // A walk's total is known once it has found the files.
    const int toRead = int(job->look.toRead.size());
    listing_ = NativePresetListingProgress{0, toRead};
    if (toRead > 0)
        context_.log("Native Presets: reading " + std::to_string(toRead) + " files");
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, job, alive = std::weak_ptr<int>(lifetime_)] {
        if (!job->walk.empty()) {
            job->watch = std::make_unique<FolderChangeWatch>();
            job->look = compared(
                NativePresetLibraryItem::find(job->walk, watching(*job->watch, job->folders), &job->passedOver, {},
                                              SIZE_MAX, &stopping_),
                job->known);
            const int found = int(job->look.toRead.size());
            queue_.async([this, job, found, alive] {
                if (alive.expired() || job_ != job)
                    return;
                notePassedOver(std::move(job->passedOver), std::exchange(passedOver_, {}));
                listing_.setIfChanged(NativePresetListingProgress{job->read, found});
                if (found > int(filesReadAtOnce))
                    context_.log("Native Presets: reading " + std::to_string(found) + " files");
            });
        }
        const int total = int(job->look.toRead.size());
        const auto dropped = forget(job->look, job->known);
        std::vector<std::string> whyNot;
        auto last = std::chrono::steady_clock::now();
        auto entries = readFiles(job->look.toRead, whyNot, stopping_, job->read, [&] {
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
        job->leftOut = remember(job->look.toRead, entries, whyNot, job->known);
        NativePresetFileList list(relisted(job->previous.entries(), dropped, withoutEmpty(std::move(entries))));
        job->changed = !(list == job->previous);
        if (job->changed)
            job->list = std::move(list);
        // What the main thread does not take over is let go of here, not in its turn.
        job->look = {};
        job->previous = {};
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
    known_ = std::move(job->known);
    if (job->watch) {
        watch_ = std::move(job->watch);
        folders_ = std::move(job->folders);
    }
    publish(std::move(job->list), job->changed, job->leftOut);
    if (scanAgain_) {
        scanAgain_ = false;
        scan();
    }
}

void NativePresetFiles::publish(NativePresetFileList list, bool changed, const std::vector<LeftOut>& leftOut)
{
    if (changed)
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
