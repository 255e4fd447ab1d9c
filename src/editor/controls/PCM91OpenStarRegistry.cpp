#include "editor/controls/PCM91OpenStarRegistry.h"

#include <algorithm>

namespace ostrel {

PCM91OpenStarRegistry& PCM91OpenStarRegistry::shared()
{
    static PCM91OpenStarRegistry registry;
    return registry;
}

void PCM91OpenStarRegistry::append(const UUID& id, std::function<void()> fold)
{
    entries_.push_back({id, std::move(fold)});
}

void PCM91OpenStarRegistry::remove(const UUID& id)
{
    std::erase_if(entries_, [&](const Entry& entry) { return entry.id == id; });
}

bool PCM91OpenStarRegistry::foldMostRecent()
{
    if (entries_.empty())
        return false;
    // Off the list before it folds: the fold removes its own entries, and may open or close others.
    auto fold = std::move(entries_.back().fold);
    entries_.pop_back();
    if (fold)
        fold();
    return true;
}

std::vector<UUID> PCM91OpenStarRegistry::openStars() const
{
    std::vector<UUID> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_)
        ids.push_back(entry.id);
    return ids;
}

} // namespace ostrel
