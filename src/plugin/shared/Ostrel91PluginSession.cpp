/*
 * Connects one editing session to a DAW: it sets up the session's log, turns the session into
 * bytes for the project and back, and applies host automation to the edited sound. Saving and
 * restoring are free functions that work on the session passed in. The automation methods hold the
 * session weakly and do nothing once it is gone. Both change a copy of the effect and hand it back
 * through replaceEditedEffect; control values then go straight out, while parameter values pass
 * through a per-parameter rate limit in send.
 */
#include "plugin/shared/Ostrel91PluginSession.h"

#include "editor/session/EditorSessionView.h"
#include "editor/session/DiagnosticLogFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

void configureForPlugin(EditorSessionView& session, const std::string& banner, int instanceNumber,
                        std::shared_ptr<DiagnosticLogFile> logFile)
{
    // An attached log file marks the session as configured, so a second call keeps the first file
    // and prefix and does not repeat the banner.
    if (session.diagnosticLogFile())
        return;
    session.attachDiagnosticLog(std::move(logFile), fmt::format("[{}] ", instanceNumber));
    session.log(banner);
    // The logFile argument has been moved from by now, so the path is read from the session.
    if (const auto& file = session.diagnosticLogFile())
        session.log("Diagnostic log file: " + file->url().string());
}

std::optional<std::vector<uint8_t>> pluginStateData(const EditorSessionView& session)
{
    // A fixed save time: the project's copy changes only when the sound does. Offline mode follows
    // the control hand-over on restore, so it is not kept.
    auto record = session.persistedSession(TimePoint{});
    record.offlineSound.reset();
    record.offlineMode.reset();
    record.offlineRegisterBanks.reset();
    try {
        // Compact: the DAW keeps it inside its project, often many times over.
        const auto pretty = record.encoded();
        const std::string text = nlohmann::json::parse(pretty.begin(), pretty.end()).dump();
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Problems are logged and returned as failed, never thrown for a std::exception. The record
// decoded here serves only the checks; applyRestoredSession gets the original bytes.
PluginSessionRestore restoreFromPluginState(EditorSessionView& session, std::span<const uint8_t> bytes)
{
    const std::string failure = "Could not restore the plug-in state from the DAW project: ";
    PersistedEditorSession record;
    try {
        record = PersistedEditorSession::decode(bytes);
    } catch (const std::exception& error) {
        session.log(failure + error.what());
        return PluginSessionRestore::failed;
    }
    if (record.schemaVersion > PersistedEditorSession::currentSchemaVersion) {
        session.log(failure + fmt::format("it was saved by a newer version (schema {})", record.schemaVersion));
        return PluginSessionRestore::failed;
    }
    // Snapshots without an effect still count as content and are restored; only a record with
    // neither leaves the session as it was.
    if (!record.effect && record.comparisonSnapshots.empty())
        return PluginSessionRestore::empty;
    try {
        if (!session.applyRestoredSession(bytes)) {
            session.log(failure + fmt::format("schema {} is not one this version reads", record.schemaVersion));
            return PluginSessionRestore::failed;
        }
    } catch (const std::exception& error) {
        session.log(failure + error.what());
        return PluginSessionRestore::failed;
    }
    return PluginSessionRestore::restored;
}

void Ostrel91AutomatedWrites::applyAutomatedControl(int control, uint8_t value)
{
    auto session = session_.lock();
    if (!session)
        return;
    const auto& current = session->effect();
    if (!current || control < 0 || control > PCMCustomControl::adjustID)
        return;
    PCMEffect changed = *current;
    if (control == PCMCustomControl::adjustID) {
        changed.adjust.lastValue = value;
    } else {
        // The list may be shorter than the range checked above, so its real size decides.
        if (static_cast<size_t>(control) >= changed.customControls.size())
            return;
        changed.customControls[static_cast<size_t>(control)].lastValue = value;
    }
    // A host repeating the same value causes neither an edit nor a send.
    if (changed == *current)
        return;
    session->replaceEditedEffect(std::move(changed));
    session->sendControlValueLive(control, value);
}

void Ostrel91AutomatedWrites::applyAutomatedParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    auto session = session_.lock();
    if (!session || !session->takesAutomatedValues())
        return;
    const auto validated = session->validateScalarWrite(type, offset, value);
    if (!validated || !session->effect() || offset < 0)
        return;
    PCMEffect changed = *session->effect();
    const auto index = static_cast<size_t>(offset);
    // Patchable values are stored as validated, non-patchable ones only as their absolute value.
    // Another type or an index past the end returns before anything changes.
    if (type == PCMParameterType::patchable && index < changed.type1Parameters.size())
        changed.type1Parameters[index] = *validated;
    else if (type == PCMParameterType::nonPatchable && index < changed.type2Parameters.size())
        changed.type2Parameters[index] = validated->absoluteValue();
    else
        return;
    if (changed != *session->effect())
        session->replaceEditedEffect(std::move(changed));
    // The edit above stays in the session even when nothing can be sent.
    if (!session->isLiveEditingEnabled() || !session->hasMIDIDestination())
        return;
    const Key key{static_cast<uint8_t>(type), offset};
    // A newer value overwrites one still waiting, so only the latest goes out.
    pendingValues_[key] = *validated;
    send(key);
}

void Ostrel91AutomatedWrites::send(const Key& key)
{
    auto session = session_.lock();
    if (!session)
        return;
    auto& queue = session->mainQueue();
    const Seconds now = queue.now();
    // If sendInterval were 0.1, a value arriving 0.03 after the last send would wait 0.07. The
    // scheduled_ set allows one timer per key, however many values arrive meanwhile.
    if (const auto last = lastSentAt_.find(key); last != lastSentAt_.end() && now - last->second < sendInterval) {
        if (scheduled_.insert(key).second) {
            queue.asyncAfter(last->second + sendInterval - now, [weak = weak_from_this(), key] {
                if (auto self = weak.lock()) {
                    // Cleared before sending, or a send that is still too early could not schedule
                    // another timer.
                    self->scheduled_.erase(key);
                    self->send(key);
                }
            });
        }
        return;
    }
    const auto pending = pendingValues_.find(key);
    // An earlier send may already have taken the value this timer was set for.
    if (pending == pendingValues_.end())
        return;
    const PCMParameterValue value = pending->second;
    pendingValues_.erase(pending);
    lastSentAt_[key] = now;
    session->writeAutomatedParameter(static_cast<PCMParameterType>(key.first), key.second, value,
                                     now + feedbackIgnoreWindow);
}

} // namespace ostrel
