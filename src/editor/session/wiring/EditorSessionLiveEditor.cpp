#include "editor/session/wiring/EditorSessionLiveEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/history/HistoryRestore.h"
#include <utility>
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

bool EditorSessionLiveEditor::linkIsWired() const
{
    return session_.transport().selectedDestinationLinkKind() == MIDIOutputLinkKind::wiredOrUSB;
}

void EditorSessionLiveEditor::send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                                   std::function<void()> failed)
{
    std::function<void(const std::string&)> failure;
    if (failed)
        failure = [done = std::move(failed)](const std::string&) { done(); };
    parts_.uploads.send(std::move(message), label, std::move(sent), std::move(failure));
}

void EditorSessionLiveEditor::republishParameterDisplays()
{
    parts_.metadata.displayTexts().schedulePublication();
}

bool EditorSessionLiveEditor::sendPreview(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return parts_.soundEdits.sendDragPreview(key, value);
}

bool EditorSessionLiveEditor::canEdit()
{
    return session_.canEditParameters();
}

void EditorSessionLiveEditor::setSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

void EditorSessionLiveEditor::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                                         const std::string& mergeKey)
{
    parts_.history.historyRestore().recordSoundEdit(before, after, label, mergeKey, HistoryScope::effectOnly);
}

const std::optional<PCMEffect>& EditorSessionLiveEditor::baseline() const
{
    return parts_.soundIdentity.loadedEffectBaseline();
}

std::optional<PCMEffect> EditorSessionLiveEditor::factorySound() const
{
    if (const auto origin = parts_.factoryOrigin.current())
        return origin->factory;
    return std::nullopt;
}

bool EditorSessionLiveEditor::soundIsConfirmedInItsRegister() const
{
    return parts_.soundIdentity.confirmedLoadedRegisterPreset().has_value();
}

void EditorSessionLiveEditor::refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value)
{
    parts_.metadata.displayRefresh().refreshLater(key, value);
}

void EditorSessionLiveEditor::displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key)
{
    parts_.metadata.displayTexts().memory().advanceValueGeneration(algorithm, key);
}

bool EditorSessionLiveEditor::soundIsBeingReplaced() const
{
    return parts_.currentEditBufferReads.token() || parts_.library.presetLoads().awaitsBuffer();
}

void EditorSessionLiveEditor::previewMovedDisplay(uint8_t algorithm, const PCMParameterKey& key)
{
    parts_.metadata.displayTexts().valueMoved(algorithm, key);
}

void EditorSessionLiveEditor::sendPreviewMessage(std::vector<uint8_t> message,
                                                 std::function<void(const std::optional<std::string>& error)> done)
{
    // The answer is taken on a later turn of the main queue, as the output may answer at once.
    session_.transport().send(
        std::move(message), [weak = session_.weak_from_this(), done = std::move(done)](const MIDISendResult& result) {
            if (auto self = weak.lock())
                self->asyncOnMain([done, result](EditorSession&) {
                    done(result.succeeded() ? std::nullopt : std::optional(result.errorDescription()));
                });
        });
}

bool EditorSessionLiveEditor::offline() const
{
    return parts_.offline.isOn();
}

std::optional<PCMLibraryPreset> EditorSessionLiveEditor::soundPreset() const
{
    const auto& loaded = parts_.soundIdentity.loadedLibraryPreset();
    return loaded ? loaded : parts_.soundIdentity.activeFactoryBasePreset();
}

bool EditorSessionLiveEditor::soundAwaitsSend() const
{
    return parts_.offline.soundAwaitsSend();
}

void EditorSessionLiveEditor::setSoundAwaitsSend(bool awaits)
{
    parts_.offline.setSoundAwaitsSend(awaits);
}

void EditorSessionLiveEditor::soundReachedDevice()
{
    session_.setIsDirty(false);
    parts_.offline.soundReachedDevice();
}

} // namespace ostrel
