/*
 * Lets parameter views read values and display texts and change the sound without knowing which
 * part of the session does the work. Values and metadata come from the session itself, texts from
 * two metadata objects, and comparisons with the baseline, edits and drags all go to one
 * sound-edits object. A drag is held together by a UUID: beginning it yields the ID, and the
 * preview, commit and end calls pass it back. Two separate signals announce changes to metadata
 * and to displayed values.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterCardTexts.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <fmt/format.h>

// The parameter pages' side of the view-facing interface: the session's parameter values, texts,
// edits and drags.

namespace ostrel {
namespace {

// Turns a preset into a bank and program key, so bank 9, program 4 becomes "9:4", and no preset
// stays nullopt. The key is built here and not taken from PCMLibraryPreset::id(), so do not assume
// the two are interchangeable.
std::optional<std::string> presetID(const std::optional<PCMLibraryPreset>& preset)
{
    if (!preset)
        return std::nullopt;
    return fmt::format("{}:{}", preset->bank, preset->program);
}

} // namespace

Signal<>& EditorSessionViewAdapter::metadataWillChange()
{
    return session_->metadataPresentation().objectWillChange();
}

// Raised by a different object than metadataWillChange(), so a view that shows both metadata and
// values has to connect to both.
Signal<>& EditorSessionViewAdapter::parameterDisplayWillChange()
{
    return session_->parameterDisplayPresentation().objectWillChange();
}

const std::vector<EditorParameterMetadata>& EditorSessionViewAdapter::editorMetadata() const
{
    return session_->editorMetadata();
}

// Read from the same presentation object that owns the parameterDisplayWillChange() signal, so a
// view can compare revisions to see whether its texts are stale.
int64_t EditorSessionViewAdapter::parameterDisplayRevision() const
{
    return session_->parameterDisplayPresentation().revision.get();
}

std::optional<PCMParameterValue> EditorSessionViewAdapter::parameterValue(PCMParameterType type, int offset) const
{
    return session_->parameterValue(type, offset);
}

// Produces a string in every case, whereas deviceDisplayText() can answer that no text is known.
std::string EditorSessionViewAdapter::parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value)
{
    return session_->parts().metadata.cardTexts().text(key, value);
}

std::optional<PCMMatrixLayout> EditorSessionViewAdapter::pcmMatrixLayout()
{
    return session_->parts().metadata.offlineTexts().matrixLayout();
}

std::optional<std::vector<std::string>> EditorSessionViewAdapter::offlineValueTexts(const PCMParameterKey& key)
{
    auto table = session_->parts().metadata.offlineTexts().table(key);
    if (!table)
        return std::nullopt;
    // A member reached through table is not moved implicitly on return, so without std::move the
    // whole vector of strings would be copied.
    return std::move(table->texts);
}

std::vector<std::pair<PCMParameterKey, std::string>> EditorSessionViewAdapter::displayInfluencerKeys(PCMParameterType type,
                                                                                                     int offset)
{
    return session_->parts().metadata.offlineTexts().displayInfluencers(type, offset);
}

std::string EditorSessionViewAdapter::unitEntryExplanation(PCMParameterType type, int offset)
{
    return session_->parts().metadata.offlineTexts().unitEntryExplanation(type, offset);
}

std::optional<std::string> EditorSessionViewAdapter::deviceDisplayText(PCMParameterType type, int offset,
                                                                       const PCMParameterValue& value) const
{
    return session_->parts().metadata.cardTexts().knownText(type, offset, value);
}

bool EditorSessionViewAdapter::parameterDiffersFromBaseline(PCMParameterType type, int offset) const
{
    return session_->parts().live.soundEdits().parameterDiffersFromBaseline(type, offset);
}

// A separate question from parameterDiffersFromBaseline(); do not derive one answer from the
// other.
bool EditorSessionViewAdapter::canRevertParameterToBaseline(PCMParameterType type, int offset) const
{
    return session_->parts().live.soundEdits().canRevertParameterToBaseline(type, offset);
}

void EditorSessionViewAdapter::revertParameterToBaseline(PCMParameterType type, int offset)
{
    session_->parts().live.soundEdits().revertParameterToBaseline(type, offset);
}

// The type is fixed to patchable here and to nonPatchable in setType2Value(). The offset alone
// does not identify a parameter: offset 5 means {patchable, 5} through this call and
// {nonPatchable, 5} through the other.
void EditorSessionViewAdapter::setType1Value(int offset, const PCMParameterValue& value)
{
    session_->parts().live.soundEdits().setParameter(PCMParameterType::patchable, offset, value);
}

void EditorSessionViewAdapter::setType2Value(int offset, const PCMParameterValue& value)
{
    session_->parts().live.soundEdits().setParameter(PCMParameterType::nonPatchable, offset, value);
}

// Starts a drag and returns the ID that the later calls need. The result can be empty, and then
// there is no gesture to preview, commit or end.
std::optional<UUID> EditorSessionViewAdapter::beginExpertParameterGesture(PCMParameterType type, int offset)
{
    return session_->parts().live.soundEdits().beginDrag(type, offset);
}

// Type and offset are passed again with each preview, so they should be the ones the gesture was
// begun with.
void EditorSessionViewAdapter::previewExpertParameter(PCMParameterType type, int offset, const PCMParameterValue& value,
                                                      const UUID& gesture)
{
    session_->parts().live.soundEdits().previewDrag(type, offset, value, gesture);
}

void EditorSessionViewAdapter::commitExpertParameterDrag(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value, const UUID& gesture)
{
    session_->parts().live.soundEdits().commitDrag(type, offset, value, gesture);
}

// Works from the ID alone, without parameter or value. To finish with a particular value use
// commitExpertParameterDrag(), which carries one.
void EditorSessionViewAdapter::endExpertParameterGesture(const UUID& gesture, bool commit)
{
    session_->parts().live.soundEdits().endDrag(gesture, commit);
}

TempoPlainScalarContext EditorSessionViewAdapter::tempoPlainScalarContext() const
{
    TempoPlainScalarContext context;
    // Without an effect, algorithmID keeps the default that TempoPlainScalarContext gives it.
    if (const auto& effect = session_->effect())
        context.algorithmID = effect->algorithmID;
    // These three identities are kept apart because they can differ: the preset loaded from the
    // library, the factory preset the sound is based on, and the register preset confirmed as
    // loaded. Each may be missing on its own and is then nullopt.
    context.loadedPresetID = presetID(session_->parts().identity.soundIdentity().loadedLibraryPreset());
    context.basePresetID = presetID(session_->parts().identity.soundIdentity().activeFactoryBasePreset());
    context.devicePresetID = presetID(session_->parts().identity.soundIdentity().confirmedLoadedRegisterPreset());
    return context;
}

bool EditorSessionViewAdapter::canEditParameters()
{
    return session_->canEditParameters();
}

// The baseline is optional, so check for a value before comparing against it.
const std::optional<PCMEffect>& EditorSessionViewAdapter::loadedEffectBaseline() const
{
    return session_->parts().identity.soundIdentity().loadedEffectBaseline();
}

bool EditorSessionViewAdapter::controlsMixRandomizationLocked() const
{
    return session_->parts().creative.actions().isControlsMixLocked();
}

void EditorSessionViewAdapter::setControlsMixRandomizationLocked(bool locked)
{
    session_->parts().creative.actions().lockControlsMix(locked);
}

void EditorSessionViewAdapter::setControlValue(int index, uint8_t value)
{
    session_->parts().live.soundEdits().setControlValue(index, value);
}

// Takes the same arguments as setControlValue() but reaches a different operation, so the two
// calls are not interchangeable.
void EditorSessionViewAdapter::sendControlValueLive(int index, uint8_t value)
{
    session_->parts().live.soundEdits().sendControlValue(index, value);
}

// The member pointer selects which string of PCMCustomControl to change, so one method serves its
// different text fields and a new field needs no new setter.
void EditorSessionViewAdapter::setControlText(int index, std::string PCMCustomControl::*field, const std::string& text)
{
    session_->parts().live.soundEdits().setControlText(index, field, text);
}

// The mutation receives the patch by reference and returns nothing, so it must change its argument
// in place; changes to a copy are lost. The gesture is optional, which lets an edit outside a drag
// pass nullopt.
void EditorSessionViewAdapter::editPatch(int index, std::optional<UUID> gesture,
                                         const std::function<void(PCMPatch&)>& mutation)
{
    session_->parts().live.soundEdits().editPatch(index, gesture, mutation);
}

} // namespace ostrel
