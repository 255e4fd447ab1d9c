/*
 * Carries register messages to the transport and renames a slot by writing its whole sound again
 * under the new name. Both methods return before the outcome is known and finish in callbacks that
 * hold the session weakly. The Library's records change only on success, so a failed write leaves
 * the old name showing.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/PCMLibraryPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

// The session's logged send for the register lanes, and the write behind a register rename: once
// the device has taken it, the slot's name changes everywhere the Library shows it.

namespace ostrel {

void EditorSession::sendLibrarySysEx(std::vector<uint8_t> message, const std::string& label,
                                     std::function<void(const std::string&)> failure, std::function<void()> success)
{
    // Offline, neither callback runs, so a caller must not wait for one.
    if (commands.offlineMode) {
        log("Offline mode: " + label + " was not sent");
        return;
    }
    // Taken before the message is moved away, for the log line after the send.
    const size_t count = message.size();
    transport->send(std::move(message), [weak = weak_from_this(), label, count, failure = std::move(failure),
                                         success = std::move(success)](const MIDISendResult& result) {
        auto self = weak.lock();
        if (!self)
            return;
        if (result.failed()) {
            const std::string description = result.errorDescription();
            // The error text is set before the caller's failure callback runs, so the callback can
            // still replace it.
            self->setErrorText(description);
            self->log("Send failed: " + description);
            if (failure)
                failure(description);
            return;
        }
        self->log(fmt::format("Sent {} ({} bytes)", label, count));
        if (success)
            success();
    });
}

void EditorSession::writeRegister(const PCMEffect& effect, const PCMLibraryPreset& preset, const std::string& name)
{
    const auto completion = [weak = weak_from_this(), preset, name] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& l = self->library;
        const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
        const PCMLibraryPreset renamed{preset.bank, preset.program, name, preset.algorithmName};
        // Updates an existing entry only; unlike recordRegisterContents, it adds none.
        self->libraryScans_.presets().modify([&](auto& presets) {
            auto it = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
                return p.bank == preset.bank && p.program == preset.program;
            });
            if (it != presets.end())
                *it = renamed;
        });
        // Only the name changes in the known effect, which is then mirrored so that both records
        // agree.
        if (auto it = l.bankDumpEffects.find(preset.id()); it != l.bankDumpEffects.end()) {
            it->second.name = name;
            self->mirrorWrittenRegisterEffect(preset.bank, preset.program, it->second);
        }
        if (const auto& loaded = self->loadedLibraryPreset(); loaded && loaded->id() == preset.id())
            self->setLoadedLibraryPreset(renamed);
        self->libraryScans_.status().setIfChanged("Renamed " + label + " to " + name);
        self->setReadStatus("Renamed " + label + " to " + name + " in PCM.");
    };
    // Renames queued behind this write are given up with it.
    const auto failure = [weak = weak_from_this()](const std::string&) {
        if (auto self = weak.lock())
            self->registerWrites_.dropQueuedRenames();
    };
    registerWrites_.write(effect, preset.bank, preset.program, name, completion, failure);
}

} // namespace ostrel
