/*
 * Decides what the edited sound is measured against after a Current Edit Buffer reply. The
 * start-up read's reply is compared with a kept edit when there is one; other replies become the
 * baseline themselves, except an unchanged manual read, which leaves it alone. Comparisons put
 * both sounds through comparableEffect with the same device map, so they meet in the same form.
 * The results go to the session's sound record and, for the factory origin and the recovery offer,
 * to the host.
 */
#include "editor/session/reading/ReplyBaseline.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/CurrentEditBufferReplyFacts.h"
#include "editor/session/reading/SoundAdoptionHost.h"
#include "editor/session/reading/StartupRead.h"

namespace ostrel {

ReplyBaseline::ReplyBaseline(SessionContext& context, SoundAdoptionHost& host, const StartupRead& startupRead,
                             CurrentEditBufferReplies& replies)
    : context_(context), host_(host), startupRead_(startupRead), replies_(replies)
{
}

std::optional<KeptEdit> ReplyBaseline::keptEdit() const
{
    const auto& lost = startupRead_.editBeforeConnectionLoss();
    return lost ? lost : startupRead_.restoredEdit();
}

void ReplyBaseline::compareManualRead(const CurrentEditBufferReplyFacts& reply)
{
    // Taken before the test, so a load's reply uses the sound up too and a later read is not
    // compared with an outdated one.
    const auto before = replies_.takeSoundBeforeManualRead();
    if (reply.answer.loadReply || !before)
        return;
    const auto map = context_.deviceMap();
    const PCMEffect expected = comparableEffect(*before, map);
    const PCMEffect received = comparableEffect(reply.raw, map);
    if (expected != received) {
        context_.log("Read PCM differs from the editor (in: " + presetDifferenceDescriptions(expected, received) + ")");
        return;
    }
    // The sound is the editor's: the factory base it was known by still holds.
    const bool vor91 = reply.answer.vor91Reply;
    // Puts the earlier factory base back only where nothing better is known: the sound has no
    // location, no base is active and the reply came from a VOR 91.
    if (!reply.place.location && !context_.soundRecord().activeFactoryBasePreset() && vor91 && reply.earlierFactoryBase)
        host_.updateActiveFactoryBase(reply.earlierFactoryBase);
    host_.refreshActiveFactoryBaseFromFoundOrigin(vor91);
    context_.log("Read PCM matches the editor");
}

void ReplyBaseline::choose(const CurrentEditBufferReplyFacts& reply)
{
    const auto& answer = reply.answer;
    // A start-up read that also answers a load brings the loaded preset, so the kept edit is not
    // compared with it.
    const auto kept = answer.startupReadReply && !answer.loadReply ? keptEdit() : std::nullopt;
    if (kept) {
        compareWithKeptEdit(reply, *kept);
        return;
    }
    if (answer.unchangedManualRead)
        return;
    // The modified flag measures against this value. When a lock held the Mix, the adopted sound
    // differs from the raw reply, and a raw baseline would show that difference as an edit.
    context_.soundRecord().setLoadedEffectBaseline(reply.lockHeldControlsMix ? reply.adopted : reply.raw);
    if (reply.fromDeviceMap)
        host_.forgetFoundFactoryOrigin();
    else
        host_.recordFoundFactoryOrigin(reply.raw, answer.vor91Reply);
}

void ReplyBaseline::compareWithKeptEdit(const CurrentEditBufferReplyFacts& reply, const KeptEdit& kept)
{
    const bool vor91 = reply.answer.vor91Reply;
    // Relies on keptEdit preferring the edit from a lost connection: without one, the edit passed
    // in can only be the restored one.
    const bool restored = !startupRead_.editBeforeConnectionLoss();
    const auto map = context_.deviceMap();
    const PCMEffect keptSound = comparableEffect(kept.effect, map);
    const PCMEffect received = comparableEffect(reply.raw, map);
    if (keptSound == received) {
        // Takes the kept baseline, not the reply, so the edit still counts as modified and Revert
        // still leads back to the preset it came from.
        context_.soundRecord().setLoadedEffectBaseline(kept.baseline);
        // An exact factory match of the reply outranks the base stored with the edit.
        const auto base = reply.exactFactoryMatch ? reply.exactFactoryMatch : kept.base;
        if (base && vor91)
            host_.updateActiveFactoryBase(base);
        host_.refreshActiveFactoryBaseFromFoundOrigin(vor91);
        context_.log(
            restored ? "Startup read matches the restored edit; kept the preset it was modified from as the baseline"
                     : "VOR 91 still holds the edited state after reconnecting");
        return;
    }
    context_.soundRecord().setLoadedEffectBaseline(reply.raw);
    host_.recordFoundFactoryOrigin(reply.raw, vor91);
    const std::string differences = presetDifferenceDescriptions(keptSound, received);
    // With effect and baseline alike the user had changed nothing, so no edit was lost. A restored
    // edit or a reconnection is then reported as differs instead of launched or reconnected.
    const bool hadNoEdits = isSameSound(kept.effect, kept.baseline, map);
    using Reason = PCMStateRecovery::Reason;
    Reason reason = Reason::differs;
    if (restored) {
        context_.log("Startup read differs from the restored edit (in: " + differences +
                     "); the PCM content is the new baseline");
        reason = hadNoEdits ? Reason::differs : Reason::launched;
    } else {
        std::string text;
        // Only reconnected depends on hadNoEdits; the other reasons pass through unchanged. An
        // offline sound equal to its baseline is still offered as offlineSound.
        switch (startupRead_.lossReason()) {
        case Reason::reconnected:
            reason = hadNoEdits ? Reason::differs : Reason::reconnected;
            text = hadNoEdits ? "VOR 91 holds another sound than the editor (in: "
                              : "VOR 91 lost the edited state while disconnected (in: ";
            break;
        case Reason::launched:
            reason = Reason::launched;
            text = "VOR 91 lost the edited state while disconnected (in: ";
            break;
        case Reason::offlineSound:
            reason = Reason::offlineSound;
            text = "VOR 91 does not hold the offline sound (in: ";
            break;
        case Reason::differs:
            reason = Reason::differs;
            text = "VOR 91 holds another sound than the editor (in: ";
            break;
        }
        context_.log(text + differences + ")");
    }
    // Runs for every reason, differs included; by now the device's sound is already the baseline.
    host_.offerRecovery(reason, kept, differences);
}

} // namespace ostrel
