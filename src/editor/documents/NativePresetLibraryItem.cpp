#include "editor/documents/NativePresetLibraryItem.h"

#include "editor/documents/LibraryFileType.h"
#include "platform/CanonicalText.h"
#include "platform/FileIO.h"
#include "platform/TextFolding.h"

#include <algorithm>
#include <new>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

// A native preset is a few kilobytes; a huge file with the extension is not one.
constexpr uintmax_t maximumPresetBytes = uintmax_t(16) << 20;

bool isHidden(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

std::vector<std::string> resolvedComponents(const fs::path& folder)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        resolved = folder.lexically_normal();
    std::vector<std::string> components;
    for (const auto& component : resolved)
        if (!component.empty() && component != "/")
            components.push_back(component.string());
    return components;
}

std::string relativeFolder(const fs::path& file, const std::vector<std::string>& root)
{
    const std::vector<std::string> parent = resolvedComponents(file.parent_path());
    if (parent.size() < root.size() || !std::equal(root.begin(), root.end(), parent.begin()))
        return {};
    std::string folder;
    for (size_t i = root.size(); i < parent.size(); ++i) {
        if (!folder.empty())
            folder += '/';
        folder += parent[i];
    }
    return folder;
}

std::optional<PCM91NativePreset> readPreset(const fs::path& file, std::string& reason)
{
    std::error_code error;
    // Only regular files: a folder or a pipe named like a preset is passed over, never opened.
    if (!fs::is_regular_file(file, error)) {
        reason = "it is not a regular file";
        return std::nullopt;
    }
    const auto bytes = readFileBytes(file, error, maximumPresetBytes);
    if (!bytes) {
        reason = error.message();
        return std::nullopt;
    }
    try {
        return NativePresetFileDocument::decodePreset(*bytes);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reason = e.what();
        return std::nullopt;
    }
}

// Every file under `folder` in pre-order, hidden entries and their contents skipped, symbolic
// links to folders not followed; a folder that cannot be listed is passed over.
template <class Visit>
void walk(const fs::path& folder, Visit&& visit)
{
    std::vector<fs::directory_iterator> stack;
    std::error_code error;
    stack.emplace_back(folder, error);
    if (error)
        return;
    while (!stack.empty()) {
        fs::directory_iterator& it = stack.back();
        if (it == fs::directory_iterator()) {
            stack.pop_back();
            continue;
        }
        const fs::directory_entry entry = *it;
        it.increment(error);
        if (error) {
            // The rest of this folder cannot be read.
            it = fs::directory_iterator();
            error.clear();
        }
        if (isHidden(entry.path()))
            continue;
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            fs::directory_iterator inner(entry.path(), error);
            if (!error)
                stack.push_back(std::move(inner));
            error.clear();
            continue;
        }
        error.clear();
        visit(entry.path());
    }
}

} // namespace

std::vector<NativePresetLibraryItem> NativePresetLibraryItem::scan(const fs::path& folder, std::vector<LeftOut>* leftOut)
{
    std::vector<NativePresetLibraryItem> items;
    try {
        const std::vector<std::string> root = resolvedComponents(folder);
        walk(folder, [&](const fs::path& file) {
            if (!LibraryFileType::nativePreset().matches(file))
                return;
            std::string reason;
            auto preset = readPreset(file, reason);
            if (!preset) {
                if (leftOut)
                    leftOut->push_back({file, std::move(reason)});
                return;
            }
            items.push_back({file, {std::move(*preset)}, relativeFolder(file, root)});
        });
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A file system that fails in an unforeseen way ends the scan with what it found.
    }
    std::stable_sort(items.begin(), items.end(), precedes);
    return items;
}

bool NativePresetLibraryItem::precedes(const NativePresetLibraryItem& a, const NativePresetLibraryItem& b)
{
    if (!canonicallyEqual(a.folder, b.folder)) {
        if (a.folder.empty())
            return true;
        if (b.folder.empty())
            return false;
        if (const int order = localizedStandardCompare(a.folder, b.folder); order != 0)
            return order < 0;
        // Folders that differ only in case still get an order of their own, so their items
        // stay together.
        return canonicallyComposed(a.folder) < canonicallyComposed(b.folder);
    }
    return localizedCaseInsensitiveCompare(a.document.preset.name, b.document.preset.name) < 0;
}

} // namespace ostrel
