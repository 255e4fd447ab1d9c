#include "editor/session/library/NativePresetFiles.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_set>
#include <string>
#include <utility>

namespace ostrel {

namespace {

using FoundFile = NativePresetLibraryItem::FoundFile;

} // namespace

// A listing handed to its own thread: what it reads, the files read before (moved in and back),
// and what it makes.
struct NativePresetFiles::Job {
    std::vector<FoundFile> found;
    std::vector<size_t> toRead; // positions in `found`
    KnownFiles known;
    NativePresetFileList previous;
    std::vector<NativePresetLibraryItem> items;
    std::vector<NativePresetFiles::LeftOut> leftOut;
    std::atomic<int> read{0};
};

namespace {

// Reads the files of `toRead`; more than a few on several threads, since each costs a read and a
// parse. `progress` is called on the calling thread only, `read` counts the files read on all.
template <class Progress>
std::vector<std::optional<NativePresetLibraryItem>> readFiles(const std::vector<FoundFile>& found,
                                                              const std::vector<size_t>& toRead,
                                                              std::vector<std::string>& whyNot,
                                                              const std::atomic<bool>& stopping,
                                                              std::atomic<int>& read, Progress&& progress)
{
    std::vector<std::optional<NativePresetLibraryItem>> items(toRead.size());
    whyNot.assign(toRead.size(), {});
    std::atomic<size_t> next{0};
    const auto readSome = [&](bool reports) {
        for (size_t i = next++; i < toRead.size() && !stopping; i = next++) {
            try {
                items[i] = NativePresetLibraryItem::read(found[toRead[i]], &whyNot[i]);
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
                               : std::min<size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(readSome, false);
    readSome(true);
    for (auto& thread : threads)
        thread.join();
    return items;
}

// The listing of `found`: the previous listing's items that are still there unchanged, merged in
// library order with the files of `toRead`, which are read now (and noted in `known`; those that
// fail, with why, in `leftOut`). `previous` is in library order already, so only the files read
// are sorted.
template <class Known, class Progress>
std::vector<NativePresetLibraryItem> relist(const std::vector<NativePresetLibraryItem>& previous,
                                            const std::vector<FoundFile>& found, const std::vector<size_t>& toRead,
                                            Known& known, std::vector<NativePresetFiles::LeftOut>& leftOut,
                                            const std::atomic<bool>& stopping, std::atomic<int>& read,
                                            Progress&& progress)
{
    std::unordered_set<std::string> present, reread;
    present.reserve(found.size());
    for (const auto& file : found)
        present.insert(file.url.native());
    std::vector<std::string> whyNot;
    auto readItems = readFiles(found, toRead, whyNot, stopping, read, progress);
    if (stopping)
        return {};
    std::vector<NativePresetLibraryItem> added;
    for (size_t i = 0; i < toRead.size(); ++i) {
        const auto& file = found[toRead[i]];
        reread.insert(file.url.native());
        known[file.url.native()] = {file.size, file.modified};
        if (readItems[i])
            added.push_back(std::move(*readItems[i]));
        else
            leftOut.push_back({file.url, std::move(whyNot[i])});
    }
    std::erase_if(known, [&](const auto& entry) { return !present.contains(entry.first); });

    std::vector<NativePresetLibraryItem> items;
    items.reserve(previous.size() + added.size());
    for (const auto& item : previous)
        if (present.contains(item.url.native()) && !reread.contains(item.url.native()))
            items.push_back(item);
    const auto kept = std::ptrdiff_t(items.size());
    std::stable_sort(added.begin(), added.end(), NativePresetLibraryItem::precedes);
    std::move(added.begin(), added.end(), std::back_inserter(items));
    std::inplace_merge(items.begin(), items.begin() + kept, items.end(), NativePresetLibraryItem::precedes);
    return items;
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
        found_.clear();
        passedOver_.clear();
        known_.clear();
        files_.setIfChanged({});
        if (downloading_ != 0) {
            context_.log("Native Presets: every file from iCloud has arrived");
            downloading_ = 0;
        }
        context_.log(std::string("Could not scan Native Presets folder: ") + error.what());
        return;
    }
    if (folder == watchedFolder_ && !watch_.mayHaveChanged())
        return;
    watchedFolder_ = folder;
    watch_.beginLook();
    std::vector<NativePresetLibraryItem::PassedOver> passedOver;
    auto found = NativePresetLibraryItem::find(
        folder, [this](const std::string& path) { watch_.watch(path); }, &passedOver);
    logPassedOver(std::move(passedOver));
    downloading_.setIfChanged(0);
    if (found == found_)
        return;

    std::vector<size_t> toRead;
    for (size_t i = 0; i < found.size(); ++i) {
        const auto known = known_.find(found[i].url.native());
        if (known == known_.end() || known->second.size != found[i].size ||
            known->second.modified != found[i].modified)
            toRead.push_back(i);
    }
    if (toRead.size() <= filesReadAtOnce) {
        std::atomic<int> read{0};
        std::vector<LeftOut> leftOut;
        auto items = relist(files_.get().items(), found, toRead, known_, leftOut, stopping_, read, [] {});
        found_ = std::move(found);
        publish(std::move(items));
        logLeftOut(leftOut);
        return;
    }

    auto job = std::make_shared<Job>();
    job->found = std::move(found);
    job->toRead = std::move(toRead);
    job->known = std::move(known_);
    known_.clear();
    job->previous = files_.get();
    job_ = job;
    const int total = int(job->toRead.size());
    listing_ = NativePresetListingProgress{0, total};
    context_.log("Native Presets: reading " + std::to_string(total) + " files");
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, job, total, alive = std::weak_ptr<int>(lifetime_)] {
        auto last = std::chrono::steady_clock::now();
        job->items = relist(job->previous.items(), job->found, job->toRead, job->known, job->leftOut, stopping_,
                            job->read, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < EditorSessionPacing::nativePresetListingProgressInterval)
                return;
            last = now;
            queue_.async([this, job, total, alive] {
                if (!alive.expired() && job_ == job)
                    listing_.setIfChanged(NativePresetListingProgress{job->read, total});
            });
        });
        if (!stopping_)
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
    known_ = std::move(job->known);
    found_ = std::move(job->found);
    listing_ = std::nullopt;
    publish(std::move(job->items));
    logLeftOut(job->leftOut);
    if (scanAgain_) {
        scanAgain_ = false;
        scan();
    }
}

void NativePresetFiles::logLeftOut(const std::vector<LeftOut>& leftOut)
{
    // A file is read again only when it changes, so each damaged one is told once per change.
    for (const auto& file : leftOut)
        context_.log("Native Presets: “" + file.url.filename().string() + "” was left out: " + file.reason);
}

void NativePresetFiles::logPassedOver(std::vector<NativePresetLibraryItem::PassedOver> passedOver)
{
    // Told once while it stays so: the folder is walked again on every change in it.
    for (const auto& entry : passedOver)
        if (std::find(passedOver_.begin(), passedOver_.end(), entry) == passedOver_.end())
            context_.log("Native Presets: “" + entry.url.filename().string() + "” was left out: " + entry.reason);
    passedOver_ = std::move(passedOver);
}

void NativePresetFiles::publish(std::vector<NativePresetLibraryItem> items)
{
    if (items == files_.get().items())
        return;
    files_ = NativePresetFileList(std::move(items));
}

} // namespace ostrel
