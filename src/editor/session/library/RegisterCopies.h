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
// failed selection or whatever takes the device from the read forgets the copy. Offline mode
// copies from the offline bank or the factory table into the offline bank at once.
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

private:
    void copyFromDevice(const std::string& name, const PCMLibraryPreset& source, uint8_t bank, uint8_t program);
    void finishRegisterCopy(const PCMLibraryPreset& source, uint8_t bank, uint8_t program, const std::string& name);
    void presetFileStored(uint8_t bank, uint8_t program, const PCMEffect& written, const std::string& name);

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
