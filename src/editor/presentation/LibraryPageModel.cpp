#include "editor/presentation/LibraryPageModel.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/documents/NativePresetFolderGroup.h"
#include "editor/presentation/LibraryStoredLists.h"
#include "platform/TextFolding.h"
#include "platform/UnicodeText.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace ostrel {

namespace {

// The search's words, each folded: split at every white-space character.
std::vector<std::string> searchTokens(const std::string& search)
{
    std::vector<std::string> tokens;
    std::u32string word;
    const auto flush = [&] {
        if (!word.empty())
            tokens.push_back(foldForComparison(encodeUtf8(word)));
        word.clear();
    };
    for (const char32_t scalar : decodeUtf8(search)) {
        if (isWhitespaceOrNewline(scalar))
            flush();
        else
            word.push_back(scalar);
    }
    flush();
    return tokens;
}

} // namespace

std::vector<PCMLibraryPreset> offlineLibraryPresets(const std::vector<PCMLibraryPreset>& presets,
                                                    const std::map<uint8_t, PCM91SnapshotBank>& offlineBanks)
{
    auto listed = presets;
    for (auto& preset : listed) {
        if (!isRegisterBank(preset.bank))
            continue;
        const auto bank = offlineBanks.find(preset.bank);
        const PCMEffect* effect = nullptr;
        if (bank != offlineBanks.end() && preset.program < bank->second.effects.size())
            effect = &bank->second.effects[preset.program];
        if (effect && (effect->flags & 1) != 0) {
            preset.name = trimmingSpaces(effect->name);
            preset.algorithmName = ParameterCatalog::algorithmName(effect->algorithmID);
        } else {
            preset.name = "Empty register";
        }
    }
    return listed;
}

LibraryPageModel::LibraryPageModel(Inputs inputs)
    : inputs_(std::move(inputs)), favorites_(LibraryStoredLists::favoriteIDs(inputs_.favorites)),
      tokens_(searchTokens(inputs_.search))
{
}

bool LibraryPageModel::matchesScope(const PCMLibraryPreset& preset) const
{
    const auto s = scope();
    if (s == LibraryScope::favorites)
        return favorites_.contains(preset.id());
    return libraryScopeHoldsBank(s, preset.bank);
}

bool LibraryPageModel::searchTextMatches(const std::vector<std::string>& texts,
                                         const PCMFactoryPresetDetail* detail) const
{
    if (tokens_.empty())
        return true;
    std::string joined;
    const auto append = [&](const std::string& text) {
        if (!joined.empty())
            joined += ' ';
        joined += text;
    };
    for (const auto& text : texts)
        append(text);
    if (inputs_.fullTextSearch && detail) {
        append(detail->description);
        append(detail->adjust);
    }
    const auto folded = foldForComparison(joined);
    return std::ranges::all_of(tokens_,
                               [&](const std::string& token) { return folded.find(token) != std::string::npos; });
}

const PCMFactoryPresetDetail* LibraryPageModel::detail(uint8_t bank, uint8_t program) const
{
    if (!inputs_.details || isRegisterBank(bank))
        return nullptr;
    const auto found = inputs_.details->find(LibraryStoredLists::slotID(bank, program));
    return found == inputs_.details->end() ? nullptr : &found->second;
}

bool LibraryPageModel::matchesSearch(const PCMLibraryPreset& preset) const
{
    return searchTextMatches(
        {preset.name, preset.algorithmName, PCMLibraryPreset::locationLabel(preset.bank, preset.program)},
        detail(preset.bank, preset.program));
}

bool LibraryPageModel::nativeItemMatches(const NativePresetLibraryItem& item) const
{
    const auto s = scope();
    if (s != LibraryScope::all && s != LibraryScope::favorites)
        return false;
    if (s == LibraryScope::favorites && !favorites_.contains(LibraryStoredLists::nativeRowID(item.url.string())))
        return false;
    const auto& preset = item.document.preset;
    return searchTextMatches({preset.name, item.url.stem().string(), item.folder, preset.baseFactoryName,
                              PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram),
                              ParameterCatalog::algorithmName(preset.effect.algorithmID),
                              "native custom document file"},
                             detail(preset.baseFactoryBank, preset.baseFactoryProgram));
}

std::vector<NativePresetLibraryItem> LibraryPageModel::visibleNativePresets() const
{
    std::vector<NativePresetLibraryItem> shown;
    for (const auto& item : inputs_.nativeFiles)
        if (nativeItemMatches(item))
            shown.push_back(item);
    return shown;
}

std::vector<PCMLibraryPreset> LibraryPageModel::visiblePresets(uint8_t bank) const
{
    std::vector<PCMLibraryPreset> shown;
    for (const auto& preset : inputs_.presets)
        if (preset.bank == bank && matchesScope(preset) && matchesSearch(preset))
            shown.push_back(preset);
    return shown;
}

std::vector<PCMLibraryPreset> LibraryPageModel::visiblePresets() const
{
    std::vector<PCMLibraryPreset> shown;
    for (const auto& bank : inputs_.banks) {
        auto presets = visiblePresets(bank.id);
        shown.insert(shown.end(), presets.begin(), presets.end());
    }
    return shown;
}

std::vector<std::string> LibraryPageModel::visibleRowIDs() const
{
    std::vector<std::string> rows;
    for (const auto& group : NativePresetFolderGroup::grouped(visibleNativePresets()))
        for (const auto& item : group.items)
            rows.push_back(LibraryStoredLists::nativeRowID(item.url.string()));
    for (const auto& preset : visiblePresets())
        rows.push_back(LibraryStoredLists::presetRowID(preset.bank, preset.program));
    return rows;
}

int LibraryPageModel::shownCount() const
{
    int count = static_cast<int>(visibleNativePresets().size());
    for (const auto& preset : inputs_.presets)
        if (matchesScope(preset) && matchesSearch(preset))
            ++count;
    return count;
}

std::optional<LibraryPageModel::SelectedRow>
LibraryPageModel::selectedRow(const std::optional<std::string>& rowID) const
{
    if (!rowID)
        return std::nullopt;
    if (rowID->starts_with("native:")) {
        const auto path = rowID->substr(7);
        for (const auto& item : visibleNativePresets())
            if (item.url.string() == path)
                return SelectedRow{item};
        return std::nullopt;
    }
    if (rowID->starts_with("preset:")) {
        const auto slot = rowID->substr(7);
        for (const auto& preset : inputs_.presets)
            if (preset.id() == slot && matchesScope(preset) && matchesSearch(preset))
                return SelectedRow{preset};
    }
    return std::nullopt;
}

std::optional<std::string> LibraryPageModel::movedSelection(const std::optional<std::string>& current, int delta) const
{
    const auto rows = visibleRowIDs();
    if (rows.empty())
        return current;
    const auto found = current ? std::ranges::find(rows, *current) : rows.end();
    if (found == rows.end())
        return rows.front();
    const auto position = std::clamp<std::ptrdiff_t>(found - rows.begin() + delta, 0, std::ptrdiff_t(rows.size()) - 1);
    return rows[size_t(position)];
}

std::string LibraryPageModel::rowHelpText(const PCMLibraryPreset& preset) const
{
    if (isRegisterBank(preset.bank))
        return "User register " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " \u00B7 " +
               preset.name;
    if (const auto* texts = detail(preset.bank, preset.program))
        return texts->description + "\n\nADJUST: " + texts->adjust;
    return preset.algorithmName;
}

std::string LibraryPageModel::nativeRowHelpText(const NativePresetLibraryItem& item) const
{
    const auto& preset = item.document.preset;
    std::string text = "Native Preset file \u2014 not stored in the PCM\nFactory base: " +
                       PCMLibraryPreset::locationLabel(preset.baseFactoryBank, preset.baseFactoryProgram) + " " +
                       preset.baseFactoryName + "\n\n";
    if (const auto* texts = detail(preset.baseFactoryBank, preset.baseFactoryProgram))
        return text + texts->description;
    return text + ParameterCatalog::algorithmName(preset.effect.algorithmID);
}

PCMLibraryPreset LibraryPageModel::nativeInfoPreset(const NativePresetLibraryItem& item)
{
    const auto& preset = item.document.preset;
    return {preset.baseFactoryBank, preset.baseFactoryProgram, preset.baseFactoryName,
            ParameterCatalog::algorithmName(preset.effect.algorithmID)};
}

} // namespace ostrel
