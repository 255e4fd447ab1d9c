#pragma once

#include "../metadata/QueueContext.h"
#include "FakeLibraryHost.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "platform/ManualMainQueue.h"

#include <memory>

namespace ostrel {

class Library;
class LibraryPresetLoads;
class LibraryReplies;
class LibraryScans;
class OfflineRegisters;
class RegisterBankCache;
class RegisterBankReads;
class RegisterCopies;
class RegisterRenames;
class RegisterStore;
class RegisterWrites;
struct PCMLibraryPreset;

// The Library list's entry of the slot; none when it is not listed.
const PCMLibraryPreset* listedEntry(const LibraryScans& scans, uint8_t bank, uint8_t program);

// The Library's classes as the session builds them, over one fake host on `context`; the host
// makes Offline mode's registers in them. Built in LibraryRigs.cpp, so a test includes only the
// headers of the classes it calls.
struct LibraryRig {
    LibraryRig(SessionContext& context, FakeLibraryHost& host, MainQueue& queue);
    ~LibraryRig();
    LibraryRig(const LibraryRig&) = delete;
    LibraryRig& operator=(const LibraryRig&) = delete;

    LibraryScans& scans() const;
    RegisterBankReads& bankReads() const;
    RegisterWrites& writes() const;
    RegisterStore& store() const;
    RegisterCopies& copies() const;
    RegisterRenames& renames() const;
    RegisterBankCache& bankCache() const;
    LibraryPresetLoads& presetLoads() const;
    LibraryReplies& replies() const;
    OfflineRegisters& offlineRegisters() const;

    ObservableObject owner;
    std::unique_ptr<Library> library;
};

// The Library list and the name probes on one virtual clock, as the load and probe tests share them.
struct NameProbesFixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLibraryHost scansEditor{queue};
    FakeLibraryHost editor{queue};
    ObservableObject owner;
    LibraryRig rig{context, scansEditor, queue};
    LibraryScans& scans = rig.scans();
    RegisterBankCache& cache = rig.bankCache();
    RegisterNameProbes probes{context, editor, editor, queue, scans};
};

// The bank cache among the Library's classes, on `context`; its saved copy reaches the disk.
struct RegisterBankCacheRig {
    RegisterBankCacheRig(FakeSessionContext& context, MainQueue& queue) : rig(context, editor, queue)
    {
        context.writesToDisk = true;
    }
    FakeLibraryHost editor;
    LibraryRig rig;
    LibraryScans& scans = rig.scans();
    RegisterBankReads& reads = rig.bankReads();
    RegisterWrites& writes = rig.writes();
    RegisterStore& store = rig.store();
    RegisterBankCache& cache = rig.bankCache();
};

} // namespace ostrel
