#include "editor/session/wiring/EditorSessionRegisterStoreEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/EffectComparisons.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include <algorithm>
#include <utility>
#include "editor/session/reading/ManualRead.h"

namespace ostrel {

std::optional<PCMEffect> EditorSessionRegisterStoreEditor::dumpedRegisterEffect(uint8_t bank, uint8_t program) const
{
    return parts_.registerBankCache.dumpedEffect(bank, program);
}

void EditorSessionRegisterStoreEditor::registerSlotWritten(uint8_t bank, uint8_t program, const PCMEffect& effect)
{
    parts_.registerBankCache.slotWritten(bank, program, effect);
}

void EditorSessionRegisterStoreEditor::recordLibrarySlot(const PCMLibraryPreset& entry)
{
    parts_.libraryScans.presets().modify([&](auto& presets) {
        auto it = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
            return p.bank == entry.bank && p.program == entry.program;
        });
        if (it != presets.end())
            *it = entry;
        else
            presets.push_back(entry);
    });
}

void EditorSessionRegisterStoreEditor::showLibraryStatus(const std::string& text)
{
    parts_.libraryScans.status().setIfChanged(text);
}

const std::optional<PCMLibraryPreset>& EditorSessionRegisterStoreEditor::loadedLibraryPreset() const
{
    return parts_.identity.soundIdentity().loadedLibraryPreset();
}

void EditorSessionRegisterStoreEditor::setLoadedLibraryPreset(const PCMLibraryPreset& preset)
{
    parts_.identity.soundIdentity().setLoadedLibraryPreset(preset);
}

const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionRegisterStoreEditor::offlineRegisterBanks() const
{
    return parts_.offlineRegisters.banks().get();
}

void EditorSessionRegisterStoreEditor::setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    parts_.offlineRegisters.setBanks(std::move(banks));
}

void EditorSessionRegisterStoreEditor::ensureOfflineRegisterBanks()
{
    parts_.filesHost.prepareOfflineRegisterBanks();
}

bool EditorSessionRegisterStoreEditor::offlineSendRuns() const
{
    return parts_.offlineRegisters.send().get().has_value();
}

std::optional<PCMLibraryPreset> EditorSessionRegisterStoreEditor::confirmedRegisterPreset() const
{
    return parts_.identity.soundIdentity().confirmedRegisterSnapshotPreset();
}

bool EditorSessionRegisterStoreEditor::bankWasReceived(uint8_t bank) const
{
    return parts_.registerBankCache.receivedBanks().count(bank) > 0;
}

void EditorSessionRegisterStoreEditor::renewReceivedBank(uint8_t bank)
{
    parts_.registerBankCache.renewReceivedBank(bank);
}

void EditorSessionRegisterStoreEditor::noteStoredSound(const PCMEffect& stored)
{
    const auto& baseline = parts_.identity.soundIdentity().loadedEffectBaseline();
    if (!baseline || (*baseline != stored && !isSameSound(*baseline, stored, session_.deviceMap())))
        session_.setSavedModifiedEffect(stored);
}

void EditorSessionRegisterStoreEditor::adoptStoredSound(const PCMEffect& stored)
{
    session_.setEffect(stored);
    parts_.identity.soundIdentity().setLoadedEffectBaseline(stored);
    session_.setIsDirty(false);
}

std::optional<PCMEffect> EditorSessionRegisterStoreEditor::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return parts_.offlineRegisters.effect(bank, program);
}

std::optional<PCMEffect> EditorSessionRegisterStoreEditor::factoryEffect(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

void EditorSessionRegisterStoreEditor::readDeviceState()
{
    parts_.reading.manualRead().read();
}

void EditorSessionRegisterStoreEditor::registerSlotRenamed(const PCMLibraryPreset& renamed)
{
    parts_.libraryScans.presets().modify([&](auto& presets) {
        auto it = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
            return p.bank == renamed.bank && p.program == renamed.program;
        });
        if (it != presets.end())
            *it = renamed;
    });
    parts_.registerBankCache.slotRenamed(renamed.bank, renamed.program, renamed.name);
}

void EditorSessionRegisterStoreEditor::adoptDumpSender(const PCMSysExHeader& header)
{
    auto& s = session_;
    s.adoptSourceProduct(header.product);
    if (header.deviceID < 127)
        s.parts().files.settings().setDeviceID(header.deviceID);
}

void EditorSessionRegisterStoreEditor::receivedBanksChanged()
{
    parts_.offlineRegisters.refreshAwaitingSend();
}

void EditorSessionRegisterStoreEditor::refreshSnapshotStatus()
{
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

std::error_code EditorSessionRegisterStoreEditor::writeFile(const std::filesystem::path& file,
                                                            std::span<const uint8_t> bytes)
{
    return session_.writeFile(file, bytes);
}

} // namespace ostrel
