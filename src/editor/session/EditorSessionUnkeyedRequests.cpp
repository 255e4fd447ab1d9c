#include "editor/session/EditorSession.h"

namespace ostrel {

bool EditorSession::unkeyedRequestIsHeldBack() const
{
    const auto& l = presetLoads_;
    // A read or load whose retry waits was sent before: the hold's mark tells that it waits again.
    const auto waits = [&](const std::optional<UUID>& token, const std::optional<UUID>& sent) {
        return token && (sent != token || holds_.holds(*token));
    };
    return registerWrites_.isHeldBack() || registerBanks_.isHeldBack() || waits(reads_.token(), reads_.sentToken()) ||
           waits(l.token(), l.sentToken());
}

} // namespace ostrel
