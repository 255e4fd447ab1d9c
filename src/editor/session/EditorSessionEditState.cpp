#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EffectComparisons.h"
#include "editor/session/FactoryPresetMatches.h"

namespace ostrel {

void EditorSession::setEffect(std::optional<PCMEffect> newEffect)
{
    const std::optional<PCMEffect> old = effect();
    if (old != newEffect)
        edit_.effectStorage = newEffect;
    recordChangedParameterValues(old, newEffect);
    live_.soundChanged();
    const bool algorithmChanged =
        old.has_value() != newEffect.has_value() || (old && newEffect && old->algorithmID != newEffect->algorithmID);
    if (!algorithmChanged)
        return;
    // Metadata, Soft Row and display knowledge belong to one algorithm.
    metadataResets_.forgetEverythingLearned();
    clearSoftRowMetadataCaches();
}

void EditorSession::setIsDirty(bool dirty)
{
    edit_.isDirtyStorage.setIfChanged(dirty);
}

void EditorSession::setSavedModifiedEffect(std::optional<PCMEffect> saved)
{
    edit_.savedModifiedEffectStorage.setIfChanged(std::move(saved));
}

void EditorSession::setErrorText(std::optional<std::string> text)
{
    const std::optional<std::string> previous = errorText();
    edit_.errorText = text;
    if (text && text != previous)
        log("Error shown: " + *text);
}

void EditorSession::recordChangedParameterValues(const std::optional<PCMEffect>& old,
                                                 const std::optional<PCMEffect>& now)
{
    auto& memory = displayTexts_.memory();
    if (old && now && old->algorithmID == now->algorithmID) {
        std::vector<PCMParameterKey> changed;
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
            memory.noteValueChange(now->algorithmID, key);
        displayTexts_.forgetShown();
        return;
    }
    const PCMParameterKey first{uint8_t(PCMParameterType::patchable), 0};
    if (old)
        memory.noteValueChange(old->algorithmID, first);
    if (now)
        memory.noteValueChange(now->algorithmID, first);
    displayTexts_.forgetShown();
}

void EditorSession::recordFoundFactoryOrigin(const PCMEffect& received, bool searching)
{
    if (searching) {
        if (auto found = findFactoryOrigin(received, deviceMap())) {
            edit_.foundFactoryOriginStorage = FoundFactoryOrigin{received, found->first, found->second};
            if (!activeFactoryBasePreset())
                updateActiveFactoryBase(found->first);
            log("The PCM holds a modification of factory preset " +
                PCMLibraryPreset::locationLabel(found->first.bank, found->first.program) + " " + found->first.name);
            return;
        }
    }
    edit_.foundFactoryOriginStorage = std::nullopt;
}

std::optional<FoundFactoryOrigin> EditorSession::currentFoundFactoryOrigin() const
{
    const auto& origin = foundFactoryOrigin();
    const auto& baseline = identity_.loadedEffectBaseline();
    if (!origin || !baseline)
        return std::nullopt;
    if (isSameSound(origin->baseline, *baseline, deviceMap()))
        return origin;
    return std::nullopt;
}

void EditorSession::refreshActiveFactoryBaseFromFoundOrigin(bool enabled)
{
    if (!enabled || activeFactoryBasePreset())
        return;
    if (auto origin = currentFoundFactoryOrigin())
        updateActiveFactoryBase(origin->preset);
}

} // namespace ostrel
