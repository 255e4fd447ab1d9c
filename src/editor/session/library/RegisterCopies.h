#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91PresetDocument.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class LibraryHost;
class LibraryScans;
class OfflineRegisters;
class RegisterBankCache;
class RegisterStore;
class RegisterWrites;
struct PendingRegisterCopy;

// Copies of a Library preset, and of a preset file's sound, into an R0/R1 slot.
//
// Phases of a copy: refused (no operation may start, a bad destination) -> (a source the session
// holds the effect of) one register write -> recorded; or (a source it does not hold) the source
// selected by Program Change -> read back as the Current Edit Buffer -> written -> recorded; a
// failed selection or whatever takes the device from the read forgets the copy. A copy waits for its
// sound only on the route it was asked for and only as long as the read may take: another input
// or output, another Device ID, Offline mode or the time running out ends it with a word, so a
// later read of another sound never writes the register. Offline mode copies from the offline bank
// or the factory table into the offline bank at once.
//
// Called by the Library's copy and preset-file commands and the Current Edit Buffer reply that
// brings the copied sound; main thread only.
class RegisterCopies {
public:
    // All outlive the copies (the session owns them).
    RegisterCopies(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                   RegisterStore& store, LibraryScans& scans, const RegisterBankCache& bankCache,
                   const OfflineRegisters& offlineRegisters);
    RegisterCopies(const RegisterCopies&) = delete;
    RegisterCopies& operator=(const RegisterCopies&) = delete;

    // ---- Commands; each reports a refusal in the session's error text
    // Copies `source` into `program` of `bank` under `name`.
    void copyPresetToRegister(const PCMLibraryPreset& source, uint8_t bank, uint8_t program, const std::string& name);
    // Writes the preset file's sound into the register slot `destination`.
    void writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination);

    // ---- The copied sound arrived (the read's reply took the waiting copy); a write that cannot
    //      go is shown and logged
    void writePendingRegisterCopy(const PCMEffect& effect, const PendingRegisterCopy& copy);
    // The route, the Device ID or Offline mode may have changed: a copy still waiting for its
    // sound ends with a word, as the sound could only come from another device or another time.
    void routeMayHaveChanged();
    // A copy still waiting for its sound ends with `reason` ("Offline mode was switched on").
    void endWaitingCopy(const std::string& reason);

private:
    void copyFromDevice(const std::string& name, const PCMLibraryPreset& source, uint8_t bank, uint8_t program);
    void finishRegisterCopy(const PCMLibraryPreset& source, uint8_t bank, uint8_t program, const std::string& name);
    void presetFileStored(uint8_t bank, uint8_t program, const PCMEffect& written, const std::string& name);
    // Why the copy's sound can no longer be the one asked for; none while it can.
    std::optional<std::string> copyRouteChange(const PendingRegisterCopy& copy) const;
    void endCopy(const PendingRegisterCopy& copy, const std::string& reason);

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    RegisterWrites& writes_;
    RegisterStore& store_;
    LibraryScans& scans_;
    const RegisterBankCache& bankCache_;
    const OfflineRegisters& offlineRegisters_;
};

} // namespace ostrel
