#pragma once

#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

// What the store, copy and rename commands ask of the session about the register slots: the
// effects the bank dumps and writes left there, the Library's list, the preset being edited and
// the offline registers. Their editors extend it; the root implements it once for all of them.
class RegisterSlotsEditor {
public:
    virtual ~RegisterSlotsEditor() = default;

    // The effect a bank dump or a confirmed write left in the slot; none when the session has none.
    virtual std::optional<PCMEffect> dumpedRegisterEffect(uint8_t bank, uint8_t program) const = 0;
    // The device took `effect` into the slot: the dump records and the received bank hold it now.
    virtual void registerSlotWritten(uint8_t bank, uint8_t program, const PCMEffect& effect) = 0;
    // Puts `entry` into the Library's list in place of the slot's earlier entry.
    virtual void recordLibrarySlot(const PCMLibraryPreset& entry) = 0;
    virtual void showLibraryStatus(const std::string& text) = 0;
    // The Library preset the edited sound was loaded from.
    virtual const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const = 0;
    virtual void setLoadedLibraryPreset(const PCMLibraryPreset& preset) = 0;
    // The registers Offline mode edits; setting them also marks the slots that differ from the PCM.
    virtual const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const = 0;
    virtual void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) = 0;
};

} // namespace ostrel
