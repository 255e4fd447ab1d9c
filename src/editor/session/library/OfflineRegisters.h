#pragma once

#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/LibraryRecords.h"
#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel {

class LibraryHost;
class RegisterBankCache;
class RegisterBankReads;
class RegisterStore;
class RegisterWrites;

// The offline copies of R0/R1 (what Offline mode edits, opened documents and the saved session
// fill) against the banks last received from the device: which offline slots the device does not
// hold yet, and Send R0/R1, which writes them into it.
//
// Phases of a send: idle -> (when asked) the device's bank read and saved as a backup ->
// writing slot k of n (one register write at a time; a slot emptied meanwhile is skipped) ->
// sent, or stopped at the first slot that failed, or not started (no backup, nothing to send).
//
// Called by the Library views (slot marks, Send R0/R1), by whatever changes the offline banks or
// the received banks (the awaited slots are refreshed) and by the offline slot openings; main
// thread only.
class OfflineRegisters {
public:
    // `owner` announces the published changes; all outlive the registers (the session owns them).
    // The device's banks are `bankCache`'s received ones, the backup is read by `bankReads`, and a
    // slot Send R0/R1 wrote is recorded by `store`.
    OfflineRegisters(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                     RegisterBankReads& bankReads, RegisterStore& store, const RegisterBankCache& bankCache,
                     ObservableObject& owner);
    OfflineRegisters(const OfflineRegisters&) = delete;
    OfflineRegisters& operator=(const OfflineRegisters&) = delete;

    // ---- The offline banks, by bank number (none before Offline mode, a document or the saved
    //      session gave them)
    const Published<std::map<uint8_t, PCM91SnapshotBank>>& banks() const { return banks_; }
    // Every offline bank replaced; the slots awaiting a send are counted again.
    void setBanks(std::map<uint8_t, PCM91SnapshotBank> banks);
    // `banks` ordered as asked, less those without an offline copy.
    std::vector<PCM91SnapshotBank> ordered(const std::vector<uint8_t>& banks) const;

    // ---- What the views read
    Published<std::optional<OfflineRegisterSend>>& send() { return send_; }
    // A Send R0/R1 is writing the offline registers into the device.
    bool isSending() const { return send_.get().has_value(); }
    Published<std::map<uint8_t, std::vector<uint8_t>>>& awaitingSend() { return awaitingSend_; }
    // The offline slot's sound; none for an empty slot or a bank without an offline copy.
    std::optional<PCMEffect> effect(uint8_t bank, uint8_t program) const;
    // The offline slot holds something else than the device's last received bank.
    bool differsFromPCM(uint8_t bank, uint8_t program) const;
    // Of `programs`, the filled offline slots of `bank` the device does not hold yet.
    std::vector<uint8_t> slotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const;
    // Send R0/R1 may start now.
    bool canSend() const;

    // ---- Commands
    // Writes the offline slots of `bank` that the device does not hold, after saving the device's
    // bank as a backup when `backupFirst`.
    void sendBank(uint8_t bank, bool backupFirst);
    // The offline or the received banks changed: the slots awaiting a send are counted again.
    void refreshAwaitingSend();
    // Backups go to `folder` instead of the PCM Backups folder.
    void sendBackupsTo(std::filesystem::path folder) { backupFolderOverride_ = std::move(folder); }

private:
    void startWrites(uint8_t bank);
    void continueSend();
    void backupRead(bool received, uint8_t bank);
    std::filesystem::path writeBackup(uint8_t bank);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterWrites& writes_;
    RegisterBankReads& bankReads_;
    RegisterStore& store_;
    const RegisterBankCache& bankCache_;
    Published<std::map<uint8_t, PCM91SnapshotBank>> banks_;
    Published<std::optional<OfflineRegisterSend>> send_;
    Published<std::map<uint8_t, std::vector<uint8_t>>> awaitingSend_;
    std::optional<std::filesystem::path> backupFolderOverride_;
};

} // namespace ostrel
