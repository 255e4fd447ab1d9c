/*
 * Declares the one object through which session concerns read state, change the sound, schedule
 * work and report status, all behind the SessionContext interface. Concerns therefore depend on
 * that interface and not on EditorSession. Apart from the event log it holds no state of its own,
 * so two concerns asking the same question reach the same underlying parts.
 */
#pragma once

#include "editor/session/SessionEventLog.h"
#include "editor/session/core/SessionContext.h"

namespace ostrel {

// References are all this header needs of these two types; the full definitions are included by
// the .cpp.
class EditorSession;
struct EditorSessionParts;

// The session as its concerns see it: the root owns one and hands it to each concern. The
// session's event log is kept here, since every concern writes to it through `log`.
class EditorSessionContext final : public SessionContext {
public:
    EditorSessionContext(EditorSession& session, EditorSessionParts& parts);

    // Not part of SessionContext: reaching the log itself takes the concrete type, while concerns
    // holding the interface can only add lines.
    SessionEventLog& eventLog() { return eventLog_; }
    const SessionEventLog& eventLog() const { return eventLog_; }

    Seconds now() const override;
    TimePoint date() const override;
    void after(Seconds delay, std::function<void()> work) override;
    // The returned item is the handle to the queued work; after() gives none.
    WorkItem afterCancellable(Seconds delay, std::function<void()> work) override;
    const std::vector<EditorParameterMetadata>& parameterMetadata() const override;
    bool deviceHasSettled() const override;
    const std::optional<PCMEffect>& effect() const override;
    PCMProductID sourceProduct() const override;
    std::shared_ptr<const DeviceMap> deviceMap() const override;
    int deviceID() const override;
    int midiChannel() const override;
    const EditorSessionTimings& timings() const override;
    bool canStartOperation(const std::string& operation) override;
    bool canEditParameters() override;
    void setEffect(std::optional<PCMEffect> sound) override;
    void setModified(bool modified) override;
    const std::optional<PCMEffect>& savedModifiedEffect() const override;
    PCMEffect withControlsMixLock(const PCMEffect& sound) const override;
    SoundRecord& soundRecord() override;
    EditorHistoryState currentState() const override;
    void forgetEditHistory() override;
    void leaveComparisonSnapshot() override;
    void refreshSnapshotStatus() override;
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override;
    ParameterKeySet transitionAllowedKeys(const PCMEffect& from, const PCMEffect& to) const override;
    void forgetLiveMetadata() override;
    void clearSoftRowDescriptors() override;
    UUID makeToken() override;
    void showStatus(const std::string& text) override;
    const std::optional<std::string>& status() const override;
    void showError(const std::string& text) override;
    void addError(const std::string& text) override;
    void clearError() override;
    void log(const std::string& line) override;
    void editedSoundChanged() override;
    void deviceBusyChanged() override;
    void displayTextsChanged() override;

private:
    // Neither object is owned, and both must outlive the context.
    EditorSession& session_;
    EditorSessionParts& parts_;
    // Declared after the two references because it is constructed with *this, and members are
    // initialised in declaration order.
    SessionEventLog eventLog_;
};

} // namespace ostrel
