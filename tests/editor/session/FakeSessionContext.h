#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

// Where the edited sound came from, as a test sets it: every baseline a concern set is kept too.
struct FakeSoundRecord : SoundRecord {
    std::optional<PCMLibraryPreset> loaded;
    std::optional<PCMEffect> baseline;
    std::vector<PCMEffect> baselines;
    std::optional<PCMLibraryPreset> factoryBase;
    std::optional<PCMLibraryPreset> restorable; // wherever a state came from

    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const override { return loaded; }
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset) override { loaded = std::move(preset); }
    const std::optional<PCMEffect>& loadedEffectBaseline() const override { return baseline; }
    void setLoadedEffectBaseline(std::optional<PCMEffect> sound) override
    {
        if (sound)
            baselines.push_back(*sound);
        baseline = std::move(sound);
    }
    std::optional<PCMLibraryPreset> activeFactoryBasePreset() const override { return factoryBase; }
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState&) const override
    {
        return restorable;
    }
};

// The session as a concern sees it: a virtual clock, delayed work (cancellable or not) run by
// advance(), the cards' parameter names, a device that settles when the test says so, the edited
// sound, its modified mark, its record and the state Undo would record, the device map (none unless
// the test gives one), the Device ID, MIDI channel and request timings as the test sets them, an
// operation gate the test opens or closes, files written for real unless the test fails them, and
// the texts the user would read. Whatever a concern asks of the rest of the session it is counted.
class FakeSessionContext : public SessionContext {
public:
    Seconds clock = 100;
    bool settled = true;
    bool operationsAllowed = true;
    bool editable = true; // the edit gate
    std::vector<EditorParameterMetadata> metadata;
    std::optional<PCMEffect> sound;
    std::vector<PCMEffect> soundsSet; // every sound a concern put into the editor, in order
    PCMProductID product = PCMProductID::pcm91;
    std::shared_ptr<const DeviceMap> map;
    int device = 0;
    int channel = 1;
    EditorSessionTimings sessionTimings;
    std::multimap<Seconds, std::function<void()>> pending;
    std::vector<std::string> statuses;
    std::optional<std::string> shownStatus;
    std::vector<std::string> errors;
    std::optional<std::string> alert; // the error shown now
    std::vector<std::string> logLines;
    // How often the concern said the edited sound changed.
    int editedSoundChanges = 0;
    int deviceBusyChanges = 0;
    uint64_t tokens = 0;
    // ---- The edited sound around the concern
    std::optional<bool> modified; // none until a concern marks the sound
    std::optional<PCMEffect> savedModified;
    FakeSoundRecord record;
    EditorHistoryState history; // what an Undo step would record now
    int historiesForgotten = 0;
    int snapshotsLeft = 0;
    int snapshotStatusRefreshes = 0;
    // The Controls Mix lock marks the sound it keeps while it is set.
    std::optional<std::string> mixLockMark;
    // Files: every write asked for is counted; each one not refused with `writeError` is kept,
    // and reaches the disk only with `writesToDisk`.
    int writes = 0;
    std::error_code writeError;
    bool writesToDisk = false;
    std::vector<std::filesystem::path> filesWritten;
    // ---- The edited algorithm's description
    ParameterKeySet allowedKeys{{2, 0}, {2, 1}};
    int liveMetadataForgotten = 0;
    int softRowDescriptorsCleared = 0;
    int displayTextChanges = 0;

    Seconds now() const override { return clock; }
    TimePoint date() const override { return TimePoint{std::chrono::seconds(int64_t(clock))}; }
    void after(Seconds delay, std::function<void()> work) override { pending.emplace(clock + delay, std::move(work)); }
    WorkItem afterCancellable(Seconds delay, std::function<void()> work) override
    {
        return queue_.asyncAfter(delay, std::move(work));
    }
    const std::vector<EditorParameterMetadata>& parameterMetadata() const override { return metadata; }
    bool deviceHasSettled() const override { return settled; }
    const std::optional<PCMEffect>& effect() const override { return sound; }
    void setEffect(std::optional<PCMEffect> effect) override
    {
        if (effect)
            soundsSet.push_back(*effect);
        sound = std::move(effect);
    }
    void setModified(bool value) override { modified = value; }
    const std::optional<PCMEffect>& savedModifiedEffect() const override { return savedModified; }
    PCMEffect withControlsMixLock(const PCMEffect& effect) const override
    {
        PCMEffect kept = effect;
        if (mixLockMark)
            kept.name += *mixLockMark;
        return kept;
    }
    SoundRecord& soundRecord() override { return record; }
    EditorHistoryState currentState() const override { return history; }
    void forgetEditHistory() override { ++historiesForgotten; }
    void leaveComparisonSnapshot() override { ++snapshotsLeft; }
    void refreshSnapshotStatus() override { ++snapshotStatusRefreshes; }
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override
    {
        ++writes;
        if (writeError)
            return writeError;
        filesWritten.push_back(file);
        return writesToDisk ? writeFileAtomically(file, bytes) : std::error_code();
    }
    ParameterKeySet transitionAllowedKeys(const PCMEffect&, const PCMEffect&) const override { return allowedKeys; }
    void forgetLiveMetadata() override { ++liveMetadataForgotten; }
    void clearSoftRowDescriptors() override { ++softRowDescriptorsCleared; }
    PCMProductID sourceProduct() const override { return product; }
    std::shared_ptr<const DeviceMap> deviceMap() const override { return map; }
    int deviceID() const override { return device; }
    int midiChannel() const override { return channel; }
    const EditorSessionTimings& timings() const override { return sessionTimings; }
    bool canStartOperation(const std::string&) override { return operationsAllowed; }
    bool canEditParameters() override { return editable; }
    UUID makeToken() override
    {
        std::array<uint8_t, 16> bytes{};
        const uint64_t n = ++tokens;
        for (int i = 0; i < 8; ++i)
            bytes[15 - i] = uint8_t(n >> (8 * i));
        return UUID{bytes};
    }
    void showStatus(const std::string& text) override
    {
        statuses.push_back(text);
        shownStatus = text;
    }
    const std::optional<std::string>& status() const override { return shownStatus; }
    void showError(const std::string& text) override
    {
        errors.push_back(text);
        alert = text;
    }
    void addError(const std::string& text) override
    {
        errors.push_back(text);
        alert = withFurtherError(alert, text);
    }
    void clearError() override { alert.reset(); }
    void log(const std::string& line) override { logLines.push_back(line); }
    void editedSoundChanged() override { ++editedSoundChanges; }
    void deviceBusyChanged() override { ++deviceBusyChanges; }
    void displayTextsChanged() override { ++displayTextChanges; }
    bool logged(const std::string& line) const
    {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    void advance(Seconds seconds)
    {
        const Seconds end = clock + seconds;
        while (!pending.empty() && pending.begin()->first <= end) {
            auto due = pending.extract(pending.begin());
            clock = due.key();
            due.mapped()();
        }
        clock = end;
    }

private:
    // Hands out the cancellable items; what it schedules waits in `pending` with the rest.
    class Queue final : public MainQueue {
    public:
        explicit Queue(FakeSessionContext& owner) : owner_(owner) {}
        Seconds now() const override { return owner_.clock; }
        bool isMainThread() const override { return true; }

    protected:
        void schedule(Seconds deadline, std::function<void()> work) override
        {
            owner_.pending.emplace(deadline, std::move(work));
        }

    private:
        FakeSessionContext& owner_;
    };
    Queue queue_{*this};
};

} // namespace ostrel
