#pragma once

#include "../metadata/QueueContext.h"
#include "FakeLibraryHost.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// The Library list's entry of the slot; none when it is not listed.
inline const PCMLibraryPreset* listedEntry(const LibraryScans& scans, uint8_t bank, uint8_t program)
{
    for (const auto& preset : scans.presetList())
        if (preset.bank == bank && preset.program == program)
            return &preset;
    return nullptr;
}

// The Library's classes as the session builds them, over one fake host on `context`; the host
// makes Offline mode's registers in them.
struct LibraryRig {
    LibraryRig(SessionContext& context, FakeLibraryHost& host, MainQueue& queue)
        : library(context, host, host, queue, owner, [] { return std::filesystem::path("/native-presets"); })
    {
        host.offlineRegisters = &library.offlineRegisters();
    }
    ObservableObject owner;
    Library library;
};

// The Library list and the name probes on one virtual clock, as the load and probe tests share them.
struct NameProbesFixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLibraryHost scansEditor{queue};
    FakeLibraryHost editor{queue};
    ObservableObject owner;
    LibraryRig rig{context, scansEditor, queue};
    LibraryScans& scans = rig.library.scans();
    RegisterBankCache& cache = rig.library.bankCache();
    RegisterNameProbes probes{context, editor, editor, queue, scans};
};

// The bank cache among the Library's classes, on `context`; its saved copy reaches the disk.
struct RegisterBankCacheRig {
    RegisterBankCacheRig(SessionContext& context, MainQueue& queue) : rig(context, editor, queue)
    {
        editor.writesToDisk = true;
    }
    FakeLibraryHost editor;
    LibraryRig rig;
    LibraryScans& scans = rig.library.scans();
    RegisterBankReads& reads = rig.library.bankReads();
    RegisterWrites& writes = rig.library.writes();
    RegisterStore& store = rig.library.store();
    RegisterBankCache& cache = rig.library.bankCache();
};

} // namespace ostrel
