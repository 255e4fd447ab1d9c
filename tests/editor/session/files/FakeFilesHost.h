#pragma once

#include "../FakeDeviceLink.h"
#include "../FakeSessionContext.h"
#include "SoundNamed.h"

#include "editor/session/files/FilesHost.h"
#include "editor/session/files/SoundOpenings.h"
#include "platform/FileIO.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the files concern as a test sets it up, over the shared fake device: plain
// fields the test sets (the sound's origin, the banks, the Snapshots, the editor's state) and a
// record of what the classes asked (`calls`, in order, and the fields each request fills). Every
// member answers harmlessly, so a test sets only what it looks at.
class FakeFilesHost : public FilesHost, public FakeDeviceLink {
public:
    FakeFilesHost() = default;
    // A sound the saved record restores becomes `context`'s.
    explicit FakeFilesHost(FakeSessionContext& context) : context_(&context) {}

    // What was asked, in order: the offline mode's, the settings' and the restore's requests.
    std::vector<std::string> calls;

    // ---- The session file: its content is the snapshot set's name.
    std::string content = "Set A";
    std::vector<std::string> applied;
    std::function<void()> announce; // the editor announcing a change, once observed

    PersistedEditorSession recordSession(TimePoint savedAt) const override
    {
        PersistedEditorSession record;
        record.savedAt = savedAt;
        record.comparisonSnapshotSetName = content;
        return record;
    }
    void applySessionRecord(const PersistedEditorSession& record) override
    {
        applied.push_back(record.comparisonSnapshotSetName);
    }
    Subscription observeChanges(std::function<void()> changed) override
    {
        announce = std::move(changed);
        return Subscription([this] { announce = nullptr; });
    }

    // ---- Where the sound came from
    std::optional<PCMLibraryPreset> base; // the factory base and the sound's factory slot
    std::optional<PCMLibraryPreset> origin;

    std::optional<std::pair<uint8_t, uint8_t>> activeFactoryBase() const override
    {
        return base ? std::optional(std::pair(base->bank, base->program)) : std::nullopt;
    }
    std::optional<PCMLibraryPreset> currentSoundPresetLocation() const override { return base; }
    std::optional<PCMLibraryPreset> foundFactoryOrigin() const override { return origin; }

    // ---- The edited sound and its history
    std::optional<EditorHistoryState> beforeCreative;
    bool dirty = false;
    bool mixLocked = false;

    std::optional<EditorHistoryState> stateBeforeCreativeAction() const override { return beforeCreative; }
    bool isDirty() const override { return dirty; }
    bool controlsMixLocked() const override { return mixLocked; }
    void setControlsMixLocked(bool locked) override { mixLocked = locked; }
    void resetHistory() override { calls.push_back("history"); }

    // ---- Opening a sound
    std::vector<OpenedSound> adopted;
    std::map<std::pair<uint8_t, uint8_t>, PCMEffect> factory;
    std::vector<NativePresetRecallRequest> recalls;
    // The Device ID a backup keeps, over the one the session had.
    int device = 5;

    void adoptOpenedSound(const OpenedSound& sound) override { adopted.push_back(sound); }
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override
    {
        const auto found = factory.find({bank, program});
        return found == factory.end() ? std::nullopt : std::optional(found->second);
    }
    void dropStaleNativePresetRecall() override {}
    void recallNativePreset(NativePresetRecallRequest request) override { recalls.push_back(std::move(request)); }
    void setDeviceID(int id) override
    {
        FakeDeviceLink::setDeviceID(id);
        device = id;
    }

    // ---- The registers and the Library
    std::map<uint8_t, PCM91SnapshotBank> received;
    std::map<uint8_t, PCM91SnapshotBank> offlineBanks; // as edited offline
    std::optional<std::vector<PCM91SnapshotBank>> orderedOfflineBanks;
    std::map<std::pair<uint8_t, uint8_t>, PCMEffect> registers;
    std::optional<std::vector<PCM91SnapshotBank>> libraryBanks;
    std::vector<std::string> libraryStatuses;

    const std::map<uint8_t, PCM91SnapshotBank>& receivedRegisterBanks() const override { return received; }
    const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const override { return offlineBanks; }
    std::optional<std::vector<PCM91SnapshotBank>> orderedOfflineRegisterBanks() const override
    {
        return orderedOfflineBanks;
    }
    void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) override
    {
        offlineBanks = std::move(banks);
    }
    void prepareOfflineRegisterBanks() override { calls.push_back("banks"); }
    std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const override
    {
        const auto found = registers.find({bank, program});
        return found == registers.end() ? std::nullopt : std::optional(found->second);
    }
    void showBackupInLibrary(const std::vector<PCM91SnapshotBank>& banks) override { libraryBanks = banks; }
    void setLibraryStatus(const std::string& text) override { libraryStatuses.push_back(text); }
    void acceptEffectBankDump(const PCMEffectBankDump&) override {}

    // ---- Comparison snapshots
    std::vector<std::optional<PCM91ComparisonSnapshot>> slots = std::vector<std::optional<PCM91ComparisonSnapshot>>(24);
    std::string setName = "Set A";
    std::optional<PCMLibraryPreset> snapshotBase; // what the snapshots say for any sound

    const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const override { return slots; }
    const std::string& comparisonSnapshotSetName() const override { return setName; }
    void loadComparisonSnapshotSet(const PCM91SnapshotSet&) override {}
    void restoreComparisonSnapshots(const std::string& name,
                                    std::vector<std::optional<PCM91ComparisonSnapshot>> restored) override
    {
        setName = name;
        slots = std::move(restored);
    }
    std::optional<PCMLibraryPreset> uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                                                       const std::vector<PCM91ComparisonSnapshot>&) const override
    {
        return sound ? snapshotBase : std::nullopt;
    }

    // ---- Restoring a saved session
    std::optional<PCMEffect> baseline;
    std::optional<PCMLibraryPreset> returnLocation;
    bool keptEdit = false;

    void restoreSound(const std::optional<PCMEffect>& sound, const std::optional<PCMEffect>& loadedBaseline,
                      const std::optional<PCMEffect>& modified) override
    {
        if (context_) {
            context_->sound = sound;
            context_->savedModified = modified;
        }
        baseline = loadedBaseline;
        calls.push_back("sound");
    }
    void restoreFoundFactoryOrigin(const PCMEffect&, const PCMLibraryPreset& preset) override
    {
        origin = preset;
        calls.push_back("origin");
    }
    void restoreSourceProduct(PCMProductID product) override
    {
        if (context_)
            context_->history.sourceProduct = product;
    }
    void restoreProvenance(const std::optional<PCMLibraryPreset>& location) override
    {
        returnLocation = location;
        calls.push_back("provenance");
    }
    void forgetDeviceMetadata(const std::string& status) override { calls.push_back("forget: " + status); }
    void rebuildMetadata(bool fromMap) override { calls.push_back(fromMap ? "rebuild from map" : "rebuild"); }
    void keepEditForStartupRead() override { keptEdit = true; }

    // ---- Offline mode: switching it goes to the device's own flag.
    void setOfflineMode(bool on) override { offline = on; }
    void stopDeviceWork() override { calls.push_back("stop"); }
    void takeSoundMetadataFromMap() override { calls.push_back("map"); }
    void keepSoundForRecovery() override { calls.push_back("keep"); }
    void rearmReadsForRoute() override { calls.push_back("rearm"); }

    // ---- The device settings
    void deviceIDChanged(uint8_t deviceID) override { calls.push_back("device ID " + std::to_string(deviceID)); }
    void followTurnedOff() override { calls.push_back("follow off"); }

private:
    FakeSessionContext* context_ = nullptr;
};

} // namespace ostrel
