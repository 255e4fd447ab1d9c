#include "editor/session/files/RestoredRecord.h"

#include "editor/session/core/PCMLibraryPreset.h"

namespace ostrel {

std::map<uint8_t, PCM91SnapshotBank> restoredOfflineRegisterBanks(const std::vector<PCM91SnapshotBank>& saved)
{
    std::map<uint8_t, PCM91SnapshotBank> banks;
    for (const auto& bank : saved) {
        if (!isRegisterBank(bank.logicalBank) || banks.count(bank.logicalBank))
            continue;
        PCM91SnapshotBank kept = bank;
        const auto slots = registerSlotEffects(bank.effects);
        kept.effects.assign(slots.begin(), slots.end());
        banks.emplace(bank.logicalBank, std::move(kept));
    }
    return banks;
}

std::vector<std::optional<PCM91ComparisonSnapshot>>
restoredComparisonSnapshots(const std::vector<PCM91ComparisonSnapshot>& saved, size_t slotCount)
{
    std::vector<std::optional<PCM91ComparisonSnapshot>> slots(slotCount);
    for (const auto& snapshot : saved)
        if (snapshot.slot >= 0 && size_t(snapshot.slot) < slots.size() && snapshot.hasValidBase())
            slots[size_t(snapshot.slot)] = snapshot;
    return slots;
}

} // namespace ostrel
