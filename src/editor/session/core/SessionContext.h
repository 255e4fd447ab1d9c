#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/session/core/EditorSessionTimings.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DeviceMap;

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
    virtual PCMProductID sourceProduct() const = 0;
    // The device map the session reads the factory presets and the algorithms' values from.
    virtual std::shared_ptr<const DeviceMap> deviceMap() const = 0;
    // The device's address as the user set it, and the request lanes' timing settings.
    virtual int deviceID() const = 0;
    virtual int midiChannel() const = 0;
    virtual const EditorSessionTimings& timings() const = 0;
    // The operation gate: false, with the reason shown, while another operation owns the device.
    virtual bool canStartOperation(const std::string& operation) = 0;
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

    // ---- Broadcasts
    // The edited sound changed: what the session derives from it (whether it differs from the
    // sound it was loaded as) follows at once.
    virtual void editedSoundChanged() = 0;
    // An action or transition took or let go of the device: whether Undo and Redo may run now
    // follows at once.
    virtual void deviceBusyChanged() = 0;
};

} // namespace ostrel
