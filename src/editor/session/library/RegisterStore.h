#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/LibraryRecords.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LibraryHost;
class LibraryScans;
class OfflineRegisters;
class RegisterBankCache;
class RegisterWrites;

// The edited sound being stored into several slots of one register bank, one write at a time.
struct StoreRangeJob {
    struct Slot {
        uint8_t program = 0;
        std::string name;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    uint8_t bank = 9;
    PCMEffect effect;            // as it was when the store started
    std::vector<Slot> remaining; // the next slot first
    int written = 0;
    int total = 0;
    std::string description; // the slot list text, e.g. R0 1.2–1.6
    friend bool operator==(const StoreRangeJob&, const StoreRangeJob&) = default;
};

// A register copy waiting for the read of the sound it copies.
struct PendingRegisterCopy {
    UUID token;
    PCMLibraryPreset preset;
    uint8_t registerBank = 9;
    uint8_t program = 0;
    std::string name;
    // The route and Device ID the copy was asked for on: its sound comes only from there.
    std::optional<VerboseSuppressionRoute> route;
    friend bool operator==(const PendingRegisterCopy&, const PendingRegisterCopy&) = default;
};

// The store of the edited sound into R0/R1 and what the session records of its stores: the store
// into one slot, into a range of slots, back into the slot the sound was opened from, or into the
// offline bank; the copy waiting for the read of its sound; the last store of an edit loaded from
// the Library; and per bank and slot the count of confirmed stores, so a bank dump requested before
// a store does not overwrite the slot.
//
// Phases of a store: refused (no operation may start, a bad destination or name, a range still
// running) -> one register write -> confirmed (the stored sound becomes the clean baseline and the
// slot is recorded) or failed. Phases of a range: idle -> writing slot k of n (one register write at
// a time; the first slot confirmed is the store of the edited sound, the later ones only the
// Library's bookkeeping) -> stored, or stopped at the first slot that failed. Offline mode stores
// into the offline bank at once.
//
// Called by the store commands, the copies and the Send R0/R1 writes (a confirmed slot is
// recorded), the Current Edit Buffer reply (the copied sound arrived), whatever takes the device
// from a read (the copy is forgotten), the bank dumps (which slots were stored since their request)
// and the Library views; main thread only.
class RegisterStore {
public:
    // `owner` announces the published changes; all outlive the store (the session owns them). A
    // confirmed slot goes into `bankCache`, an offline store into `offlineRegisters`.
    RegisterStore(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                  LibraryScans& scans, RegisterBankCache& bankCache, OfflineRegisters& offlineRegisters,
                  ObservableObject& owner);
    RegisterStore(const RegisterStore&) = delete;
    RegisterStore& operator=(const RegisterStore&) = delete;

    // The slot list as the user reads it, runs of neighbours joined, e.g. "R0 1.2, 1.5–1.7".
    static std::string slotListText(uint8_t bank, const std::vector<uint8_t>& programs);
    // `name` as a register slot holds it: Lexicon characters, at most 12.
    static std::string registerName(const std::string& name);
    static bool isBlankName(const std::string& name);

    // ---- What the views read
    Published<std::optional<StoreRangeJob>>& rangeJob() { return rangeJob_; }
    bool isStoringRange() const { return rangeJob_.get().has_value(); }
    Published<std::optional<StoredRegisterNote>>& lastStored() { return lastStored_; }
    const std::optional<StoredRegisterNote>& lastStoredNote() const { return lastStored_.get(); }

    // ---- Commands; each reports a refusal in the session's error text
    // Stores the edited sound into `program` of `bank` (9 R0, 10 R1) under `name`.
    void storeInRegister(uint8_t bank, uint8_t program, const std::string& name);
    // Stores it back into the register slot it was opened from, when the device is known to hold it.
    void storeToOpenedRegister();
    // Stores it into each of `programs` under numbered names made from `name`.
    void storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name);
    // Stores `effect` into the offline bank; the edited sound, when it is `effect`, becomes clean.
    void storeInOfflineBank(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name);

    // ---- A range
    // Stores `effect` into `programs` of `bank` under `names`, slot by slot.
    void startRange(uint8_t bank, const PCMEffect& effect, const std::vector<uint8_t>& programs,
                    const std::vector<std::string>& names);

    // ---- A copy of a sound the session has not read yet
    const std::optional<PendingRegisterCopy>& pendingCopy() const { return pendingCopy_; }
    bool copyAwaits(const UUID& token) const { return pendingCopy_ && pendingCopy_->token == token; }
    void awaitCopy(PendingRegisterCopy copy) { pendingCopy_ = std::move(copy); }
    // The copy the read's reply completes; none waits after it.
    std::optional<PendingRegisterCopy> takeCopy() { return std::exchange(pendingCopy_, std::nullopt); }
    void forgetCopy() { pendingCopy_.reset(); }

    // ---- Confirmed stores
    // The device took `written` into the slot under `name`: the Library lists it and the dump
    // records hold it. Returns the slot's Library entry.
    PCMLibraryPreset recordRegisterContents(uint8_t bank, uint8_t program, const std::string& name,
                                            const std::string& algorithmName, const PCMEffect& written);
    // The same for a store (`name` empty keeps the effect's): counted, and the received bank renewed.
    void didStoreInRegister(uint8_t bank, uint8_t program, const std::string& name, const PCMEffect& written);
    void recordStore(uint8_t bank, uint8_t program);
    // Confirmed stores into `bank` so far.
    uint64_t storeGeneration(uint8_t bank) const;
    // The slots of `bank` stored after its count was `generation`.
    std::vector<uint8_t> programsStoredSince(uint8_t bank, uint64_t generation) const;

private:
    void continueRange();
    // The store of the edited sound `captured` was confirmed.
    void completeStoreOfCurrentEdit(const PCMEffect& captured, uint8_t bank, uint8_t program, const std::string& name);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterWrites& writes_;
    LibraryScans& scans_;
    RegisterBankCache& bankCache_;
    OfflineRegisters& offlineRegisters_;
    Published<std::optional<StoreRangeJob>> rangeJob_;
    Published<std::optional<StoredRegisterNote>> lastStored_;
    std::optional<PendingRegisterCopy> pendingCopy_;
    // Per bank a count, per slot the bank's count at its last store.
    std::map<uint8_t, uint64_t> bankGenerations_;
    std::map<uint8_t, std::map<uint8_t, uint64_t>> programGenerations_;
};

} // namespace ostrel
