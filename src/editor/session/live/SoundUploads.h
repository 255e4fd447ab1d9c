#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LiveHost;

// What goes to the device as a whole message: the session's common send, the whole sound in the
// Current Edit Buffer, Send to PCM and the output test.
//   send: refused in Offline mode -> on the wire -> sent (logged) or failed (shown and logged);
//   Send to PCM: refused (Offline, another operation) -> the sound's program recalled first when
//     the device shows another -> the settle after the Program Change -> the whole buffer -> the
//     sound no longer modified;
//   a restored sound: each Current Edit Buffer format the route may need, one after the other.
// Called by the live lanes, Send, Undo/Redo restores and the device page; main thread only.
class SoundUploads {
public:
    SoundUploads(SessionContext& context, DeviceLink& link, LiveHost& host);
    SoundUploads(const SoundUploads&) = delete;
    SoundUploads& operator=(const SoundUploads&) = delete;

    // The common send of commands and edits: refused in Offline mode, every send logged.
    void send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent = {},
              std::function<void(const std::string& error)> failed = {});
    // Send to PCM: the sound in the editor becomes the device's.
    void sendToDevice();
    void uploadEditBuffer();
    // The sound in the Current Edit Buffer in every format the route may need; false, with the
    // reason shown, when none may go. `completion` learns whether any format went out.
    bool sendEditBufferForRoute(const PCMEffect& sound, const std::string& label,
                                std::function<void(bool anySent)> completion = {});
    // A display text in the connected model's format, then half a second later in the other's.
    void sendOutputTest();

private:
    using Formats = std::vector<std::pair<std::vector<uint8_t>, PCMProductID>>;

    // Puts `message` on the wire; `done` gets the output's error when it did not take it.
    void transmit(std::vector<uint8_t> message, std::function<void(const std::optional<std::string>& error)> done);
    void afterProgramSelection(const std::optional<std::string>& error, const PCMLibraryPreset& base);
    void sendFormat(size_t index, bool anySent, std::shared_ptr<const Formats> formats,
                    std::function<void(bool)> completion, const std::string& label);
    void sendDisplayTest(PCMProductID product);

    SessionContext& context_;
    DeviceLink& link_;
    LiveHost& host_;
};

} // namespace ostrel
