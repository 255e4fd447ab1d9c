#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

bool EditorSession::isLiveEditingEnabled() const
{
    return onlineEditing() && !commands.offlineSoundAwaitsSend && !commands.offlineMode;
}

void EditorSession::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    live_.writeParameter(type, offset, value);
}

void EditorSession::sendSysEx(std::vector<uint8_t> message, const std::string& label, std::function<void()> completion,
                              std::function<void(const MIDISendResult&)> failure)
{
    if (commands.offlineMode) {
        log("Offline mode: " + label + " was not sent");
        return;
    }
    const size_t length = message.size();
    transport->send(std::move(message), [weak = weak_from_this(), label, length, completion = std::move(completion),
                                         failure = std::move(failure)](const MIDISendResult& result) {
        auto self = weak.lock();
        if (result.succeeded()) {
            if (self)
                self->log(fmt::format("Sent {} ({} bytes)", label, length));
            if (completion)
                completion();
            return;
        }
        if (self) {
            self->setErrorText(result.errorDescription());
            self->log("Send failed: " + result.errorDescription());
        }
        if (failure)
            failure(result);
    });
}

} // namespace ostrel
