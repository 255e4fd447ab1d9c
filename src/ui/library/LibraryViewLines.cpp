/*
 * Turns the page's last model into a flat run of list lines and maps between line numbers and row
 * IDs. rebuildItems() gathers files by folder and presets by bank into sections, each knowing the
 * line its header stands on; line() and lineOf() search those sections, so a row's item is made
 * only when its line is asked for. The sections, the line count and the kept file listing must
 * come from the same rebuild, and shown_ must be set before it.
 */
#include "ui/library/LibraryView.h"

#include "editor/presentation/LibraryStoredLists.h"
#include "editor/presentation/PCM91NativePresetMenuItems.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "ui/library/LibraryViewLines.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string_view>

// The Library page's list as sections, each a header and its rows, and the lines made from them
// when a row shows one.

namespace ostrel {

std::vector<std::string> LibraryView::sectionHeaders() const
{
    std::vector<std::string> headers;
    for (const auto& section : sections_) {
        const auto& item = section.header;
        headers.push_back(item.title + " | " + item.detail + " | " + item.trailing +
                          (item.notice.empty() ? "" : " | " + item.notice));
    }
    return headers;
}

void LibraryView::rebuildItems()
{
    const auto& m = *shown_;
    sections_.clear();
    listedFiles_ = m.inputs().nativeFiles;
    int lines = 0;
    const auto add = [&](Section section) {
        section.firstLine = lines;
        lines += section.lines();
        sections_.push_back(std::move(section));
    };
    auto groups = m.visibleNativeGroups();
    // A large first listing reads on its own thread: the page says how far it has come.
    std::string listingNotice;
    if (const auto listing = common_.library().nativePresetListing())
        listingNotice = nativePresetListingText(*listing);
    // The listing notice belongs on the header of the group with the empty folder name, looked for
    // at the front. Without that group it gets a header of its own, with no rows.
    if (!listingNotice.empty() && (groups.empty() || !groups.front().first.empty())) {
        Section section;
        auto& header = section.header;
        header.kind = Item::Kind::nativeHeader;
        header.title = "Native Presets";
        header.detail = "Documents/Ostrel/Native Presets \u00B7 files, not PCM registers";
        header.notice = listingNotice;
        add(std::move(section));
    }
    for (auto& [folder, files] : groups) {
        Section section;
        auto& header = section.header;
        header.kind = Item::Kind::nativeHeader;
        header.title = folder.empty() ? "Native Presets" : "Native Presets \u00B7 " + nativePresetFolderTitle(folder);
        header.detail =
            "Documents/Ostrel/Native Presets" + (folder.empty() ? "" : "/" + folder) + " \u00B7 files, not PCM registers";
        header.trailing = fmt::format("{} presets", files.size());
        // There is room for one notice, and files still downloading take it before the listing's
        // progress.
        if (folder.empty() && session_->nativePresetsDownloading() > 0)
            header.notice = nativePresetPendingDownloadText(session_->nativePresetsDownloading());
        else if (folder.empty())
            header.notice = listingNotice;
        section.files = std::move(files);
        add(std::move(section));
    }
    for (const auto& bank : common_.library().libraryBanks()) {
        auto presets = m.visiblePresets(bank.id);
        if (presets.empty())
            continue;
        Section section;
        auto& header = section.header;
        header.kind = Item::Kind::bankHeader;
        header.title = PCMLibraryPreset::bankLabel(bank.id);
        header.detail = bank.isReadOnly ? "Factory" : "User";
        header.trailing = fmt::format("{} presets", presets.size());
        // Empty banks were skipped above, so all_of cannot hold for want of rows. It judges only
        // the presets the filter left: one named slot among them drops the warning.
        if (!bank.isReadOnly &&
            std::ranges::all_of(presets, [](const PCMLibraryPreset& p) { return p.name == "Register slot"; })) {
            header.notice = "\u26A0 names not loaded";
            header.warning = true;
        }
        section.presets = std::move(presets);
        add(std::move(section));
    }
    lineCount_ = lines;
}

LibraryView::Item LibraryView::line(int index) const
{
    // The first section starting after index is found, so the one before it holds the line. With
    // starts 0 and 4, index 5 gives row 5 - 4 - 1 = 0, the second section's first row; index 4
    // gives -1, its header.
    const auto section = std::prev(std::ranges::upper_bound(sections_, index, {}, &Section::firstLine));
    const int row = index - section->firstLine - 1;
    if (row < 0)
        return section->header;
    Item item;
    if (section->header.kind == Item::Kind::nativeHeader) {
        const auto* file = section->files[size_t(row)];
        item.kind = Item::Kind::native;
        item.rowID = LibraryStoredLists::nativeRowID(file->url.string());
        item.native = listedFiles_.share(*file);
    } else {
        const auto& preset = section->presets[size_t(row)];
        item.kind = Item::Kind::preset;
        item.rowID = LibraryStoredLists::presetRowID(preset.bank, preset.program);
        item.preset = preset;
    }
    return item;
}

std::optional<int> LibraryView::lineOf(const std::string& rowID) const
{
    // A header has no row ID of its own.
    if (rowID.empty())
        return sections_.empty() ? std::nullopt : std::optional<int>(0);
    // The ID of an empty path serves as the prefix of native row IDs. It tells the two kinds apart
    // and is then cut off, so files are compared by path without building an ID for each.
    const auto native = LibraryStoredLists::nativeRowID("");
    const bool nativeRow = rowID.starts_with(native);
    const auto path = std::string_view(rowID).substr(nativeRow ? native.size() : 0);
    for (const auto& section : sections_) {
        for (size_t i = 0; nativeRow && i < section.files.size(); ++i)
            if (section.files[i]->url.native() == path)
                return section.firstLine + 1 + int(i);
        for (size_t i = 0; !nativeRow && i < section.presets.size(); ++i)
            if (LibraryStoredLists::presetRowID(section.presets[i].bank, section.presets[i].program) == rowID)
                return section.firstLine + 1 + int(i);
    }
    // The row is not in the current sections, for instance because the scope or search has
    // filtered it out.
    return std::nullopt;
}

} // namespace ostrel
