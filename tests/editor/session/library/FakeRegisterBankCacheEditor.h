#pragma once

#include "FakeRegisterBankReadsEditor.h"
#include "FakeRegisterSlotsEditor.h"
#include "FakeRegisterWritesEditor.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/FileIO.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace ostrel {

// The session around the cache: the sender it adopted, how often the received banks changed, and
// the writes of the saved copy.
class FakeRegisterBankCacheEditor : public RegisterBankCache::Editor {
public:
    std::vector<PCMSysExHeader> senders;
    int bankChanges = 0;
    int snapshotRefreshes = 0;
    std::optional<std::error_code> writeError;

    void adoptDumpSender(const PCMSysExHeader& header) override { senders.push_back(header); }
    void receivedBanksChanged() override { ++bankChanges; }
    void refreshSnapshotStatus() override { ++snapshotRefreshes; }
    std::error_code writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override
    {
        return writeError ? *writeError : writeFileAtomically(path, bytes);
    }
};

// The bank cache with the bank reads, writes and store it is built on, all on `context`, over
// `scans`.
struct RegisterBankCacheRig {
    RegisterBankCacheRig(SessionContext& context, LibraryScans& scans, ObservableObject& owner)
        : reads(context, readsEditor, readsEditor, owner), writes(context, writesEditor, writesEditor),
          store(context, storeEditor, storeEditor, writes, owner), cache(context, editor, scans, reads, store, owner)
    {
    }
    FakeRegisterBankReadsEditor readsEditor;
    RegisterBankReads reads;
    FakeRegisterWritesEditor writesEditor;
    RegisterWrites writes;
    FakeRegisterSlotsEditor storeEditor;
    RegisterStore store;
    FakeRegisterBankCacheEditor editor;
    RegisterBankCache cache;
};

} // namespace ostrel
