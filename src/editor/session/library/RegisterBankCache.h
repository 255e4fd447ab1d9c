#pragma once

#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/session/core/SessionContext.h"
#include "platform/ISO8601.h"
#include "platform/Published.h"
#include "protocol/PCM91Message.h"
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
class LibraryScans;
class OfflineRegisters;
class RegisterBankReads;
class RegisterStore;
struct PersistedRegisterBankCache;

// The R0/R1 banks the device sent and what the Library keeps of them: per slot the effect the last
// bank dump or confirmed write left there, each received bank with the date of its dump, and the
// saved copy of them that the next run restores.
//
// Phases: nothing received -> restored from the saved copy (start-up) -> received (a whole bank
// dump, asked for or not: one that answers the bank read keeps the slots stored after the read's
// request, and is saved) -> kept up to date as the device takes writes -> replaced by an opened
// backup. A dumped effect whose name the device contradicts is forgotten.
//
// Called by the reply routing (bank dumps), the store, copies and renames (slots the device took),
// the openings (bank and backup files), the Effect Information replies, start-up and the views;
// main thread only.
class RegisterBankCache {
public:
    // `owner` announces the published changes; all outlive the cache (the session owns them).
    RegisterBankCache(SessionContext& context, LibraryHost& host, LibraryScans& scans, RegisterBankReads& reads,
                      const RegisterStore& store, OfflineRegisters& offlineRegisters, ObservableObject& owner);
    RegisterBankCache(const RegisterBankCache&) = delete;
    RegisterBankCache& operator=(const RegisterBankCache&) = delete;

    // Medium date and short time in the user's locale, as the Library shows a dump date.
    static std::string dumpDateText(TimePoint time);

    // ---- What the views and the other concerns read
    const std::map<std::string, PCMEffect>& bankDumpEffects() const { return dumped_; } // by slot id
    const std::map<uint8_t, PCM91SnapshotBank>& receivedBanks() const { return received_; }
    Published<std::map<uint8_t, TimePoint>>& dumpDates() { return dumpDates_; }
    std::optional<PCMEffect> dumpedEffect(uint8_t bank, uint8_t program) const;
    std::optional<PCMEffect> dumpedEffect(const std::string& slot) const; // by slot id
    // A register slot whose effect a dump or a confirmed write left.
    bool hasDumpedRegisterEffect(uint8_t bank, uint8_t program) const;
    // "R0: <when it was dumped>" or "R0: no saved dump", the date in `formatDate`'s words.
    std::string bankDateText(uint8_t bank,
                             const std::function<std::string(TimePoint)>& formatDate = dumpDateText) const;
    // "Last successful MIDI dump — R0: … · R1: …".
    std::string lastMIDIDumpText() const;
    // The preset file of a dumped R0/R1 slot, dated now, for the edited sound's product; none, with
    // the reason shown, for a factory slot or a slot no dump holds.
    std::optional<PresetFileDocument> presetFileDocument(uint8_t bank, uint8_t program);

    // ---- Whole banks
    // Takes a bank dump; `fromDevice` when the device sent it (else a file), with the bank read's
    // token as the dump arrived.
    void acceptEffectBankDump(const PCMEffectBankDump& dump, bool fromDevice,
                              const std::optional<UUID>& tokenAtArrival);
    // Lists the bank's 50 slots in the Library and keeps their effects.
    void installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects);
    // Replaces everything received by an opened backup's banks (no dump dates).
    void replaceReceivedBanks(const std::vector<PCM91SnapshotBank>& banks);
    // Saves `bank` as dumped at `dumpedAt`; a failure is only logged.
    void writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt);
    // Two register banks of dumps stay far below it; a larger file is treated as damaged.
    static constexpr uintmax_t maximumFileBytes = uintmax_t(16) << 20;
    // Takes the saved banks back (start-up).
    void restoreRegisterBankCache();
    // The file that keeps the received banks between runs; none when the session keeps none.
    const std::optional<std::filesystem::path>& savedCopyFile() const { return savedCopyFile_; }
    void setSavedCopyFile(std::optional<std::filesystem::path> file) { savedCopyFile_ = std::move(file); }

    // ---- Single slots
    // The device took `written` into the slot: the dump records (in the register's storage form)
    // and the received bank hold it.
    void slotWritten(uint8_t bank, uint8_t program, const PCMEffect& written);
    // The device took the slot's rewrite under `name`.
    void slotRenamed(uint8_t bank, uint8_t program, const std::string& name);
    void mirrorWrittenRegisterEffect(uint8_t bank, uint8_t program, const PCMEffect& written);
    // The received bank changed at the moment `context.date()`: its dump date and saved copy follow.
    void renewReceivedBank(uint8_t bank);
    // The device names the slot otherwise: its dumped effect is not what it holds.
    void forgetContradictedEffect(const std::string& slotID, const std::string& deviceName);
    // Plants a slot's effect or a received bank as a dump leaves them, without the Library's list.
    void putDumpedEffect(const std::string& slotID, const PCMEffect& effect) { dumped_[slotID] = effect; }
    void putReceivedBank(uint8_t bank, const PCM91SnapshotBank& received) { received_[bank] = received; }

private:
    // The cache in the file; nullopt, with `problem` saying what went wrong unless it is missing.
    std::optional<PersistedRegisterBankCache> readCacheFile(const std::filesystem::path& file, std::string& problem);
    // Moves an unreadable cache aside, logs where and tells the window why (`problem`); false
    // when it stays in place.
    bool keepDamagedCache(const std::filesystem::path& file, const std::string& problem);
    SessionContext& context_;
    LibraryHost& host_;
    LibraryScans& scans_;
    RegisterBankReads& reads_;
    const RegisterStore& store_;
    OfflineRegisters& offlineRegisters_;
    std::map<std::string, PCMEffect> dumped_;
    std::map<uint8_t, PCM91SnapshotBank> received_;
    Published<std::map<uint8_t, TimePoint>> dumpDates_;
    std::optional<std::filesystem::path> savedCopyFile_;
    bool toldStuckCache_ = false;
};

} // namespace ostrel
