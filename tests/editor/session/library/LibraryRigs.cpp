/*
 * Builds a whole Library for a test over one fake host, which is passed for two of the Library's
 * arguments, and hands out its parts. Each accessor forwards to the Library the rig owns, so a
 * reference taken from it must not outlive the rig.
 */
#include "LibraryRigs.h"

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"

#include <filesystem>

namespace ostrel {

const PCMLibraryPreset* listedEntry(const LibraryScans& scans, uint8_t bank, uint8_t program)
{
    for (const auto& preset : scans.presetList())
        if (preset.bank == bank && preset.program == program)
            return &preset;
    return nullptr;
}

LibraryRig::LibraryRig(SessionContext& context, FakeLibraryHost& host, MainQueue& queue)
    : library(std::make_unique<Library>(context, host, host, queue, owner,
                                        [] { return std::filesystem::path("/native-presets"); }))
{
    // Set after construction because the registers are reached through the Library, which itself
    // needs the host first. The host must not use this pointer once the rig is gone.
    host.offlineRegisters = &library->offlineRegisters();
}

// Defined here because the header only forward-declares Library, and unique_ptr needs the complete
// type to delete it.
LibraryRig::~LibraryRig() = default;

LibraryScans& LibraryRig::scans() const
{
    return library->scans();
}

RegisterBankReads& LibraryRig::bankReads() const
{
    return library->bankReads();
}

RegisterWrites& LibraryRig::writes() const
{
    return library->writes();
}

RegisterStore& LibraryRig::store() const
{
    return library->store();
}

RegisterCopies& LibraryRig::copies() const
{
    return library->copies();
}

RegisterRenames& LibraryRig::renames() const
{
    return library->renames();
}

RegisterBankCache& LibraryRig::bankCache() const
{
    return library->bankCache();
}

LibraryPresetLoads& LibraryRig::presetLoads() const
{
    return library->presetLoads();
}

LibraryReplies& LibraryRig::replies() const
{
    return library->replies();
}

OfflineRegisters& LibraryRig::offlineRegisters() const
{
    return library->offlineRegisters();
}

} // namespace ostrel
