/*
 * Declares the one object through which six Library classes act on the session, each seeing it
 * through its own nested Editor interface. Where several of those interfaces declare the same
 * signature, a single override here answers them all, so changing one signature affects each base
 * that shares it. The object keeps no state beyond two references. The longer operations, such as
 * sending a message or reading a bank, report through callbacks passed in by the caller.
 */
#pragma once

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterWrites.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The session as the Library read, the register bank reads, writes and stores, the preset loads
// the name probes and the offline registers see it: the root owns
// one and hands it to each. Completions it is handed run only while the session exists.
class EditorSessionLibraryEditor final : public LibraryScans::Editor,
                                         public RegisterBankReads::Editor,
                                         public RegisterWrites::Editor,
                                         public RegisterNameProbes::Editor,
                                         public LibraryPresetLoads::Editor,
                                         public OfflineRegisters::Editor {
public:
    // Binds to the session and its parts without owning them, so both must outlive this object.
    EditorSessionLibraryEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    std::optional<std::string> sourceID() const override;
    std::optional<std::string> destinationID() const override;
    void handOverDevice() override;
    std::vector<PCMLibraryPreset> factoryPresets() const override;
    // An empty result means there is no dumped effect to give for this slot, so the caller has to
    // test it before use.
    std::optional<PCMEffect> dumpedRegisterEffect(const std::string& slotID) const override;
    void scanEnded() override;
    void readRegisterBanks() override;
    std::string routeChangedError() const override;
    void handOverDeviceForBank() override;
    void quietDeviceForBank() override;
    void bankRequestEnded() override;
    uint64_t storeGeneration(uint8_t bank) const override;
    // Takes the message by value so that a caller can move its bytes in. The outcome goes to one
    // of two callbacks: failed gets a reason text, sent gets nothing.
    void send(std::vector<uint8_t> message, const std::string& label,
              std::function<void(const std::string& reason)> failed, std::function<void()> sent) override;
    int64_t bytesReceived() const override;
    bool inputIsBusy() const override;
    void showLibraryStatus(const std::string& text) override;
    void stopMetadataForWrite() override;
    void writeEnded() override;
    void renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name) override;
    void storedSlot(const PCMEffect& effect, uint8_t bank, uint8_t program, const std::string& name) override;
    void openOfflineSlot(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void setAsideCreativeWork() override;
    bool retireStartupRead(const std::string& reason, bool showsStatus) override;
    void supersedePresetOperations() override;
    void takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& effect) override;
    void describeDumpedSound(const PCMEffect& effect) override;
    void quietDeviceForLoad() override;
    void loadEnded() override;
    void beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    bool stopWaitingRandomParameters(const std::string& reason) override;
    // Hands out a reference, not a copy: take a copy of whatever must stay fixed while further
    // banks arrive.
    const std::map<uint8_t, PCM91SnapshotBank>& receivedBanks() const override;
    bool storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const override;
    bool readsDevice() const override;
    bool storesRange() const override;
    std::optional<std::string> bankStillSending() const override;
    // Whether the bank was received is told only by the flag given to completion; the call itself
    // returns nothing.
    void readBank(uint8_t bank, std::function<void(bool received)> completion) override;
    std::filesystem::path backupFolder() const override;
    // A failure comes back as the error code, so the return value has to be looked at.
    std::error_code writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
