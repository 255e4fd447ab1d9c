#pragma once

#include "editor/session/reading/StartupRead.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The transport, the route, the offline sound, the start-up actions and the rest of the session as
// the start-up read sees them. What it is handed to run later runs only while the session exists.
class EditorSessionStartupReadEditor final : public StartupRead::Editor {
public:
    EditorSessionStartupReadEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts)
    {
    }

    bool routeIsBound() const override;
    bool routeIsReady() const override;
    void verifyRoute() override;
    void refreshEndpoints() override;
    void handOffProductProof() override;
    Subscription observeTransport(std::function<void()> changed) override;
    void routeChanged() override;
    void flushVerboseRestores() override;
    void cancelStartupActions(const std::string& reason) override;
    void offerReadToRandomParameters(const std::optional<UUID>& token) override;
    std::optional<KeptEdit> editToKeep() const override;
    bool offlineSoundAwaitsSend() const override;
    std::optional<KeptEdit> takeOfflineChangesToCompare() override;
    bool isReading() const override;
    void setReading(bool reading) override;
    void supersedeForStartupRead() override;
    void dropPendingLibraryLoad() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
