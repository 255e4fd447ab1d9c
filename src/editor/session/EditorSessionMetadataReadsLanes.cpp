#include "editor/session/EditorSession.h"

namespace ostrel {

DeviceRequestLane::Send EditorSession::deviceRequestSend()
{
    // The lane lives inside the session and calls this only while it does.
    return [this](std::vector<uint8_t> request, MIDISendCompletion completion) {
        transport->send(std::move(request), std::move(completion));
    };
}

} // namespace ostrel
