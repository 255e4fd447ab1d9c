#pragma once

#include "platform/ResourceBundleSearch.h"

#include <filesystem>
#include <optional>

namespace ostrel {

// The editor's resource bundle, where the preview material ships: the folder "ImpulseResponses"
// and the three preview samples. Found along the programs' common resource search, once.
struct IRPreviewResources {
    static constexpr const char* editorBundleName = "Cantorel_Cantorel.bundle";

    // The bundle folder, or nothing when this install has none.
    static const std::optional<std::filesystem::path>& editorResourceBundle();
};

} // namespace ostrel
