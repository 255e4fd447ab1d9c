// The impulse-response index is read from a folder a user or a host may have put in place. Any
// "index.json" gives a library or nothing, and every entry it keeps is found under its own preset.
#include "FuzzScratch.h"
#include "editor/preview/IRPreviewLibrary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrel::IRPreviewLibrary;
    const auto& folder = ostrel::fuzz::scratchFolder();
    ostrel::fuzz::writeBytes(folder / IRPreviewLibrary::indexFileName, data, size);
    const auto library = IRPreviewLibrary::load(folder);
    if (!library)
        return 0;
    for (const auto& [key, entry] : library->entries) {
        if (key != IRPreviewLibrary::presetKey(entry.bank, entry.program))
            std::abort();
        if (entry.bank >= 0 && entry.bank <= 255 && entry.program >= 0 && entry.program <= 255
            && library->entry(uint8_t(entry.bank), uint8_t(entry.program)) != entry)
            std::abort();
    }
    return 0;
}
