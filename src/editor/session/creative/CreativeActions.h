#pragma once

#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/SessionContext.h"
#include "editor/session/creative/CreativePendingActions.h"
#include "platform/Published.h"

#include <optional>

namespace ostrel {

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
//
// The row is busy and Undo/Redo are held while any of these is pending. Called by the session's
// Creative commands, by reading (a read armed for a Creative load, a failed read, the start-up
// read's end), by supersession and by the Undo availability; main thread only.
class CreativeActions {
public:
    // `owner` announces the published changes; both outlive the actions (the session owns all three).
    CreativeActions(SessionContext& context, ObservableObject& owner);
    CreativeActions(const CreativeActions&) = delete;
    CreativeActions& operator=(const CreativeActions&) = delete;

    // ---- What the views read
    Published<bool>& controlsMixLocked() { return controlsMixLocked_; }
    Published<bool>& busy() { return busy_; }
    bool isBusy() const { return busy_.get(); }
    Published<std::optional<StartupCreativeRandomDecision>>& startupQuestion() { return startupQuestion_; }
    // Undo and Redo wait while a Creative action, its question, its wait or its probe is pending.
    bool holdsUndo() const;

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

    // ---- A start parked behind the start-up read's question
    const std::optional<PendingStartupCreativeRandomAction>& startupAction() const { return startupAction_; }
    void askAtStartup(PendingStartupCreativeRandomAction action);
    // The question is answered or withdrawn; the action stays parked.
    void withdrawStartupQuestion() { startupQuestion_ = std::nullopt; }
    void expectStartupRead(const UUID& token);
    std::optional<PendingStartupCreativeRandomAction> takeStartupAction();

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
    // The row is busy exactly while one of the Creative starts or actions is pending.
    void refreshBusy();

    SessionContext& context_;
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
