/*
 * Builds an ordered list of places where a named bundle folder may lie and returns the first that
 * is there. The search starts from the resolved paths of loaded binaries, which candidates()
 * expands without touching the disk; findBundle() then probes the results in turn. A filesystem
 * error on one path counts as a miss, so the search moves on to the next.
 */
#include "platform/ResourceBundleSearch.h"

#include <dlfcn.h>

#include <set>
#include <system_error>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Any function of this library: its address tells which loaded binary holds our code.
void resourceBundleAnchor() {}

// Resolves symbolic links, so the folders above the result are the real ones; a path that does not
// exist gives none.
std::optional<fs::path> canonicalPath(const fs::path& path)
{
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

// A plug-in's binary sits in <Name>.vst3/Contents/<architecture>/, the installed application's in
// ostrel91/Contents/Linux/; both keep their resources in Contents/Resources.
std::optional<fs::path> enclosingBundle(const fs::path& binaryFolder)
{
    const auto contents = binaryFolder.parent_path();
    if (contents.filename() == "Contents")
        return contents.parent_path();
    return std::nullopt;
}

} // namespace

std::vector<fs::path> ResourceBundleSearch::thisProcessBinaries()
{
    std::vector<fs::path> binaries;
    if (auto executable = canonicalPath("/proc/self/exe"))
        binaries.push_back(*executable);
    Dl_info info{};
    // dladdr returns 0 on failure. When our code is linked into the executable itself, both
    // entries name the same file, and findBundle() skips the repeats.
    if (dladdr(reinterpret_cast<const void*>(&resourceBundleAnchor), &info) != 0 && info.dli_fname) {
        if (auto binary = canonicalPath(info.dli_fname))
            binaries.push_back(*binary);
    }
    return binaries;
}

ResourceBundleSearch ResourceBundleSearch::forThisProcess(std::string bundleName)
{
    return ResourceBundleSearch{std::move(bundleName), thisProcessBinaries()};
}

std::vector<fs::path> ResourceBundleSearch::candidates() const
{
    std::vector<fs::path> paths;
    for (const auto& binary : binaries) {
        const auto folder = binary.parent_path();
        const auto bundle = enclosingBundle(folder);
        // Only a .vst3 bundle replaces the binary's own folder as first candidate; with any other
        // Contents/ layout that candidate stays beside the binary.
        const auto vst3 = bundle && bundle->extension() == ".vst3" ? bundle : std::nullopt;
        paths.push_back((vst3 ? *vst3 : folder) / bundleName);
        paths.push_back(
            (bundle ? *bundle / "Contents" / "Resources" : folder.parent_path() / "share" / shareFolderName) /
            bundleName);
        // From /opt/x/bin this adds /opt/x/bin, /opt/x, /opt and /. The root is its own parent,
        // which ends a shorter climb.
        auto current = folder;
        for (int level = 0; level < 4; ++level) {
            paths.push_back(current / bundleName);
            auto parent = current.parent_path();
            if (parent == current)
                break;
            current = std::move(parent);
        }
    }
    return paths;
}

std::optional<fs::path> ResourceBundleSearch::findBundle() const
{
    std::set<fs::path> tried;
    for (const auto& candidate : candidates()) {
        std::error_code error;
        auto normalised = fs::absolute(candidate, error).lexically_normal();
        if (error || !tried.insert(normalised).second)
            continue;
        if (fs::is_directory(normalised, error))
            return normalised;
    }
    return std::nullopt;
}

} // namespace ostrel
