#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <string>

namespace ostrel {

class LibraryHost;
class LibraryScans;
class OfflineRegisters;
class RegisterBankCache;
class RegisterWrites;

// Renames of R0/R1 slots. The device has no rename: the slot's whole effect, as the last bank dump
// brought it, is written back under the new name.
//
// Phases of a rename: refused (no operation may start, not a register, a slot without a received
// dump, a blank name) -> queued behind the register write in progress -> written -> renamed
// everywhere the Library shows the slot, or failed (the renames queued after it are dropped).
// Offline mode renames the offline bank's slot at once.
//
// Called by the Library's rename command and the register writes (a queued rename's turn came);
// main thread only.
class RegisterRenames {
public:
    // All outlive the renames (the session owns them).
    RegisterRenames(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                    LibraryScans& scans, RegisterBankCache& bankCache, OfflineRegisters& offlineRegisters);
    RegisterRenames(const RegisterRenames&) = delete;
    RegisterRenames& operator=(const RegisterRenames&) = delete;

    // Renames the register slot `preset` to `name`; reports a refusal in the session's error text.
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name);
    // Renames a slot of the offline bank; an empty slot only says so.
    void renameOfflineRegisterSlot(uint8_t bank, uint8_t program, const std::string& algorithmName,
                                   const std::string& name);

private:
    void writeRegister(const PCMEffect& effect, const PCMLibraryPreset& preset, const std::string& name);
    void renamed(const PCMLibraryPreset& preset, const std::string& name);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterWrites& writes_;
    LibraryScans& scans_;
    RegisterBankCache& bankCache_;
    OfflineRegisters& offlineRegisters_;
};

} // namespace ostrel
