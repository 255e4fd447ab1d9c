/*
 * Drops the shown texts when an edited value or the whole sound changes, and tells the memory
 * whose earlier answers no longer count. A single moved value also asks for a publication, while a
 * changed sound schedules none here. Requests for publication share one flag, so a burst of
 * changes ends in one delayed call.
 */
#include "editor/session/metadata/ParameterDisplayTexts.h"

#include "protocol/PCMParameterType.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ostrel {

ParameterDisplayTexts::ParameterDisplayTexts(SessionContext& context, std::function<void()> publish)
    : context_(context), publish_(std::move(publish))
{
}

void ParameterDisplayTexts::valueMoved(uint8_t algorithmID, const PCMParameterKey& key)
{
    memory_.noteValueChange(algorithmID, key);
    shown_.clear();
    schedulePublication();
}

void ParameterDisplayTexts::soundChanged(const std::optional<PCMEffect>& old, const std::optional<PCMEffect>& now)
{
    if (old && now && old->algorithmID == now->algorithmID) {
        std::vector<PCMParameterKey> changed;
        // Only indexes present in both lists are compared: with 10 old and 8 new parameters, 0 to
        // 7 are looked at.
        const size_t type1 = std::min(old->type1Parameters.size(), now->type1Parameters.size());
        for (size_t i = 0; i < type1; ++i)
            if (old->type1Parameters[i] != now->type1Parameters[i])
                changed.push_back({uint8_t(PCMParameterType::patchable), int(i)});
        const size_t type2 = std::min(old->type2Parameters.size(), now->type2Parameters.size());
        for (size_t i = 0; i < type2; ++i)
            if (old->type2Parameters[i] != now->type2Parameters[i])
                changed.push_back({uint8_t(PCMParameterType::nonPatchable), int(i)});
        if (changed.empty())
            return;
        for (const auto& key : changed)
            memory_.noteValueChange(now->algorithmID, key);
        forgetShown();
        return;
    }
    // Another algorithm, or no sound on one side: the memory starts over from the first value.
    const PCMParameterKey first{uint8_t(PCMParameterType::patchable), 0};
    if (old)
        memory_.noteValueChange(old->algorithmID, first);
    if (now)
        memory_.noteValueChange(now->algorithmID, first);
    forgetShown();
}

void ParameterDisplayTexts::publishNow()
{
    // Cleared before the callback runs, so a change made from inside it can schedule the next
    // publication.
    publicationScheduled_ = false;
    publish_();
}

void ParameterDisplayTexts::schedulePublication()
{
    // Requests at 0, 30 and 60 ms give one publication, 75 ms after the first.
    if (publicationScheduled_)
        return;
    publicationScheduled_ = true;
    context_.after(publicationThrottle, [this] { publishNow(); });
}

} // namespace ostrel
