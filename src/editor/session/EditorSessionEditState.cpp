#include "editor/session/EditorSession.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

// The edited sound and its flags are the session's own: every concern reads them through the
// context, and the session arbitrates what a change of sound ends in the others.

namespace ostrel {

void EditorSession::setEffect(std::optional<PCMEffect> newEffect)
{
    const std::optional<PCMEffect> old = effect();
    if (old != newEffect)
        edit_.effectStorage = newEffect;
    parts_->metadata.displayTexts().soundChanged(old, newEffect);
    parts_->live.edits().soundChanged();
    const bool algorithmChanged =
        old.has_value() != newEffect.has_value() || (old && newEffect && old->algorithmID != newEffect->algorithmID);
    if (!algorithmChanged)
        return;
    // Metadata, Soft Row and display knowledge belong to one algorithm: the parameters shown, and
    // those a scalar write may address, are the new algorithm's from now on.
    parts_->metadata.resets().forgetEverythingLearned();
    parts_->metadata.softRowCache().clear();
    parts_->metadata.catalog().rebuild();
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
        parts_->context.eventLog().log("Error shown: " + *text);
}

} // namespace ostrel
