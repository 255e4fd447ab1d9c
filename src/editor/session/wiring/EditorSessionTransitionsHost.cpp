/*
 * Carries out what the transitions ask of the session by passing it on to the transport, the live
 * edits, the files and the metadata. On the way out, frameMessages turns the difference between
 * two sounds into scalar messages, and sendScalarMessage paces a message onto the wire under an
 * answer ticket. On the way back, showStart and showFrame put a sound into the editor, and the
 * display calls choose which parameter texts are refreshed. It holds just two references and no
 * state, so the session and its parts must outlive it.
 */
#include "editor/session/wiring/EditorSessionTransitionsHost.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

#include <utility>

namespace ostrel {

// ---- The link and the messages on it

MIDIOutputLinkKind EditorSessionTransitionsHost::linkKind() const
{
    return session_.transport().selectedDestinationLinkKind();
}

void EditorSessionTransitionsHost::sendScalarMessage(
    const std::vector<uint8_t>& message, bool last,
    std::function<void(const std::optional<std::string>& error)> completed)
{
    // The device answers a value only when it refuses it: the message may own a Failure until the
    // reply lane's quiet interval after the output confirmed it.
    auto& order = parts_.reading.answerOrder();
    const auto& timings = session_.timings();
    // The ticket is taken before the message goes out, with room for a send that runs into its
    // time-out plus the quiet interval. A refusal that comes before the completion has run thus
    // still finds its owner.
    const auto ticket =
        order.sentSilent(AnswerLane::scalarValues, session_.mainQueue().now() + timings.scalarMessageCompletionTimeout +
                                                       metadataReplyQuietInterval(timings));
    MIDISendCompletion completion = [this, &order, ticket,
                                     completed = std::move(completed)](const MIDISendResult& result) {
        // The real end of the send is known now, so the wait is set again from this moment. With a
        // time-out of 500 ms and a quiet interval of 100 ms, a send confirmed after 20 ms is kept
        // until 120 ms instead of 600 ms.
        order.keepUntil(ticket, session_.mainQueue().now() + metadataReplyQuietInterval(session_.timings()));
        completed(result.failed() ? std::optional<std::string>(result.errorDescription()) : std::nullopt);
    };
    // The completion holds this object and the answer order by reference, hence the tie to the
    // session's life.
    session_.transport().sendPacedScalar(message, last, whileAlive(session_, std::move(completion)));
}

std::vector<ComparisonSnapshotMorphMessage>
EditorSessionTransitionsHost::frameMessages(const PCMEffect& from, const PCMEffect& to,
                                            const std::vector<PCMProductID>& products, const ParameterKeySet& allowed,
                                            bool forceAll, bool everyControl)
{
    // Live writes after a transition compare with what the device holds now, not before it.
    parts_.live.edits().forgetLastWrites();
    // The lookup reads the session's effect, metadata and device map when it is called, not the
    // two sounds being compared.
    const ScalarWriteLookup writes = [this](uint8_t algorithmID, uint8_t type, int offset) {
        return scalarWriteMetadata(algorithmID, type, offset, session_.effect(), session_.editorMetadata(),
                                   session_.deviceMap().get());
    };
    return scalarFrameMessages(from, to, products, parts_.files.settings().deviceID(), allowed, forceAll, writes,
                               everyControl);
}

void EditorSessionTransitionsHost::endedTransitionLeftTheWire()
{
    parts_.link.programSelection().reassertAfterSupersededSend();
}

// ---- The editor

void EditorSessionTransitionsHost::showStart(const PCMEffect& sound)
{
    session_.setEffect(sound);
    // The shown texts are forgotten once the new sound is in place, and the revision rises last,
    // so whatever reacts to it finds both already changed.
    parts_.metadata.displayTexts().forgetShown();
    session_.parameterDisplayPresentation().raiseRevision();
}

void EditorSessionTransitionsHost::showFrame(const PCMEffect& sound)
{
    showStart(sound);
    parts_.context.editedSoundChanged();
}

void EditorSessionTransitionsHost::trustDisplays()
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(true);
}

void EditorSessionTransitionsHost::refreshChangedDisplays(const PCMEffect& from, const PCMEffect& to,
                                                          const ParameterKeySet& allowed)
{
    if (!session_.effect())
        return;
    for (const auto& key : changedScalarKeys(from, to, allowed)) {
        // The key's offset is the index into the target sound's own array. Patchable parameters
        // are taken as stored, while the others are plain numbers that must first be wrapped as
        // absolute values.
        parts_.metadata.displayRefresh().refreshLater(
            key, key.type == rawValue(PCMParameterType::patchable)
                     ? to.type1Parameters[size_t(key.offset)]
                     : PCMParameterValue::fromAbsoluteValue(to.type2Parameters[size_t(key.offset)]));
    }
}

void EditorSessionTransitionsHost::refreshDisplays(const std::vector<PCMParameterKey>& keys)
{
    parts_.metadata.displayRefresh().refreshAfterFade(keys);
}

void EditorSessionTransitionsHost::soundAwaitsSend()
{
    session_.setIsDirty(true);
    parts_.files.offline().setSoundAwaitsSend(true);
}

void EditorSessionTransitionsHost::soundReachedDevice()
{
    parts_.files.offline().soundReachedDevice();
    parts_.context.editedSoundChanged();
}

// ---- The device's description of its parameters

bool EditorSessionTransitionsHost::discoveryIsBusy() const
{
    // An ended discovery is not enough: replies may still be due, so the lane must have gone quiet
    // as well.
    return parts_.metadata.discovery().token() || !parts_.metadata.replyLane().isQuiet();
}

} // namespace ostrel
