#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/MainQueue.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Everything the history (the record, its restores, the edited sound's recovery, Revert and what
// Undo and Redo offer) asks of the rest of the session beside its context, the device link and the
// transitions' fade: the local restore, and the sends (single values, the whole buffer, a program
// change, a paced scalar transition) that bring the device along. The session implements it once
// (EditorSessionHistoryHost); every completion it is handed runs only while the session still
// exists.
class HistoryHost {
public:
    virtual ~HistoryHost() = default;

    // ---- What holds the editor or the device
    // A Creative action or its start-up question owns the editor.
    virtual bool creativeActionPending() const = 0;
    // A Creative action runs or waits for its start.
    virtual bool creativeActionRuns() const = 0;
    // A preset load is moving the device to another program, or waits for that program's buffer:
    // what the device plays is no longer the edited sound.
    virtual bool presetLoadRuns() const = 0;
    // A Creative action or a transition holds the device: Undo and Redo may not run now.
    virtual bool holdsUndoRedo() const = 0;
    // A destination is chosen and no offline sound waits for Send: the device follows restores.
    virtual bool deviceFollowsRestores() const = 0;

    // ---- The editor
    // The editor's state as a history entry records it.
    virtual EditorHistoryState currentState() const = 0;
    // Puts `state` into the editor: the whole context (presets, baseline, product, metadata read
    // anew, preset work in flight ended) or only the sound.
    virtual void restoreLocally(const EditorHistoryState& state, HistoryScope scope) = 0;
    // The display texts read for the previous sound no longer apply.
    virtual void forgetDisplayValues() = 0;
    // A Native Preset file was saved: the list of them is read again.
    virtual void rescanNativePresets() = 0;

    // ---- Where the device stands
    // The device now plays `current`; `confirmedRegister` is the register it holds unchanged.
    virtual void devicePlays(const std::optional<PCMLibraryPreset>& current,
                             const std::optional<PCMLibraryPreset>& confirmedRegister,
                             const PCMLibraryPreset& factoryBase) = 0;

    // ---- Scalar writes
    // How many values a transition from `from` to `to` writes.
    virtual int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to) const = 0;
    // The transition from `from` to `to` may write this value singly.
    virtual bool transitionWrites(const PCMEffect& from, const PCMEffect& to, PCMParameterType type,
                                  int offset) const = 0;
    // How the value is written singly, when the device may take it so.
    virtual std::optional<ScalarWriteMetadata> scalarWriteMetadata(uint8_t algorithmID, PCMParameterType type,
                                                                   int offset) const = 0;

    // ---- Sends
    // The Custom Control names `to` changed from `from`, and the patches one by one (a patch upload
    // once forgotten goes again).
    virtual void sendChangedCustomControlNames(const PCMEffect& from, const PCMEffect& to,
                                               const std::string& label) = 0;
    virtual void forgetPatchUpload(int index) = 0;
    virtual void sendPatchAssignment(const PCMPatch& patch, int destinationOffset, const std::string& label) = 0;
    // The products a scalar write may name on this route; none, with the reason shown, when the
    // route refuses the algorithm.
    virtual std::vector<PCMProductID> wireProducts(const PCMEffect& effect, const std::string& label) = 0;
    // A value the device has not described yet goes once it has (while `stillWanted`); when some
    // still cannot go, `leftValues` ends the restore and the status tells how many went to `location`.
    virtual bool startKnownScalarTransition(const std::string& label, const std::string& location,
                                            const PCMEffect& start, const PCMEffect& target,
                                            std::vector<PCMProductID> products, bool forceAllValues,
                                            bool leavesDeviceExact, std::function<bool()> stillWanted,
                                            std::function<void(int valueCount)> finished,
                                            std::function<void()> leftValues,
                                            std::function<void(const std::string& error)> failed,
                                            std::function<void()> cancelled) = 0;
    virtual void cancelKnownScalarTransition() = 0;
};

} // namespace ostrel
