#pragma once

#include "../metadata/QueueContext.h"
#include "FakeLibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// The Library list and the name probes on one virtual clock, as the load and probe tests share them.
struct NameProbesFixture {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeLibraryHost scansEditor{queue};
    FakeLibraryHost editor{queue};
    ObservableObject owner;
    LibraryScans scans{context, scansEditor, scansEditor, queue, owner};
    RegisterNameProbes probes{context, editor, editor, queue, scans};
};

// The bank cache with the bank reads, writes and store it is built on, all on `context`, over
// `scans`; the cache's saved copy reaches the disk.
struct RegisterBankCacheRig {
    RegisterBankCacheRig(SessionContext& context, LibraryScans& scans, ObservableObject& owner)
        : reads(context, readsEditor, readsEditor, owner), writes(context, writesEditor, writesEditor),
          store(context, storeEditor, storeEditor, writes, owner), cache(context, editor, scans, reads, store, owner)
    {
        editor.writesToDisk = true;
    }
    FakeLibraryHost readsEditor;
    RegisterBankReads reads;
    FakeLibraryHost writesEditor;
    RegisterWrites writes;
    FakeLibraryHost storeEditor;
    RegisterStore store;
    FakeLibraryHost editor;
    RegisterBankCache cache;
};

} // namespace ostrel
