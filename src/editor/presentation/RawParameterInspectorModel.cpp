/*
 * Pages through an effect's stored values and builds the cards of the current page, while
 * remembering which single value is open for editing. Changing the group or page closes that
 * editor. The effect is passed in on each call and not held, so the stored page can lie beyond the
 * pages there are; the functions that build a page therefore go through currentPage, which clamps
 * it.
 */
#include "editor/presentation/RawParameterInspectorModel.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

std::string RawParameterInspectorModel::Card::title() const
{
    return fmt::format("Type {} · {}", group, index);
}

bool RawParameterInspectorModel::Card::showsTempoSwitch() const
{
    // isEditable() has to come before the flags are read, since it also proves that metadata is
    // present.
    return group == 1 && isEditable() && (metadata->flags & EditorParameterMetadata::tempoLinkableFlag) != 0;
}

std::optional<std::string> RawParameterInspectorModel::Card::statusText() const
{
    // Missing metadata is dealt with first, because isActive() is read through it. An active
    // parameter ends up with no status line.
    if (!metadata && offline)
        return std::string(offlineStatus);
    if (!metadata)
        return "Waiting for parameter specification (0x16); read-only";
    if (!metadata->isActive())
        return "Inactive according to parameter specification (0x16)";
    return std::nullopt;
}

void RawParameterInspectorModel::setGroup(int group)
{
    // Choosing the group already shown must not send the user back to the first page or close an
    // open editor.
    if (group == group_)
        return;
    group_ = group;
    page_ = 0;
    activeEditor_.reset();
}

void RawParameterInspectorModel::setPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    activeEditor_.reset();
}

void RawParameterInspectorModel::valueCountChanged(int count)
{
    if (count == lastCount_)
        return;
    // lastCount_ starts at -1, so the first report just records the count and leaves the page
    // alone. Later, a drop from 86 values to 30 goes from 8 pages to 3, and page index 7 becomes
    // 2.
    const bool first = lastCount_ < 0;
    lastCount_ = count;
    if (first)
        return;
    page_ = std::min(pageCount(count) - 1, page_);
    activeEditor_.reset();
}

int RawParameterInspectorModel::valueCount(const std::optional<PCMEffect>& effect, int group)
{
    if (!effect)
        return 0;
    return int(group == 1 ? effect->type1Parameters.size() : effect->type2Parameters.size());
}

std::string RawParameterInspectorModel::rangeText(int count) const
{
    if (count == 0)
        return "No values";
    // For 86 values, page index 1 starts at 12 and reads 13–24; the last, index 7, starts at 84
    // and is cut to 85–86.
    const int start = currentPage(count) * pageSize;
    const int end = std::min(count, start + pageSize);
    return fmt::format("{}–{} of {}", start + 1, end, count);
}

std::string RawParameterInspectorModel::pageItemText(int page, int count)
{
    return fmt::format("{}–{}", page * pageSize + 1, std::min((page + 1) * pageSize, count));
}

std::vector<RawParameterInspectorModel::Card>
RawParameterInspectorModel::cards(const std::optional<PCMEffect>& effect,
                                  const std::vector<EditorParameterMetadata>& editorMetadata) const
{
    // Without an effect the count is 0 and the loop doesn't run, so effect is dereferenced below
    // only when it holds a value.
    const int count = valueCount(effect, group_);
    const int start = currentPage(count) * pageSize;
    const int end = std::min(count, start + pageSize);
    std::vector<Card> result;
    for (int index = start; index < end; ++index) {
        Card card;
        card.group = group_;
        card.index = index;
        if (group_ == 1) {
            card.value = effect->type1Parameters[size_t(index)];
        } else {
            card.value = PCMParameterValue::fromAbsoluteValue(effect->type2Parameters[size_t(index)]);
        }
        // Only the device's own description counts here, never the device map's.
        const auto described = std::find_if(editorMetadata.begin(), editorMetadata.end(), [&](const auto& m) {
            // Type and offset are needed together, as both groups count from 0.
            return m.key.type == uint8_t(group_) && m.key.offset == index && m.cameFromDevice;
        });
        if (described != editorMetadata.end())
            card.metadata = *described;
        if (activeEditor_ && activeEditor_->group == group_ && activeEditor_->index == index)
            card.editingComponent = activeEditor_->component;
        result.push_back(std::move(card));
    }
    return result;
}

void RawParameterInspectorModel::beginEditing(int index, ExpertExactComponent component)
{
    activeEditor_ = EditorID{group_, index, component};
}

void RawParameterInspectorModel::endEditing(int index, ExpertExactComponent component)
{
    // The whole id must match: a late end from an editor already replaced leaves the new one open.
    if (activeEditor_ == EditorID{group_, index, component})
        activeEditor_.reset();
}

} // namespace ostrel
