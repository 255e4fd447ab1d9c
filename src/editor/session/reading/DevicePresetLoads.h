#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ProgramSelection.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/reading/SysExIngress.h"
#include "midi/MIDISendResult.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

// Library slots loaded into the device. Load in PCM selects the slot with channel MIDI and leaves
// its read to Read PCM; a load for editing (the Library's, and every Creative action's) names the
// load with a generation and reads the loaded preset's Current Edit Buffer back.
//
// Load for editing: Program Change sent (a quiet wait begun already when an older read may still
//   answer) -> the device took it (its recall committed) -> the settle delay -> the loaded
//   preset's read, behind a quiet wait when the input is not quiet, or the device map's factory
//   content on a proven VOR 91 -> its reply adopts the sound and becomes the load's undo step.
//   A failed send or read ends the load; a superseded one's completions are ignored.
// The read of a loaded preset also serves the quiet wait's loads and Follow PCM.
// Called by the session's commands (Load in PCM), the Library and Creative loads, the quiet wait,
// Follow PCM, the Failure and rejected-message intakes and the session's supersession; main
// thread only.
class DevicePresetLoads {
public:
    // The route, the Library, the sound's identity, the history and the Creative actions as the
    // loads see them.
    class Editor {
    public:
        virtual ~Editor() = default;

        // A MIDI input, a MIDI output is selected.
        virtual bool inputIsSelected() const = 0;
        virtual bool outputIsSelected() const = 0;

        // Offline mode opens the slot without MIDI; a sound loaded from the device is no longer
        // the editor's own.
        virtual void openOffline(const PCMLibraryPreset& preset) = 0;
        virtual void soundIsNoLongerEditorOnly() = 0;
        // A register is first asked for its current name: true while it is, and `load` runs with
        // the slot as named once it has answered.
        virtual bool probeRegisterName(const PCMLibraryPreset& preset,
                                       std::function<void(const PCMLibraryPreset&)> load) = 0;
        // The Creative start-up question and Random Parameters waiting for the device's state end.
        virtual void cancelStartupActions(const std::string& reason) = 0;

        // The Library shows `preset` loading until its buffer is read; or no longer.
        virtual void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
        virtual void dropPendingLibraryLoad() = 0;
        // A metadata discovery still asking the device about the preset it plays ends, its late
        // replies held back and `line` logged then.
        virtual void endRunningMetadataDiscovery(const std::string& line) = 0;
        virtual void forgetDeviceDisplayValues() = 0;

        // The sound's identity, which a load or its failed read changes.
        virtual void forgetLoadedLibraryPreset() = 0;
        virtual void forgetRegisterConfirmation() = 0;
        virtual void forgetFactoryBase() = 0;
        virtual void leaveComparisonSnapshot() = 0;

        // Where the editor is now, whether the device can be put back there exactly, and the undo
        // step kept for the load of `generation`.
        virtual EditorHistoryState currentState() const = 0;
        virtual bool canRestoreExactly(const EditorHistoryState& state) const = 0;
        virtual void rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state,
                                        const std::string& label) = 0;
        virtual void forgetBeforeLoad() = 0;
        // The read of `generation`'s preset is armed with `token`: a Creative load expects it.
        virtual void loadReadArmed(uint64_t generation, const UUID& token) = 0;

        virtual void supersedePresetOperations(SupersedePresetOperationsOptions options) = 0;
        // The device map's factory content of a slot, and its adoption as the read's reply.
        virtual std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const = 0;
        virtual void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) = 0;
    };

    // All outlive the loads (the session owns them).
    DevicePresetLoads(SessionContext& context, DeviceLink& link, Editor& editor, const ReadingLanes& lanes);
    DevicePresetLoads(const DevicePresetLoads&) = delete;
    DevicePresetLoads& operator=(const DevicePresetLoads&) = delete;

    // Load in PCM: the device selects `preset` on the MIDI channel; Read PCM reads it back.
    void loadInDevice(const PCMLibraryPreset& preset);
    // Loads `preset` for editing; `completion` runs once its buffer is read. A Creative load keeps
    // the Creative work it belongs to and records no undo step of its own.
    void loadForEditing(const PCMLibraryPreset& preset, bool isCreative, std::function<void()> completion);
    // Reads the buffer of the loaded `preset`, for `generation`'s load (none: a followed or
    // selected program), in the given format.
    void readLoadedPreset(const PCMLibraryPreset& preset, std::optional<uint64_t> generation,
                          std::function<void()> completion, std::optional<PCMProductID> product,
                          std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce);
    // The load of `generation` (any, for none) and its read end, unless a later load replaced it;
    // `disarms`: a recall the device took disarms the preset's identity too.
    void cancelRead(std::optional<uint64_t> generation, bool disarms);
    // The device took a Program Change whose buffer never came: the editor no longer knows which
    // preset it shows.
    void disarmIdentityAfterFailedRead();

private:
    // A new generation for a load; whether its read must wait for a quiet input.
    std::pair<uint64_t, bool> startGeneration(bool isCreative);
    std::optional<EditorHistoryState> exactRestoreState(bool isCreative) const;
    void sent(const MIDISendResult& result, uint64_t generation, const PCMLibraryPreset& preset,
              std::function<void()> completion);
    void settled(uint64_t generation, const PCMLibraryPreset& preset, std::function<void()> completion);
    bool readFromDeviceMap(const PCMLibraryPreset& preset, uint64_t generation, std::function<void()> completion);
    void channelLoadSent(const MIDISendResult& result, const PCMLibraryPreset& preset);
    void waitForQuietBeforeRead(uint64_t generation, const PCMLibraryPreset& preset, std::function<void()> completion);

    SessionContext& context_;
    DeviceLink& link_;
    Editor& editor_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    PresetLoadGenerations& generations_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    const SysExIngress& ingress_;
};

} // namespace ostrel
