#pragma once

namespace ostrel {
class EditorSession;
}

namespace ostrel::sessiontest {

// What a concern's reach for the other concerns' session tests keeps: the session it reaches into.
// Each reach (`<concern>/wired/*Of.h`) names only plain values, so a test that uses it does not
// include the concern's headers.
class SessionReach {
public:
    explicit SessionReach(EditorSession& session) : session_(session) {}

protected:
    EditorSession& session_;
};

} // namespace ostrel::sessiontest
