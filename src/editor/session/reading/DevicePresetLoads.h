#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "midi/MIDISendResult.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

class SysExIngress;
class ProgramSelection;
class StartupRead;
struct ReadingLanes;
class ReadQuiescence;
class PresetLoadGenerations;
class CurrentEditBufferReads;
class ReadingHost;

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
    // All outlive the loads (the session owns them).
    DevicePresetLoads(SessionContext& context, DeviceLink& link, ReadingHost& host, const ReadingLanes& lanes);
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
    // preset it shows. With the program the device plays, the edited sound is marked as not the
    // device's and that program awaits its read.
    void disarmIdentityAfterFailedRead(const std::optional<PCMLibraryPreset>& playing = std::nullopt);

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
    ReadingHost& host_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    PresetLoadGenerations& generations_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    const SysExIngress& ingress_;
};

} // namespace ostrel
