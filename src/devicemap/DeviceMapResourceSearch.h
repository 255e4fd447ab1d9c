#pragma once

#include "platform/ResourceBundleSearch.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel {

// Where the device-map resource bundle may lie: the programs' common resource search
// (ResourceBundleSearch) for the bundle "Cantorel_PCM91DeviceMap.bundle".
struct DeviceMapResourceSearch {
    static constexpr const char* bundleName = "Cantorel_PCM91DeviceMap.bundle";
    static constexpr const char* shareFolderName = ResourceBundleSearch::shareFolderName;

    std::vector<std::filesystem::path> binaries;

    // The running executable and the binary that holds this code.
    static DeviceMapResourceSearch forThisProcess();

    // Every candidate bundle path in search order, repeats included.
    std::vector<std::filesystem::path> candidates() const { return search().candidates(); }
    // The first candidate that is a folder; each normalised path is tried once.
    std::optional<std::filesystem::path> findBundle() const { return search().findBundle(); }

private:
    ResourceBundleSearch search() const { return ResourceBundleSearch{bundleName, binaries}; }
};

} // namespace ostrel
