/*
 * Declares one adapter that implements four narrow interfaces over the same session, so the reads,
 * the quiet wait, the replies and the metadata holds each see only the questions and orders they
 * need. It keeps no state of its own beyond two references, so nothing is cached here between
 * calls.
 */
#pragma once

#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/MetadataReplyHolds.h"
#include "editor/session/reading/ReadQuiescence.h"

namespace ostrel {

// Forward declarations are enough because the class holds only references; code that defines the
// methods needs the full types.
class EditorSession;
struct EditorSessionParts;

// The transport, the route and the rest of the session as the Current Edit Buffer reads and their
// replies, verbose mode, the quiet wait before a read and the holds for quiet metadata replies see
// them. Completions it is handed run
// only while the session exists.
class EditorSessionReadingEditor final : public CurrentEditBufferReads::Editor,
                                         public ReadQuiescence::Editor,
                                         public CurrentEditBufferReplies::Editor,
                                         public MetadataReplyHolds::Editor {
public:
    // Only binds the two references and calls nothing through them, so it can run while the
    // session is still being constructed.
    EditorSessionReadingEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // One override here answers for every base that declares the same virtual signature, so
    // interfaces that share a question cannot get different answers.
    bool routeIsProvenPCM90() const override;
    void prepareForRead() override;
    void setReading(bool reading) override;
    void readEnded() override;
    uint64_t routeVerificationGeneration() const override;
    void reportRouteReturnedNoData(uint64_t generation) override;
    bool dumpIsArriving() const override;
    int64_t bufferedSysExBytes() const override;
    // An empty optional and generation 0 are different answers, so test for presence and not for
    // the number.
    std::optional<uint64_t> presetReadGeneration() const override;
    bool failStartupActions(const UUID& token, const std::string& reason) override;
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                               const std::string& reason) override;
    void endPresetRead(std::optional<uint64_t> generation) override;
    void dropReadWaiters() override;
    bool readMayGoNow() const override;
    void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) override;

    bool morphMaySend() const override;
    bool programChangeOnItsWay() const override;
    bool readsLoadedPreset() const override;
    void expectLoadRead(uint64_t generation) override;
    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void readGaveWay() override;
    // An empty optional means there is no reason, which is not the same as a reason with empty
    // text.
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const override;
    bool recoverCreativeLoad(uint64_t generation, const std::string& reason) override;
    void failLoad(uint64_t generation) override;
    QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const override;
    void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat& format) override;
    void dropPendingLibraryLoad() override;
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) override;
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) override;
    void stopped(PresetReadQuiescenceOwner owner) override;


    std::optional<CreativeLoadAwaited> creativeLoadAwaited() const override;
    bool isLoadingLibraryPreset() const override;
    std::optional<PCMLibraryPreset> pendingLibraryPreset() const override;

    bool metadataReplyLaneIsQuiet() const override;

private:
    // Neither object is owned: both must outlive this one, and the references cannot be pointed at
    // another session later.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
