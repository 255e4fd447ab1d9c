/*
 * Declares the session's implementation of DeviceLink, so that code working with the device
 * depends on the interface and not on the session's parts. State getters are const, while methods
 * that change state, send or hand out a sender are not. A typical exchange checks the route or
 * Offline mode, obtains a wire bank or route, starts the work and hears of its end through a
 * completion. The only fields are two references, and the object must not outlive what they refer
 * to.
 */
#pragma once

#include "editor/session/core/DeviceLink.h"

namespace ostrel {

// Named here without their headers, because the class needs no more than references to them; the
// source file includes the definitions.
class EditorSession;
struct EditorSessionParts;

// The device as the session reaches it: the transport's route, Offline mode, the product proof
// and the sound's identity. The one implementation of DeviceLink; every concern gets this one.
class EditorSessionDeviceLink final : public DeviceLink {
public:
    // Stores the references without using them, so it may be built before the parts are complete.
    // Its methods may not be called until they are.
    EditorSessionDeviceLink(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    bool isOffline() const override;
    void soundBecameEditorOnly() override;
    void openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened) override;
    bool hasDestination() const override;
    // Returned by value, like selectedSource, so the ID can be kept to compare with a later
    // selection; devicePreset and loadingPreset return references instead.
    std::optional<std::string> selectedDestination() const override;
    std::optional<std::string> selectedSource() const override;
    bool hasSource() const override;
    bool routeIsSelected() const override;
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const override;
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override;
    std::optional<PCMProductID> provenProduct() const override;
    void recordProductProof(PCMProductID product) override;
    PCMProductID wireProduct() const override;
    const std::optional<PCMLibraryPreset>& devicePreset() const override;
    bool presetSelectionIsUnsettled() const override;
    void setDevicePreset(std::optional<PCMLibraryPreset> preset) override;
    void forgetRegisterConfirmation() override;
    const std::optional<PCMLibraryPreset>& loadingPreset() const override;
    void endPresetRead(std::optional<uint64_t> generation) override;
    // ---- The device's settings and the ingress's view of it
    bool isVOR91Proven() const override;
    std::optional<PCMEffect> provenFactorySound(uint8_t bank, uint8_t program) const override;
    // Differs from provenFactorySound in its source: that one asks the product proof, while this
    // one takes what the bank cache or the device map holds, without asking for proof.
    std::optional<PCMEffect> knownProgramSound(uint8_t bank, uint8_t program) const override;
    void ignoreHardwareFeedbackUntil(Seconds until) override;
    void extendHardwareFeedbackIgnore(Seconds until) override;
    void ignoreUnsolicitedEffectsFor(Seconds duration) override;
    std::string inputFramingDiagnostics() const override;
    IngressCounts ingressTotals() const override;
    bool onlineEditing() const override;
    bool liveEditingEnabled() const override;
    bool offlineSoundAwaitsSend() const override;
    void setOfflineSoundAwaitsSend(bool awaits) override;
    void setDeviceID(int deviceID) override;
    void setMidiChannel(int channel) override;
    void selectProgram(uint8_t wireBank, uint8_t program,
                       std::function<void(const std::optional<std::string>& error)> done) override;

    // ---- The wire bank, the verbose display and the sends
    std::optional<uint8_t> wireBank(uint8_t bank, uint8_t program, const std::string& label) override;
    VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t deviceID) const override;
    void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                             VerboseSuppressionCompletion done) override;
    void releaseVerboseMode(const std::optional<UUID>& previous, const std::optional<UUID>& current) override;
    // Paired with the send methods below: it reports a wait as a number and does not itself wait.
    double writesWaitFor() const override;
    void sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                            bool forceAll) override;
    void uploadWholeSound(const PCMEffect& sound, const std::string& label,
                          std::function<void(bool sent)> done) override;
    // An empty function is allowed and asks for a refresh that nobody waits for.
    void describeParameters(std::function<void(bool described)> described) override;
    void send(std::vector<uint8_t> message, MIDISendCompletion done) override;
    DeviceRequestLane::Send requestSend() override;
    DeviceRequestLane::Send metadataRequestSend() override;
    void unkeyedRequestEnded() override;
    bool holdForQuietMetadataReplies(const std::string& label, const UUID& token, std::function<bool()> wanted,
                                     std::function<void()> send) override;

private:
    // Not owned; both objects are reached afresh in each call, so no answer has to be kept up to
    // date here.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
