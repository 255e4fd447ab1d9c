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
    displayTexts_.soundChanged(old, newEffect);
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
