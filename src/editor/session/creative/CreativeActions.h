#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/creative/CreativePendingActions.h"
#include "platform/Published.h"
#include "protocol/PCMParameterValue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class CreativeHost;
class CreativeStartup;
class RandomParameters;

// The Creative row's actions (Random FX, Wild FX, Random Parameters) while they own the editor,
// and the start-up question that comes before one started during the start-up read.
//
// Phases of one Creative action, each at most once at a time:
//   asking (the start-up question) -> reading the state for Undo -> loading
//   waiting for a Library load (deferred start, bounded) -> loading
//   probing (VOR 91 identification, bounded) -> loading
//   loading (the random preset's Program Change and read) -> applying the final scalars -> idle
// A failure in loading or applying ends the transaction; when it started from a sound the device
// can be put back into exactly, the session restores that sound. Random Parameters waiting for
// the device's state is parked here too: it holds Undo but does not make the row busy.
// Offline, Wild FX opens a factory preset from the device map and varies it in the editor: no
// transaction and no undo step.
//
// The row is busy and Undo/Redo are held while any of these is pending. Called by the session's
// Creative commands, by reading (a read armed for a Creative load, a failed read, the start-up
// read's end), by supersession and by the Undo availability; main thread only.
class CreativeActions {
public:
    // `owner` announces the published changes; all outlive the actions (the session owns them).
    // A start waits behind the start-up question, a loading Library preset or an unsettled
    // selection in `startup`; `randomParameters` draws the preset and randomizes Wild FX.
    CreativeActions(SessionContext& context, DeviceLink& link, CreativeHost& host, ObservableObject& owner,
                    CreativeStartup& startup, RandomParameters& randomParameters);
    CreativeActions(const CreativeActions&) = delete;
    CreativeActions& operator=(const CreativeActions&) = delete;

    // ---- What the views read
    Published<bool>& controlsMixLocked() { return controlsMixLocked_; }
    Published<bool>& busy() { return busy_; }
    bool isBusy() const { return busy_.get(); }
    Published<std::optional<StartupCreativeRandomDecision>>& startupQuestion() { return startupQuestion_; }
    const std::optional<StartupCreativeRandomDecision>& pendingStartupQuestion() const
    {
        return startupQuestion_.get();
    }
    // Undo and Redo wait while a Creative action, its question, its wait or its probe is pending.
    bool holdsUndo() const;
    // The lock that keeps the edited Controls Mix across recalls and every Random mode.
    void lockControlsMix(bool locked);

    // ---- Random FX and Wild FX
    static std::string title(CreativeRandomKind kind);
    // Starts `kind`; with `recordsHistory` it becomes one undo step and needs a start the device
    // can be put back into; with `asksAtStartup` a start during the start-up read asks first.
    // The preset it selected; none when it waits, was refused or found no candidate.
    std::optional<PCMLibraryPreset> start(CreativeRandomKind kind, double fadeDuration, std::function<void()> onLoaded,
                                          bool recordsHistory, bool asksAtStartup);
    // Random FX; offline, a factory preset from the device map opened in the editor only (no undo
    // step). The preset it selected or opened.
    std::optional<PCMLibraryPreset> randomFX(double fadeDuration, std::function<void()> onLoaded);
    // Wild FX; offline, a factory preset from the device map varied in the editor only (no undo
    // step). The preset it selected or opened.
    std::optional<PCMLibraryPreset> wildFX(double fadeDuration, std::function<void()> onLoaded);
    // `factory` less `excluding`: P0-P4, and P5-P8 only where the device can reselect them.
    static std::vector<PCMLibraryPreset> presetCandidates(std::vector<PCMLibraryPreset> factory,
                                                          bool includingProtectedBanks,
                                                          const std::optional<std::string>& excluding);
    // A factory preset other than the loaded one, for the actions without the device.
    std::optional<PCMLibraryPreset> randomOfflinePreset();
    // Selects a random factory preset (the developer's choice when it is a candidate) and loads it;
    // `completion` learns whether the locked Controls Mix was kept.
    std::optional<PCMLibraryPreset> loadRandomPreset(std::optional<PCMParameterValue> locked,
                                                     std::function<void(bool lockApplied)> completion);
    // The preset of `id` is in the editor: Random FX sends it, Wild FX varies it first.
    void presetLoaded(const UUID& id, bool lockApplied, const std::function<void()>& onLoaded, double fadeDuration);
    // The device can be put back into `state` exactly.
    bool canRestoreExactly(const EditorHistoryState& state) const;
    // The Controls Mix a load keeps while the lock is on, and a sound with it.
    std::optional<PCMParameterValue> lockedControlsMix() const;
    static PCMEffect withControlsMix(const PCMEffect& effect, const std::optional<PCMParameterValue>& value);
    static std::optional<PCMLibraryPreset> matchingPreset(uint8_t bank, uint8_t program,
                                                          const std::vector<PCMLibraryPreset>& presets);

    // ---- Ends of an action that failed or was overtaken
    void failFinalState(const UUID& id, const std::string& reason);
    // The read of the action's preset failed; false when it was not the action's read.
    bool recoverAfterReadFailure(const std::optional<UUID>& readToken, std::optional<uint64_t> generation,
                                 const std::string& reason);
    void recoverAfterMetadataFailure(const UUID& id, const std::string& reason);
    // The front panel selected another program while the final sound went out.
    void cancelFinalStateForExternalProgramChange();

    // ---- The transaction: a random preset loaded, then the final sound sent
    const std::optional<PendingCreativeRandomTransaction>& transaction() const { return transaction_; }
    // The pending transaction is `id` (and in `phase`, when given).
    bool isTransaction(const UUID& id, std::optional<CreativeRandomPhase> phase = std::nullopt) const;
    UUID beginTransaction(CreativeRandomKind kind, const EditorHistoryState& before, bool recordsHistory, int deviceID);
    // The Program Change for `preset` went out as `wireBank`: the transaction waits for that
    // slot's Current Edit Buffer, read for the load `loadGeneration`.
    void bindTransaction(const UUID& id, const PCMLibraryPreset& preset, uint8_t wireBank, uint64_t loadGeneration);
    // A read of the load `generation` was armed (or, with none, put off until the lane is quiet).
    void expectRead(std::optional<uint64_t> generation, const std::optional<UUID>& token);
    // The loaded preset's Current Edit Buffer as the device sent it.
    void takeLoadedSound(const PCMEffect& sound);
    // Loading is over: the final scalar values go out. False when `id` is no longer loading.
    bool beginFinalState(const UUID& id);
    // Ends the pending transaction (only `id`, when given) and returns it.
    std::optional<PendingCreativeRandomTransaction> endTransaction(const std::optional<UUID>& id = std::nullopt);
    // A read took over from the transaction `id`: it ends, and Undo and Redo are offered again.
    void retireTransactionForRead(const std::optional<UUID>& id);

    // ---- A start parked behind the start-up read's question
    const std::optional<PendingStartupCreativeRandomAction>& startupAction() const { return startupAction_; }
    void askAtStartup(PendingStartupCreativeRandomAction action);
    // The question is answered or withdrawn; the action stays parked.
    void withdrawStartupQuestion() { startupQuestion_ = std::nullopt; }
    void expectStartupRead(const UUID& token);
    std::optional<PendingStartupCreativeRandomAction> takeStartupAction();
    // The start parked behind the start-up question, or Random Parameters, waits for the read `token`.
    bool waitsForStartupRead(const UUID& token) const;
    // The read `token` that the parked start waited for failed: it is not started. False when it
    // did not wait for that read.
    bool startupReadFailed(const UUID& token, const std::string& reason);

    // ---- Random Parameters waiting for the device's state
    const std::optional<PendingStartupRandomParametersAction>& startupRandomParameters() const
    {
        return startupRandomParameters_;
    }
    void parkRandomParameters(PendingStartupRandomParametersAction action);
    void expectRandomParametersRead(const std::optional<UUID>& token);
    std::optional<PendingStartupRandomParametersAction> takeRandomParameters();

    // ---- A start waiting for the selected Library preset to finish loading
    const std::optional<PendingCreativeRandomStart>& deferredStart() const { return deferredStart_; }
    void deferStart(PendingCreativeRandomStart start);
    std::optional<PendingCreativeRandomStart> takeDeferredStart();

    // ---- The VOR 91 identification a start waits for
    const std::optional<PendingCreativeProductProbe>& probe() const { return probe_; }
    void startProbe(PendingCreativeProductProbe probe);
    std::optional<PendingCreativeProductProbe> takeProbe();

    // ---- Choices that shape the actions
    bool isControlsMixLocked() const { return controlsMixLocked_.get(); }
    void setControlsMixLocked(bool locked) { controlsMixLocked_ = locked; }
    // A developer's choice of the factory preset the actions load, when it is a candidate.
    const std::optional<PCMLibraryPreset>& presetChoice() const { return presetChoice_; }
    void choosePreset(std::optional<PCMLibraryPreset> preset) { presetChoice_ = std::move(preset); }

private:
    struct Failure;

    // The row is busy exactly while one of the Creative starts or actions is pending.
    void refreshBusy();
    bool keepLockedControlsMix(const std::optional<PCMParameterValue>& locked);
    void sendFinalSound(const UUID& id, const std::string& status, std::function<void()> onLoaded, double fadeDuration);
    // Ends the action with one undo step when it records one.
    void complete(const UUID& id);
    // Ends the pending transaction; when `recovers`, puts the editor and the device back to its
    // start. `beforeTexts` runs before the texts when there is nothing to go back to.
    void endFailed(const Failure& failure, const std::string& reason, bool recovers,
                   const std::function<void(const std::string& title)>& beforeTexts = {});

    SessionContext& context_;
    DeviceLink& link_;
    CreativeHost& host_;
    CreativeStartup& startup_;
    RandomParameters& randomParameters_;
    Published<bool> controlsMixLocked_;
    Published<bool> busy_;
    Published<std::optional<StartupCreativeRandomDecision>> startupQuestion_;
    std::optional<PendingCreativeRandomTransaction> transaction_;
    std::optional<PendingStartupCreativeRandomAction> startupAction_;
    std::optional<PendingStartupRandomParametersAction> startupRandomParameters_;
    std::optional<PendingCreativeRandomStart> deferredStart_;
    std::optional<PendingCreativeProductProbe> probe_;
    std::optional<PCMLibraryPreset> presetChoice_;
};

} // namespace ostrel
