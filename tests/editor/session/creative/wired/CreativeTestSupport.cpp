/*
 * Puts a session straight into the states the Creative tests start from, by writing to its parts
 * instead of going through a preset load or a user action. The harness functions keep the editor
 * and the simulated device in agreement, while the free functions arrange history steps and
 * running transactions.
 */
#include "CreativeTestSupport.h"
#include "identity/wired/SoundIdentityOf.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::sessiontest {

void seedHistoryStep(EditorSession& s, const std::string& name, bool onRedo)
{
    auto& history = partsOf(s).history.editHistory();
    // Numbers the step across both stacks: the first gets slot 0 and key "seed:0", the second slot
    // 1 and "seed:1", so successive seeds stay distinct.
    const size_t count = history.undoEntries().size() + history.redoEntries().size();
    EditorHistoryState after;
    after.activeComparisonSnapshotSlot = int(count);
    history.record({}, after, HistoryScope::effectOnly, name, "seed:" + std::to_string(count));
    // Undoing the step just recorded moves it to the redo stack; the empty callback leaves the
    // editor's sound alone.
    if (onRedo)
        history.applyStep(true, [](const EditorHistoryState&, HistoryScope, const std::string&) {});
}

UUID beginCreativeTransaction(EditorSession& s, CreativeRandomKind kind, const EditorHistoryState& before,
                              bool recordsHistory)
{
    const UUID id = partsOf(s).creative.actions().beginTransaction(kind, before, recordsHistory, viewOf(s).deviceID());
    // What Undo offers depends on the running action, so it is worked out again once the
    // transaction exists.
    partsOf(s).history.undoRedoAvailability().refresh();
    return id;
}

void CreativeHarness::hold(const PCMLibraryPreset& preset, const PCMEffect& effect)
{
    auto& s = *session;
    s.setEffect(effect);
    // The baseline equals the sound, so the editor starts out with no edits against its preset.
    SoundIdentityOf(s).setLoadedEffectBaseline(effect);
    SoundIdentityOf(s).setLoadedLibraryPreset(preset);
    SoundIdentityOf(s).setDevicePreset(preset);
    device.currentEditBuffer = effect;
    // The slot holds the sound as well as the edit buffer, so reading either one gives the same
    // effect.
    device.programs[{preset.bank, preset.program}] = effect;
}

void CreativeHarness::proveVOR91()
{
    // Records the proof directly, so a test need not play through an identification exchange
    // first.
    partsOf(*session).link.productProof().record(PCMProductID::pcm91);
}

} // namespace ostrel::sessiontest
