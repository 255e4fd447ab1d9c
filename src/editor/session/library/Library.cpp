/*
 * Builds the Library's twelve working classes as one heap block and hands each out by reference.
 * The classes reach one another through references passed at construction, so scans, bank reads,
 * stores and the bank cache call each other directly and not through Library. Each accessor only
 * forwards to the block, which lives exactly as long as the Library. Full class definitions are
 * included here alone, since the header only declares the names.
 */
#include "editor/session/library/Library.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryReplies.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/NativePresetFiles.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"

#include <utility>

namespace ostrel {

// The siblings hold references into this object, so it must stay at one address: it is allocated
// once and never replaced or moved.
struct Library::Members {
    Members(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue, ObservableObject& owner,
            std::function<std::filesystem::path()> nativePresetsFolder)
        // Some take a sibling built after them: they keep the reference and call it only later.
        : scans(context, link, host, queue, bankReads, bankCache, owner),
          bankReads(context, link, host, scans, store, owner), writes(context, link, host, renames),
          store(context, link, host, writes, scans, bankCache, offlineRegisters, owner),
          copies(context, link, host, writes, store, scans, bankCache, offlineRegisters),
          renames(context, link, host, writes, scans, bankCache, offlineRegisters),
          bankCache(context, host, scans, bankReads, store, offlineRegisters, owner),
          nameProbes(context, link, host, queue, scans), presetLoads(context, link, host, nameProbes, bankCache),
          replies(scans, nameProbes, bankCache),
          offlineRegisters(context, link, host, writes, bankReads, store, bankCache, owner),
          nativePresetFiles(context, queue, std::move(nativePresetsFolder), owner)
    {
    }

    // Declaration order is construction order, whatever the initializer list says, and destruction
    // runs in reverse. A constructor may use only siblings declared above its own, and a
    // destructor must not call one declared below, which is already gone by then.
    LibraryScans scans;
    RegisterBankReads bankReads;
    RegisterWrites writes;
    RegisterStore store;
    RegisterCopies copies;
    RegisterRenames renames;
    RegisterBankCache bankCache;
    RegisterNameProbes nameProbes;
    LibraryPresetLoads presetLoads;
    LibraryReplies replies;
    // Built next to last, yet store, copies, renames and bankCache already hold references to it.
    OfflineRegisters offlineRegisters;
    NativePresetFiles nativePresetFiles;
};

// The folder finder is moved at each step down to nativePresetFiles, its one user, so it must not
// be read here afterwards.
Library::Library(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue,
                 ObservableObject& owner, std::function<std::filesystem::path()> nativePresetsFolder)
    : members_(std::make_unique<Members>(context, link, host, queue, owner, std::move(nativePresetsFolder)))
{
}

// Defaulted here and not in the header because unique_ptr needs the complete Members to delete it.
Library::~Library() = default;

LibraryScans& Library::scans()
{
    return members_->scans;
}
// unique_ptr does not pass constness on to what it points to; only the const return type keeps a
// const Library's callers from changing the scans.
const LibraryScans& Library::scans() const
{
    return members_->scans;
}
RegisterBankReads& Library::bankReads()
{
    return members_->bankReads;
}
const RegisterBankReads& Library::bankReads() const
{
    return members_->bankReads;
}
RegisterWrites& Library::writes()
{
    return members_->writes;
}
const RegisterWrites& Library::writes() const
{
    return members_->writes;
}
RegisterStore& Library::store()
{
    return members_->store;
}
const RegisterStore& Library::store() const
{
    return members_->store;
}
RegisterCopies& Library::copies()
{
    return members_->copies;
}
RegisterRenames& Library::renames()
{
    return members_->renames;
}
RegisterBankCache& Library::bankCache()
{
    return members_->bankCache;
}
const RegisterBankCache& Library::bankCache() const
{
    return members_->bankCache;
}
RegisterNameProbes& Library::nameProbes()
{
    return members_->nameProbes;
}
LibraryPresetLoads& Library::presetLoads()
{
    return members_->presetLoads;
}
const LibraryPresetLoads& Library::presetLoads() const
{
    return members_->presetLoads;
}
LibraryReplies& Library::replies()
{
    return members_->replies;
}
OfflineRegisters& Library::offlineRegisters()
{
    return members_->offlineRegisters;
}
const OfflineRegisters& Library::offlineRegisters() const
{
    return members_->offlineRegisters;
}
NativePresetFiles& Library::nativePresetFiles()
{
    return members_->nativePresetFiles;
}
const NativePresetFiles& Library::nativePresetFiles() const
{
    return members_->nativePresetFiles;
}

} // namespace ostrel
