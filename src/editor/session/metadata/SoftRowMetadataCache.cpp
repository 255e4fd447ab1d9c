/*
 * Remembers catalogue lookups in two independent maps, one by position and one by name.
 * mappedEntry and entryAt look there first and search the catalogue only on a miss, then store
 * what they found. The keys hold neither catalogue nor effect, so clear must be called when those
 * change, or old answers keep coming back.
 */
#include "editor/session/metadata/SoftRowMetadataCache.h"

#include <utility>

namespace ostrel {

namespace {

template <class Key>
const SoftRowMetadataCache::Answer* remembered(const std::map<Key, SoftRowMetadataCache::Answer>& answers,
                                               const Key& key)
{
    // Null means not looked up yet, while a pointer to an empty optional means looked up with no
    // parameter found. Callers must test the pointer, not the answer.
    const auto found = answers.find(key);
    return found == answers.end() ? nullptr : &found->second;
}

} // namespace

const SoftRowMetadataCache::Answer* SoftRowMetadataCache::atPosition(uint8_t position) const
{
    return remembered(positions_, position);
}

const SoftRowMetadataCache::Answer* SoftRowMetadataCache::forName(const std::string& name) const
{
    return remembered(names_, name);
}

const SoftRowMetadataCache::Answer& SoftRowMetadataCache::rememberAtPosition(uint8_t position, Answer answer)
{
    return positions_[position] = std::move(answer);
}

const SoftRowMetadataCache::Answer& SoftRowMetadataCache::rememberForName(const std::string& name, Answer answer)
{
    return names_[name] = std::move(answer);
}

SoftRowMetadataCache::Answer SoftRowMetadataCache::mappedEntry(const std::string& name,
                                                               const std::vector<EditorParameterMetadata>& catalogue)
{
    if (const auto* known = forName(name))
        return *known;
    return rememberForName(name, EditorParameterMetadata::mappedSoftRowEntry(name, catalogue));
}

SoftRowMetadataCache::Answer SoftRowMetadataCache::entryAt(uint8_t position, const std::optional<PCMEffect>& effect,
                                                           const std::function<std::optional<std::string>()>& label,
                                                           const std::vector<EditorParameterMetadata>& catalogue)
{
    // Comes before the effect check, so a remembered position is answered even when `effect` is
    // empty.
    if (const auto* known = atPosition(position))
        return *known;
    // Storing this empty answer would hide the real one once an effect is there.
    if (!effect)
        return std::nullopt;
    return rememberAtPosition(position,
                              EditorParameterMetadata::softRowEntry(position, effect->algorithmID, label(), catalogue));
}

void SoftRowMetadataCache::clear()
{
    positions_.clear();
    names_.clear();
}

} // namespace ostrel
