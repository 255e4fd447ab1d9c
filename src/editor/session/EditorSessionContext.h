#pragma once

#include "editor/session/SessionContext.h"

namespace ostrel {

class EditorSession;

// The session as its concerns see it: the root owns one and hands it to each concern.
class EditorSessionContext final : public SessionContext {
public:
    explicit EditorSessionContext(EditorSession& session) : session_(session) {}

    Seconds now() const override;
    TimePoint date() const override;
    void after(Seconds delay, std::function<void()> work) override;
    const std::vector<EditorParameterMetadata>& parameterMetadata() const override;
    bool deviceHasSettled() const override;

private:
    EditorSession& session_;
};

} // namespace ostrel
