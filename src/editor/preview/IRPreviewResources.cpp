/*
 * Searches for the editor's resource bundle at the first call and keeps that answer for the
 * process, counting a search that throws as no bundle.
 */
#include "editor/preview/IRPreviewResources.h"

namespace ostrel {

const std::optional<std::filesystem::path>& IRPreviewResources::editorResourceBundle()
{
    static const std::optional<std::filesystem::path> bundle = [] {
        try {
            return ResourceBundleSearch::forThisProcess(editorBundleName).findBundle();
        } catch (const std::exception&) {
            return std::optional<std::filesystem::path>();
        }
    }();
    return bundle;
}

} // namespace ostrel
