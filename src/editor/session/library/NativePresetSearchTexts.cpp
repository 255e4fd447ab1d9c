/*
 * Builds the folded texts that two preset searches look in. One joins its fields with blanks and
 * folds the result, so a match may run across fields; the other folds its fields singly and ends
 * each with a NUL. The derivations pair these functions with their keys, and all() hands out both.
 */
#include "editor/session/library/NativePresetSearchTexts.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/TextFolding.h"

#include <array>

namespace ostrel::NativePresetSearchTexts {

namespace {

std::string forLibraryPage(const NativePresetLibraryItem& item)
{
    const auto& preset = item.document.preset;
    std::string joined;
    for (const auto& text : {preset.name, item.url.stem().string(), item.folder, preset.baseFactoryName,
                             PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram),
                             ParameterCatalog::algorithmName(preset.effect.algorithmID),
                             std::string("native custom document file")}) {
        if (!joined.empty())
            joined += ' ';
        joined += text;
    }
    return foldForComparison(joined);
}

std::string forQuickLibrary(const NativePresetLibraryItem& item)
{
    const auto& preset = item.document.preset;
    std::string all;
    for (const auto& text : {preset.name, item.folder, preset.baseFactoryName,
                             PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram)}) {
        // With the NUL between them, "hall b" does not match a preset "Hall" in a folder "B".
        all += foldForComparison(text);
        all += '\0';
    }
    return all;
}

} // namespace

const NativePresetFileList::Derivation libraryPage{"library-page-search", forLibraryPage};
const NativePresetFileList::Derivation quickLibrary{"quick-library-search", forQuickLibrary};

std::span<const NativePresetFileList::Derivation> all()
{
    // The copies are made at the first call and live until the program ends, so the returned span
    // stays valid.
    static const std::array<NativePresetFileList::Derivation, 2> both{libraryPage, quickLibrary};
    return both;
}

} // namespace ostrel::NativePresetSearchTexts
