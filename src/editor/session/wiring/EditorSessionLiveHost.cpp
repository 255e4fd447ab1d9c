#include "editor/session/wiring/EditorSessionLiveHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/live/SoundUploads.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <utility>

namespace ostrel {

bool EditorSessionLiveHost::linkIsWired() const
{
    return session_.transport().selectedDestinationLinkKind() == MIDIOutputLinkKind::wiredOrUSB;
}

void EditorSessionLiveHost::send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                                 std::function<void()> failed)
{
    std::function<void(const std::string&)> failure;
    if (failed)
        failure = [done = std::move(failed)](const std::string&) { done(); };
    parts_.live.uploads().send(std::move(message), label, std::move(sent), std::move(failure));
}

void EditorSessionLiveHost::sendValue(std::vector<uint8_t> message, const std::string& label,
                                      std::function<void()> sent, std::function<void()> failed)
{
    // The device answers a value only when it refuses it: the value may own a Failure until the
    // reply lane's quiet interval after the output confirmed it.
    auto& order = parts_.reading.answerOrder();
    const auto& timings = session_.timings();
    const auto ticket = order.sentSilent(AnswerLane::scalarValues, session_.mainQueue().now() +
                                                                       timings.scalarMessageCompletionTimeout +
                                                                       metadataReplyQuietInterval(timings));
    auto settles = [this, &order, ticket] {
        order.keepUntil(ticket, session_.mainQueue().now() + metadataReplyQuietInterval(session_.timings()));
    };
    parts_.live.uploads().send(
        std::move(message), label,
        [settles, sent = std::move(sent)] {
            settles();
            if (sent)
                sent();
        },
        [settles, failed = std::move(failed)](const std::string&) {
            settles();
            if (failed)
                failed();
        });
}

void EditorSessionLiveHost::valuesRefused(const PCMEffect& shown, const PCMEffect& held)
{
    session_.setEffect(held);
    parts_.history.editHistory().keepWhatTheDeviceHolds(shown, held);
    parts_.context.editedSoundChanged();
    parts_.context.deviceBusyChanged();
}

void EditorSessionLiveHost::republishParameterDisplays()
{
    parts_.metadata.displayTexts().schedulePublication();
}

bool EditorSessionLiveHost::sendPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return parts_.live.soundEdits().sendDragPreview(key, value);
}

void EditorSessionLiveHost::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                                       const std::string& mergeKey)
{
    parts_.history.historyRestore().recordSoundEdit(before, after, label, mergeKey, HistoryScope::effectOnly);
}

std::optional<PCMEffect> EditorSessionLiveHost::factorySound() const
{
    if (const auto origin = parts_.identity.factoryOrigin().current())
        return origin->factory;
    return std::nullopt;
}

bool EditorSessionLiveHost::soundIsConfirmedInItsRegister() const
{
    return parts_.identity.soundIdentity().confirmedLoadedRegisterPreset().has_value();
}

void EditorSessionLiveHost::refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value)
{
    parts_.metadata.displayRefresh().refreshLater(key, value);
}

void EditorSessionLiveHost::displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key)
{
    parts_.metadata.displayTexts().memory().advanceValueGeneration(algorithm, key);
}

bool EditorSessionLiveHost::soundIsBeingReplaced() const
{
    return parts_.reading.reads().token() || session_.libraryLoadAwaitsBuffer();
}

void EditorSessionLiveHost::previewMovedDisplay(uint8_t algorithm, const PCMParameterKey& key)
{
    parts_.metadata.displayTexts().valueMoved(algorithm, key);
}

void EditorSessionLiveHost::sendPreviewMessage(std::vector<uint8_t> message,
                                               std::function<void(const std::optional<std::string>& error)> done)
{
    // A preview is a value the device answers only when it refuses it, as every live value.
    auto& order = parts_.reading.answerOrder();
    const auto& timings = session_.timings();
    const auto ticket = order.sentSilent(AnswerLane::scalarValues, session_.mainQueue().now() +
                                                                       timings.scalarMessageCompletionTimeout +
                                                                       metadataReplyQuietInterval(timings));
    // The answer is taken on a later turn of the main queue, as the output may answer at once.
    // The host lives as long as the session the completion holds.
    session_.transport().send(std::move(message), [this, weak = session_.weak_from_this(), ticket,
                                                   done = std::move(done)](const MIDISendResult& result) {
        if (auto self = weak.lock())
            self->asyncOnMain([this, done, result, ticket](EditorSession& session) {
                parts_.reading.answerOrder().keepUntil(
                    ticket, session.mainQueue().now() + metadataReplyQuietInterval(session.timings()));
                done(result.succeeded() ? std::nullopt : std::optional(result.errorDescription()));
            });
    });
}

std::optional<PCMLibraryPreset> EditorSessionLiveHost::soundPreset() const
{
    const auto& loaded = parts_.identity.soundIdentity().loadedLibraryPreset();
    return loaded ? loaded : parts_.identity.soundIdentity().activeFactoryBasePreset();
}

void EditorSessionLiveHost::soundReachedDevice()
{
    session_.setIsDirty(false);
    parts_.files.offline().soundReachedDevice();
}

} // namespace ostrel
