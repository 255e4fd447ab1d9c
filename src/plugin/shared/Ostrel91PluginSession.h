#pragma once

#include "platform/MainQueue.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class DiagnosticLogFile;
class EditorSessionView;

// What only a plug-in instance asks of its editing session.

// Attaches the host process's shared plug-in log, prefixes this instance's file lines with "[n] ",
// logs new connection entries from now on and the banner; nothing when a log file is attached.
void configureForPlugin(EditorSessionView& session, const std::string& banner, int instanceNumber,
                        std::shared_ptr<DiagnosticLogFile> logFile);
// The session record the DAW keeps in its project: no save time and no Offline mode, compact, so
// an unchanged session gives the same bytes. None when it cannot be encoded.
std::optional<std::vector<uint8_t>> pluginStateData(const EditorSessionView& session);
// What became of the sound a DAW project's state held.
enum class PluginSessionRestore {
    restored, // the project's sound is the session's now
    empty,    // the record holds no sound and no Snapshots; the session keeps what it has
    failed,   // it cannot be read or comes from a newer version: logged, and nothing changed
};
// Restores a session record from the DAW's project. Only a failure is logged here: the caller
// says what the whole state brought back.
PluginSessionRestore restoreFromPluginState(EditorSessionView& session, std::span<const uint8_t> bytes);

// Values a DAW's automation sends to the device: ADJUST and custom controls as throttled control
// messages; each parameter at most one message every 0.04 s, always the newest value, so the end
// of a fast ramp is never lost. Main thread only.
class Ostrel91AutomatedWrites : public std::enable_shared_from_this<Ostrel91AutomatedWrites> {
public:
    static constexpr Seconds sendInterval = 0.04;
    // The device echoes what it was sent; its feedback is ignored this long after a send.
    static constexpr Seconds feedbackIgnoreWindow = 0.35;

    explicit Ostrel91AutomatedWrites(std::weak_ptr<EditorSessionView> session) : session_(std::move(session)) {}

    // ADJUST (control 4) or custom control 0-3.
    void applyAutomatedControl(int control, uint8_t value);
    void applyAutomatedParameter(PCMParameterType type, int offset, const PCMParameterValue& value);

private:
    using Key = std::pair<uint8_t, int>; // type, offset
    void send(const Key& key);

    std::weak_ptr<EditorSessionView> session_;
    std::map<Key, PCMParameterValue> pendingValues_;
    std::map<Key, Seconds> lastSentAt_;
    std::set<Key> scheduled_;
};

} // namespace ostrel
