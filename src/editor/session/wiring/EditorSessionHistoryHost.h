/*
 * Declares the adapter through which the history reaches the rest of the session. The const
 * queries tell the history whether it may act and what the current state is; the other methods
 * restore a state in the editor or send the difference to the device. A transition starts with
 * startKnownScalarTransition, reports back through the callbacks given there, and can be stopped
 * with cancelKnownScalarTransition.
 */
#pragma once

#include "editor/session/history/HistoryHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The rest of the session as the history sees it: the editor, the sound's identity, the Creative
// actions, the live edits and uploads, and the known-scalar transitions. The parts own one and hand
// it to the history. Completions it is handed run only while the session exists.
class EditorSessionHistoryHost final : public HistoryHost {
public:
    EditorSessionHistoryHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    bool creativeActionPending() const override;
    bool creativeActionRuns() const override;
    bool presetLoadRuns() const override;
    bool holdsUndoRedo() const override;
    bool deviceFollowsRestores() const override;

    EditorHistoryState currentState() const override;
    void restoreLocally(const EditorHistoryState& state, HistoryScope scope) override;
    void forgetDisplayValues() override;
    void rescanNativePresets() override;

    // The current preset and the confirmed register may be absent, but a factory base is always
    // required.
    void devicePlays(const std::optional<PCMLibraryPreset>& current,
                     const std::optional<PCMLibraryPreset>& confirmedRegister,
                     const PCMLibraryPreset& factoryBase) override;

    int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to) const override;
    bool transitionWrites(const PCMEffect& from, const PCMEffect& to, PCMParameterType type, int offset) const override;
    std::optional<ScalarWriteMetadata> scalarWriteMetadata(uint8_t algorithmID, PCMParameterType type,
                                                           int offset) const override;

    void sendChangedCustomControlNames(const PCMEffect& from, const PCMEffect& to, const std::string& label) override;
    void forgetPatchUpload(int index) override;
    void sendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label) override;
    // An empty list means the sound cannot be sent. The error text has been set by then, so the
    // caller just has to stop.
    std::vector<PCMProductID> wireProducts(const PCMEffect& effect, const std::string& label) override;
    // The products and callbacks are taken by value and moved on into the transition, so they do
    // not depend on the caller's own copies. The finished callback may be empty.
    bool startKnownScalarTransition(const std::string& label, const std::string& location, const PCMEffect& start,
                                    const PCMEffect& target, std::vector<PCMProductID> products, bool forceAllValues,
                                    bool leavesDeviceExact, std::function<bool()> stillWanted,
                                    std::function<void(int valueCount)> finished, std::function<void()> leftValues,
                                    std::function<void(const std::string& error)> failed,
                                    std::function<void()> cancelled) override;
    void cancelKnownScalarTransition() override;

private:
    // Neither reference is owned, and both objects must outlive this host.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
