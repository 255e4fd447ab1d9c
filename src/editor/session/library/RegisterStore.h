#pragma once

#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/SessionContext.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The last store of an edit loaded from a Library preset, shown next to that preset.
struct StoredRegisterNote {
    std::string basePresetID; // the id of the preset the edit was loaded from
    std::string originalName; // that preset's name
    std::string location;     // the destination's slot label, e.g. R0 1.2
    std::string name;         // the name stored into the slot
    friend bool operator==(const StoredRegisterNote&, const StoredRegisterNote&) = default;
};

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
    friend bool operator==(const PendingRegisterCopy&, const PendingRegisterCopy&) = default;
};

// What the session records of its stores into R0/R1: the store of the edited sound into a range of
// slots, the copy waiting for the read of its sound, the last store of an edit loaded from the
// Library, and per bank and slot the count of confirmed stores, so a bank dump requested before a
// store does not overwrite the slot.
//
// Phases of a range: idle -> writing slot k of n (one register write at a time; the first slot
// confirmed is the store of the edited sound, the later ones only the Library's bookkeeping) ->
// stored, or stopped at the first slot that failed.
//
// Called by the store and copy commands, the Current Edit Buffer reply (the copied sound arrived),
// whatever takes the device from a read (the copy is forgotten), the bank dumps (which slots were
// stored since their request) and the Library views; main thread only.
class RegisterStore {
public:
    // What a range asks of the session as its slots are confirmed. The root implements it.
    class Editor {
    public:
        virtual ~Editor() = default;
        // The first slot holds the edited sound: it becomes the clean baseline.
        virtual void storedCurrentEdit(const PCMEffect& effect, uint8_t bank, uint8_t program,
                                       const std::string& name) = 0;
        // A later slot holds it too: the Library records the slot.
        virtual void storedSlot(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name) = 0;
    };

    // `owner` announces the published changes; all four outlive the store (the session owns them).
    RegisterStore(SessionContext& context, Editor& editor, RegisterWrites& writes, ObservableObject& owner);
    RegisterStore(const RegisterStore&) = delete;
    RegisterStore& operator=(const RegisterStore&) = delete;

    // The slot list as the user reads it, runs of neighbours joined, e.g. "R0 1.2, 1.5–1.7".
    static std::string slotListText(uint8_t bank, const std::vector<uint8_t>& programs);

    // ---- What the views read
    Published<std::optional<StoreRangeJob>>& rangeJob() { return rangeJob_; }
    bool isStoringRange() const { return rangeJob_.get().has_value(); }
    Published<std::optional<StoredRegisterNote>>& lastStored() { return lastStored_; }
    const std::optional<StoredRegisterNote>& lastStoredNote() const { return lastStored_.get(); }

    // ---- A range
    // Stores `effect` into `programs` of `bank` under `names`, slot by slot.
    void storeRange(uint8_t bank, const PCMEffect& effect, const std::vector<uint8_t>& programs,
                    const std::vector<std::string>& names);

    // ---- A copy of a sound the session has not read yet
    const std::optional<PendingRegisterCopy>& pendingCopy() const { return pendingCopy_; }
    bool copyAwaits(const UUID& token) const { return pendingCopy_ && pendingCopy_->token == token; }
    void awaitCopy(PendingRegisterCopy copy) { pendingCopy_ = std::move(copy); }
    // The copy the read's reply completes; none waits after it.
    std::optional<PendingRegisterCopy> takeCopy() { return std::exchange(pendingCopy_, std::nullopt); }
    void forgetCopy() { pendingCopy_.reset(); }

    // ---- Confirmed stores
    void recordStore(uint8_t bank, uint8_t program);
    // Confirmed stores into `bank` so far.
    uint64_t storeGeneration(uint8_t bank) const;
    // The slots of `bank` stored after its count was `generation`.
    std::vector<uint8_t> programsStoredSince(uint8_t bank, uint64_t generation) const;

private:
    void continueRange();

    SessionContext& context_;
    Editor& editor_;
    RegisterWrites& writes_;
    Published<std::optional<StoreRangeJob>> rangeJob_;
    Published<std::optional<StoredRegisterNote>> lastStored_;
    std::optional<PendingRegisterCopy> pendingCopy_;
    // Per bank a count, per slot the bank's count at its last store.
    std::map<uint8_t, uint64_t> bankGenerations_;
    std::map<uint8_t, std::map<uint8_t, uint64_t>> programGenerations_;
};

} // namespace ostrel
