/*
 * Gives the Creative code a single way into the rest of the session: preset loads, state reads,
 * undo steps, fades to the device and random numbers. The object has no fields beyond two
 * references, so nothing is cached here, and what it reports belongs to the session and its parts.
 * Quick questions are const and answer by return value, while longer work reports through the
 * callbacks or read tokens that pass between caller and host.
 */
#pragma once

#include "editor/session/creative/CreativeHost.h"

namespace ostrel {

// Forward declarations are enough for reference members; a source that calls through them has to
// include the full definitions.
class EditorSession;
struct EditorSessionParts;

// The rest of the session as the Creative row sees it, and the Creative actions as the reads they
// ask for see them: the parts own one. Completions it is handed run only while the session exists.
class EditorSessionCreativeHost final : public CreativeHost {
public:
    // Binds the references and calls nothing on either object, so it can run while the session and
    // its parts are still being built. Both must outlive this host.
    EditorSessionCreativeHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // An optional holding 0 still counts as a value, so test for presence and not for a non-zero
    // number.
    std::optional<uint64_t> presetLoadInFlight() const override;
    bool startupReadRunning() const override;
    void stopStartupRead(const std::string& title) override;
    std::optional<UUID> readStateForQuestion(const UUID& questionID) override;
    // Takes the token as an optional, the type readStateForQuestion returns, so an empty result
    // can be handed back without unwrapping it.
    void dropStateRead(const UUID& questionID, const std::optional<UUID>& readToken) override;
    bool identifyBeforeStart(const EditorHistoryState& before, const std::string& title,
                             std::function<void()> resume) override;
    bool holdsProtectedBank() const override;
    std::optional<SelectedProductRoute> selectedProofRoute() const override;
    bool isHandoffFrom(CreativeProductProofRouteClass from, bool sourceChanged, bool destinationChanged) const override;
    void forgetUndoSteps(const std::string& reason) override;

    std::vector<PCMLibraryPreset> presetCandidates(bool includingProtectedBanks,
                                                   const std::optional<std::string>& excluding) const override;
    void loadPreset(const PCMLibraryPreset& preset, std::function<void()> loaded) override;
    void keepControlsMix(const PCMEffect& sound) override;
    int randomizeWildly() override;

    // The returned bool is the immediate answer; the later outcome comes through finished,
    // leftValues or failed. isCurrent is a function so that it can be asked again while the fade
    // runs, instead of being fixed at the call.
    bool sendFinalSound(const std::string& title, const PCMEffect& start, const PCMEffect& target, bool startIsExact,
                        double fadeDuration, std::function<bool()> isCurrent,
                        std::function<void(const ScalarFadeTiming&, int sent)> finished,
                        std::function<void()> leftValues, std::function<void(const std::string&)> failed) override;
    void abandonFinalSound() override;

    void recordStep(const EditorHistoryState& before, const EditorHistoryState& after, const std::string& label,
                    const std::string& key) override;
    void restore(const EditorHistoryState& state, const std::string& label) override;
    void restoreEditorOnly(const EditorHistoryState& state) override;
    bool readsLoad(const std::optional<UUID>& readToken, uint64_t generation) const override;

    SessionRandomSource& random() override;
    std::optional<UUID> activeRead() const override;
    bool readRunsOrWaits() const override;
    std::optional<UUID> readStateForRandomParameters(const UUID& actionID, bool onlyOnceQuiet) override;
    void dropRead(const std::optional<UUID>& token) override;
    void endRangeRead() override;
    bool presetIsLoading() const override;
    void dropUnlocatedReads() override;
    bool sendsToDevice() const override;
    bool unprovenRouteHoldsEditsBack() const override;
    void applySound(const PCMEffect& sound) override;
    void recordParameterStep(const EditorHistoryState& before, const EditorHistoryState& after,
                             const std::string& label, const std::string& key) override;
    void openingEndsAt(const PCMEffect& opened, const PCMEffect& varied) override;
    bool fade(const PCMEffect& start, const PCMEffect& target, const std::string& label, int changed,
              double fadeDuration) override;

private:
    // Not owned. Reference members also rule out assignment, so a host stays tied to the session
    // it was built for.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
