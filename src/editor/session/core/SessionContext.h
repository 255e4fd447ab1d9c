#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/core/SoundRecord.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel {

class DeviceMap;
struct EditorHistoryState;

// What the error alert shows once `more` is added to what it shows: each problem in a paragraph
// of its own.
inline std::string withFurtherError(const std::optional<std::string>& shown, const std::string& more)
{
    return shown && !shown->empty() ? *shown + "\n\n" + more : more;
}

// What a concern of the session may ask of the session around it. A concern holds this, never
// the session itself, so it builds and is tested on its own against a fake. It grows only by
// what a concern moved out of the session truly needs.
class SessionContext {
public:
    virtual ~SessionContext() = default;

    // The session's clock: every delay, deadline and merge window is measured on it.
    virtual Seconds now() const = 0;
    // The moment as the user reads it in lists; the epoch when the session has no wall clock.
    virtual TimePoint date() const = 0;
    // Runs `work` on the main queue `delay` seconds from now, unless the session is gone by then.
    virtual void after(Seconds delay, std::function<void()> work) = 0;
    // The same, with a handle that cancels `work` until it has run.
    virtual WorkItem afterCancellable(Seconds delay, std::function<void()> work) = 0;
    // The edited algorithm's parameters as the cards name them.
    virtual const std::vector<EditorParameterMetadata>& parameterMetadata() const = 0;
    // The device has taken everything the session sent it: no transition, program recall or
    // upload is still on its way or settling.
    virtual bool deviceHasSettled() const = 0;

    // The sound being edited and the product it was made for.
    virtual const std::optional<PCMEffect>& effect() const = 0;
    // The editor holds `sound` now (published to the views).
    virtual void setEffect(std::optional<PCMEffect> sound) = 0;
    virtual PCMProductID sourceProduct() const = 0;
    // The device map the session reads the factory presets and the algorithms' values from.
    virtual std::shared_ptr<const DeviceMap> deviceMap() const = 0;
    // The device's address as the user set it, and the request lanes' timing settings.
    virtual int deviceID() const = 0;
    virtual int midiChannel() const = 0;
    virtual const EditorSessionTimings& timings() const = 0;
    // Writes `bytes` to `file` whole or not at all; the error when it could not.
    virtual std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) = 0;
    // The operation gate: false, with the reason shown, while another operation owns the device.
    virtual bool canStartOperation(const std::string& operation) = 0;
    // The edit gate: false, with the reason shown, while a recall, a restore, a fade or a Creative
    // action holds the parameters.
    virtual bool canEditParameters() = 0;
    // A fresh token from the session's random source; stale completions compare against it.
    virtual UUID makeToken() = 0;
    // The status line, the error alert and the event log, in the user's words.
    virtual void showStatus(const std::string& text) = 0;
    virtual void showError(const std::string& text) = 0;
    // The error alert tells `text` too, after what it shows already: two problems found at
    // start-up are both read.
    virtual void addError(const std::string& text) = 0;
    // What the status line shows now.
    virtual const std::optional<std::string>& status() const = 0;
    // The error alert goes away: what it told no longer holds.
    virtual void clearError() = 0;
    virtual void log(const std::string& line) = 0;

    // ---- The edited sound as the rest of the session keeps it
    // The edited sound is marked modified, or not.
    virtual void setModified(bool modified) = 0;
    // The sound as last saved to a file, when it was saved modified.
    virtual const std::optional<PCMEffect>& savedModifiedEffect() const = 0;
    // `sound` with the Controls Mix the user locked, while the lock is on.
    virtual PCMEffect withControlsMixLock(const PCMEffect& sound) const = 0;
    // Where the edited sound came from.
    virtual SoundRecord& soundRecord() = 0;
    // The state an Undo step records now: the sound, where it came from, what the device plays.
    virtual EditorHistoryState currentState() const = 0;
    // Undo and Redo start afresh: no step before now can be taken back.
    virtual void forgetEditHistory() = 0;
    // The editor no longer holds the comparison snapshot it recalled.
    virtual void leaveComparisonSnapshot() = 0;
    // What a snapshot backup would hold now (the Current Edit Buffer, R0, R1) may have changed:
    // the snapshots say it again.
    virtual void refreshSnapshotStatus() = 0;

    // ---- What the device described of the edited algorithm
    // The parameters a transition between the two sounds may write, as the catalogue and the
    // device's own descriptions say.
    virtual ParameterKeySet transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const = 0;
    // Nothing the device described in the old context (another algorithm, device or route) holds:
    // the live metadata starts over.
    virtual void forgetLiveMetadata() = 0;
    // The views show no Soft Row descriptors, and so no catalogue, until they are read again.
    virtual void clearSoftRowDescriptors() = 0;

    // ---- Broadcasts
    // The edited sound changed: what the session derives from it (whether it differs from the
    // sound it was loaded as) follows at once.
    virtual void editedSoundChanged() = 0;
    // An action or transition took or let go of the device: whether Undo and Redo may run now
    // follows at once.
    virtual void deviceBusyChanged() = 0;
    // The parameters' display texts changed: the views read them again.
    virtual void displayTextsChanged() = 0;
};

} // namespace ostrel
