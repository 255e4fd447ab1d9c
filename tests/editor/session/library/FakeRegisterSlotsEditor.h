#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the register store, copies and renames as a test sets it up: the dumped
// slot effects, the Library's list, the loaded preset, the offline bank and the device's slots by
// Program Change, and every slot the device was said to take.
class FakeRegisterSlotsEditor : public RegisterStore::Editor,
                                public RegisterCopies::Editor,
                                public RegisterRenames::Editor,
                                public FakeDeviceLink {
public:
    FakeRegisterSlotsEditor()
    {
        unavailableReason = [](bool, bool) { return std::string("no MIDI output is selected"); };
    }

    static std::string id(uint8_t bank, uint8_t program) { return PCMLibraryPreset{bank, program, {}, {}}.id(); }

    bool sendRuns = false;
    std::map<std::string, PCMEffect> dumped;                // by slot id
    std::vector<std::pair<std::string, PCMEffect>> written; // slot id, effect, in order
    std::vector<PCMLibraryPreset> library;
    std::vector<std::string> libraryStatuses;
    std::optional<PCMLibraryPreset> loaded;
    std::optional<PCMLibraryPreset> confirmed;
    std::map<uint8_t, PCM91SnapshotBank> offlineBanks;
    std::map<uint8_t, PCM91SnapshotBank> received;
    std::vector<uint8_t> renewed;             // banks whose dump date and saved copy were renewed
    std::vector<PCMEffect> noted;             // stored sounds offered as the saved modified sound
    std::vector<PCMEffect> adopted;           // stored sounds that became the clean edited sound
    std::map<std::string, PCMEffect> factory; // by slot id
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> selections; // label, sent
    bool selectable = true;
    std::string selectionLabel;
    int reads = 0;

    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const
    {
        for (const auto& preset : library)
            if (preset.bank == bank && preset.program == program)
                return &preset;
        return nullptr;
    }

    std::optional<PCMEffect> dumpedRegisterEffect(uint8_t bank, uint8_t program) const override
    {
        const auto it = dumped.find(id(bank, program));
        return it == dumped.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
    }
    void registerSlotWritten(uint8_t bank, uint8_t program, const PCMEffect& effect) override
    {
        dumped[id(bank, program)] = effect;
        written.emplace_back(id(bank, program), effect);
        received[bank].logicalBank = bank;
    }
    void recordLibrarySlot(const PCMLibraryPreset& preset) override
    {
        for (auto& listed : library)
            if (listed.bank == preset.bank && listed.program == preset.program) {
                listed = preset;
                return;
            }
        library.push_back(preset);
    }
    void showLibraryStatus(const std::string& text) override { libraryStatuses.push_back(text); }
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const override { return loaded; }
    void setLoadedLibraryPreset(const PCMLibraryPreset& preset) override { loaded = preset; }
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override { return offlineBanks; }
    void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override
    {
        offlineBanks = std::move(banks);
    }

    void ensureOfflineRegisterBanks() override
    {
        if (offlineBanks.empty())
            for (uint8_t bank : {uint8_t(9), uint8_t(10)})
                offlineBanks[bank] =
                    PCM91SnapshotBank{bank, "R", {}, std::vector<PCMEffect>(50, PCMEffect::emptyRegister())};
    }
    bool offlineSendRuns() const override { return sendRuns; }
    std::optional<PCMLibraryPreset> confirmedRegisterPreset() const override { return confirmed; }
    bool bankWasReceived(uint8_t bank) const override { return received.count(bank) > 0; }
    void renewReceivedBank(uint8_t bank) override { renewed.push_back(bank); }
    void noteStoredSound(const PCMEffect& stored) override { noted.push_back(stored); }
    void adoptStoredSound(const PCMEffect& stored) override { adopted.push_back(stored); }

    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override
    {
        const auto it = offlineBanks.find(bank);
        if (it == offlineBanks.end() || program >= it->second.effects.size() || !it->second.effects[program].isValid())
            return std::nullopt;
        return it->second.effects[program];
    }
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override
    {
        const auto it = factory.find(id(bank, program));
        return it == factory.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
    }
    // A selectable bank goes on the wire as it is numbered; its Program Change waits for the test,
    // kept with the label its bank was asked for.
    std::optional<uint8_t> wireBank(uint8_t bank, uint8_t, const std::string& label) override
    {
        if (!selectable)
            return std::nullopt;
        selectionLabel = label;
        return bank;
    }
    void selectProgram(uint8_t, uint8_t, std::function<void(const std::optional<std::string>& error)> done) override
    {
        selections.emplace_back(selectionLabel, [done = std::move(done)](const std::string& error) {
            done(error.empty() ? std::nullopt : std::optional(error));
        });
    }
    void readDeviceState() override { ++reads; }

    void registerSlotRenamed(const PCMLibraryPreset& renamed) override
    {
        for (auto& listed : library)
            if (listed.bank == renamed.bank && listed.program == renamed.program)
                listed = renamed;
        if (auto it = dumped.find(renamed.id()); it != dumped.end())
            it->second.name = renamed.name;
    }
};

} // namespace ostrel
