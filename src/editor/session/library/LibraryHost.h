#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace ostrel {

// Everything the Library's classes ask of the rest of the session: the device's state is the
// link's, the edited sound and the log the context's; this is the rest. The session implements it
// once (EditorSessionLibraryHost); every completion it is handed runs only while the session exists.
class LibraryHost {
public:
    virtual ~LibraryHost() = default;

    // ---- The wire (the route is the device link's)
    // The session's logged send, nothing in Offline mode; `failed` gets the reason a send failed,
    // after it was shown, `sent` runs once the output confirmed it. The bank reads, the writes and
    // the loads send this way: the device refuses their requests with a Failure that names none.
    virtual void sendLogged(std::vector<uint8_t> message, const std::string& label,
                            std::function<void(const std::string& reason)> failed, std::function<void()> sent) = 0;
    // Why a request is refused when the destination changed, in the user's words.
    virtual std::string routeChangedError() const = 0;
    // The input's count of bytes so far, and whether a message is still arriving or decoding.
    virtual int64_t bytesReceived() const = 0;
    virtual bool inputIsBusy() const = 0;

    // ---- The device taken for a Library request, and given back
    // A scan: the startup read retires, preset operations and a bank request end, competing requests pause.
    virtual void handOverDevice() = 0;
    // A bank read: the startup read retires and preset operations end.
    virtual void handOverDeviceForBank() = 0;
    // A metadata discovery running now stops for the bank request and resumes after it, and
    // requests competing with the read pause.
    virtual void quietDeviceForBank() = 0;
    // A load: bank reads end and competing requests pause, so its reply is not mistaken.
    virtual void quietDeviceForLoad() = 0;
    // A running metadata discovery stops for a register write and resumes once it has ended.
    virtual void stopMetadataForWrite() = 0;
    // The write no longer holds the wire, whatever its outcome: what stopped for it resumes (a
    // scan, a bank request or a load ends on the device link, `unkeyedRequestEnded`).
    virtual void writeEnded() = 0;
    // The scan no longer waits for the System Configuration: the device's next Failure answers
    // the walk's first request, not it.
    virtual void configurationWentUnanswered() = 0;
    // The preset operations in flight end.
    virtual void supersedePresetOperations() = 0;
    // The start-up read ends for `reason`; true when one was running.
    virtual bool retireStartupRead(const std::string& reason, bool showsStatus) = 0;
    // Creative actions parked for later and a waiting Random Parameters give way to the user's choice.
    virtual void setAsideCreativeWork() = 0;
    // A Random Parameters start waiting for a load gives up for `reason`; false when none waits.
    virtual bool stopWaitingRandomParameters(const std::string& reason) = 0;
    // The device is being read (the Current Edit Buffer or the Library).
    virtual bool readsDevice() const = 0;
    // Reads the Current Edit Buffer the device plays now (a copy's source it has just selected,
    // not a program selected before it); its reply completes a waiting copy.
    virtual void readDeviceState() = 0;

    // ---- The edited sound a load or a store leaves
    // `effect`, dumped from `preset`'s slot, becomes the edited sound without a word to the device:
    // a fresh history, the slot as its origin, the offline catalogue, nothing unsaved.
    virtual void takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& effect) = 0;
    // The names and Soft Row of the dumped sound's algorithm: from the device map, or asked.
    virtual void describeDumpedSound(const PCMEffect& effect) = 0;
    // The reading's load for editing: the slot is selected on the device and its buffer read.
    virtual void beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
    // The register slot proven to hold the edited sound (the slot the device holds is the link's).
    virtual std::optional<PCMLibraryPreset> confirmedRegisterPreset() const = 0;
    // A stored sound the loaded baseline does not already hold is the saved modified sound.
    virtual void noteStoredSound(const PCMEffect& stored) = 0;
    // The edited sound is `stored`: the clean baseline, nothing left to save; the name it took is
    // one undo step.
    virtual void adoptStoredSound(const PCMEffect& stored) = 0;
    // The product and Device ID a dump came from are the session's from now on.
    virtual void adoptDumpSender(const PCMSysExHeader& header) = 0;

    // ---- The device map
    // The factory slots as the Library lists them, in bank and program order.
    virtual std::vector<PCMLibraryPreset> factoryPresets() const = 0;
    // The effect of a factory slot as the device map knows it.
    virtual std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const = 0;
    // `a` and `b` are one sound once a register stores them.
    virtual bool storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const = 0;

    // ---- The offline registers
    // Offline mode's registers exist: made from the received banks when none were made yet.
    virtual void ensureOfflineRegisterBanks() = 0;

    // ---- Files
    // Where backups go.
    virtual std::filesystem::path backupFolder() const = 0;
};

} // namespace ostrel
