#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace ostrel {

class DeviceLink;
class LibraryHost;
class LibraryPresetLoads;
class LibraryReplies;
class LibraryScans;
class MainQueue;
class NativePresetFiles;
class ObservableObject;
class OfflineRegisters;
class RegisterBankCache;
class RegisterBankReads;
class RegisterCopies;
class RegisterNameProbes;
class RegisterRenames;
class RegisterStore;
class RegisterWrites;
class SessionContext;

// The Library's classes, built in order and handed out by reference: the read of the device's
// slots, the R0/R1 bank reads, the register writes, stores, copies and renames, the bank cache, the
// name probes, the preset loads, the routing of the Library's replies, the offline registers and
// the Native Preset files. Only the class names are declared here, so a change to one of them
// rebuilds what uses it, not the whole session. While they are built none calls another or the host.
class Library {
public:
    // `owner` announces the published changes; `nativePresetsFolder` finds the Native Presets
    // folder, or throws. All outlive the Library (the session owns them).
    Library(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue, ObservableObject& owner,
            std::function<std::filesystem::path()> nativePresetsFolder);
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    LibraryScans& scans();
    const LibraryScans& scans() const;
    RegisterBankReads& bankReads();
    const RegisterBankReads& bankReads() const;
    RegisterWrites& writes();
    const RegisterWrites& writes() const;
    RegisterStore& store();
    const RegisterStore& store() const;
    RegisterCopies& copies();
    RegisterRenames& renames();
    RegisterBankCache& bankCache();
    const RegisterBankCache& bankCache() const;
    RegisterNameProbes& nameProbes();
    LibraryPresetLoads& presetLoads();
    const LibraryPresetLoads& presetLoads() const;
    LibraryReplies& replies();
    OfflineRegisters& offlineRegisters();
    const OfflineRegisters& offlineRegisters() const;
    NativePresetFiles& nativePresetFiles();
    const NativePresetFiles& nativePresetFiles() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
