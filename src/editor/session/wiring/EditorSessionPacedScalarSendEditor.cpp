#include "editor/session/wiring/EditorSessionPacedScalarSendEditor.h"

#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include <utility>

namespace ostrel {

void EditorSessionPacedScalarSendEditor::send(const std::vector<uint8_t>& message, bool last,
                                              std::function<void(const std::optional<std::string>& error)> completed)
{
    // The device answers a value only when it refuses it: the message may own a Failure until the
    // reply lane's quiet interval after the output confirmed it.
    auto& order = parts_.reading.answerOrder();
    const auto& timings = session_.timings();
    const auto ticket = order.sentSilent(AnswerLane::scalarValues, session_.mainQueue().now() +
                                                                     timings.scalarMessageCompletionTimeout +
                                                                     metadataReplyQuietInterval(timings));
    MIDISendCompletion completion = [this, &order, ticket,
                                     completed = std::move(completed)](const MIDISendResult& result) {
        order.keepUntil(ticket, session_.mainQueue().now() + metadataReplyQuietInterval(session_.timings()));
        completed(result.failed() ? std::optional<std::string>(result.errorDescription()) : std::nullopt);
    };
    session_.transport().sendPacedScalar(message, last, whileAlive(session_, std::move(completion)));
}

std::vector<ComparisonSnapshotMorphMessage>
EditorSessionPacedScalarSendEditor::frameMessages(const PCMEffect& from, const PCMEffect& to,
                                                  const std::vector<PCMProductID>& products,
                                                  const ParameterKeySet& allowed, bool forceAll)
{
    // Live writes after a transition compare with what the device holds now, not before it.
    parts_.liveEdits.forgetLastWrites();
    const ScalarWriteLookup writes = [this](uint8_t algorithmID, uint8_t type, int offset) {
        return scalarWriteMetadata(algorithmID, type, offset, session_.effect(), session_.editorMetadata(),
                                   session_.deviceMap().get());
    };
    return scalarFrameMessages(from, to, products, parts_.settings.deviceID(), allowed, forceAll, writes);
}

} // namespace ostrel
