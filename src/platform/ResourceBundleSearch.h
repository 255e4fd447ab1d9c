#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Where a resource bundle of ours may lie, the same for every bundle the programs ship (the device
// map's, the editor's). Each binary of interest, first the program's executable and then the
// binary that holds our code (inside a host application that is the plug-in's shared object),
// contributes in this order: its own folder (or, inside a .vst3 bundle, the bundle folder), its
// resource folder (the Contents/Resources of the .vst3 bundle or of the installed application
// whose Contents/ holds the binary's folder, else the install's share folder beside bin/), then its
// folder and the three nearest folders above it.
struct ResourceBundleSearch {
    static constexpr const char* shareFolderName = "ostrel91";

    std::string bundleName;
    std::vector<std::filesystem::path> binaries;

    // The running executable and the binary that holds this code.
    static ResourceBundleSearch forThisProcess(std::string bundleName);
    static std::vector<std::filesystem::path> thisProcessBinaries();

    // Every candidate bundle path in search order, repeats included.
    std::vector<std::filesystem::path> candidates() const;
    // The first candidate that is a folder; each normalised path is tried once.
    std::optional<std::filesystem::path> findBundle() const;
};

} // namespace ostrel
