#include "editor/session/creative/CreativeActions.h"

#include "editor/session/creative/CreativeHost.h"

// The ends of a Creative action that failed: the preset it chose could not be read back, its
// ranges could not be read, its final values were refused, or the front panel overtook it. An
// action that started from a sound the device can be put back into exactly restores that sound.

namespace ostrel {

// How one kind of failure is told: the phrase after the title, the failure named in the log, and
// what a user is told when there is no start to go back to.
struct CreativeActions::Failure {
    const char* phrase;
    const char* kind;
    const char* withoutPreState;
};

namespace {

constexpr const char* scalarPhrase = " final scalar state was not accepted (";
constexpr const char* readPhrase = " could not read its selected preset (";
constexpr const char* metadataPhrase = " could not read authoritative parameter ranges (";

} // namespace

void CreativeActions::endFailed(const Failure& failure, const std::string& reason, bool recovers,
                                const std::function<void(const std::string& title)>& beforeTexts)
{
    const PendingCreativeRandomTransaction transaction = *endTransaction();
    const std::string name = title(transaction.kind);
    if (transaction.before && recovers) {
        host_.restore(*transaction.before, name + " failed · restoring the previous PCM state");
        context_.showError(name + failure.phrase + reason +
                           "). The editor is restoring the exact state from before the action.");
        context_.deviceBusyChanged();
        context_.log(name + " entered automatic pre-state recovery after " + failure.kind + " failure");
        return;
    }
    if (beforeTexts)
        beforeTexts(name);
    context_.showError(name + failure.phrase + reason + failure.withoutPreState);
    context_.deviceBusyChanged();
    context_.log(name + " stopped without pre-state recovery after " + failure.kind + " failure");
}

void CreativeActions::failFinalState(const UUID& id, const std::string& reason)
{
    if (!isTransaction(id, CreativeRandomPhase::applyingFinalScalars))
        return;
    host_.abandonFinalSound();
    static const Failure failure{
        scalarPhrase, "scalar",
        "). It started without a pre-state read, so no automatic restore or first Undo is available; reload a preset "
        "to recover."};
    endFailed(failure, reason, transaction_->recordsHistory);
}

bool CreativeActions::recoverAfterReadFailure(const std::optional<UUID>& readToken, std::optional<uint64_t> generation,
                                              const std::string& reason)
{
    if (!transaction_ || !generation || transaction_->expectedLoadGeneration != generation ||
        (transaction_->expectedReadToken && transaction_->expectedReadToken != readToken) ||
        !host_.readsLoad(readToken, *generation))
        return false;
    static const Failure failure{
        readPhrase, "read",
        "). It started without a pre-state read, so the editor cannot restore or offer a first Undo; reload a preset "
        "to recover a known state."};
    const bool recovers =
        transaction_->recordsHistory && transaction_->before && canRestoreExactly(*transaction_->before);
    endFailed(failure, reason, recovers, [&](const std::string& name) {
        link_.endPresetRead(*generation);
        context_.showStatus(name + " stopped because its selected preset could not be read.");
    });
    return true;
}

void CreativeActions::recoverAfterMetadataFailure(const UUID& id, const std::string& reason)
{
    if (!isTransaction(id, CreativeRandomPhase::loadingPreset))
        return;
    static const Failure failure{
        metadataPhrase, "metadata",
        "). It started without a pre-state read, so no automatic restore or first Undo is available. Reload a preset "
        "to recover a known state."};
    endFailed(failure, reason, transaction_->recordsHistory);
}

void CreativeActions::cancelFinalStateForExternalProgramChange()
{
    if (!transaction_ || transaction_->phase != CreativeRandomPhase::applyingFinalScalars)
        return;
    if (!transaction_->recordsHistory || !transaction_->before) {
        endTransaction();
        context_.deviceBusyChanged();
        context_.log("Cancelled no-Undo Creative final state for an external Program Change");
        return;
    }
    // The editor goes back to where it was; the device keeps what the front panel chose. The
    // supersession that follows retires the transaction.
    host_.restoreEditorOnly(*transaction_->before);
    context_.log("Cancelled Creative final-state confirmation and restored its pre-state locally for an external "
                 "Program Change");
}

} // namespace ostrel
