#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

class CurrentEditBufferReads;
class ReadingHost;
class PresetLoadGenerations;
class StartupRead;

// What a Current Edit Buffer reply answers, judged before its read and load lanes close.
struct CurrentEditBufferReplyAnswer {
    bool isCurrentBuffer = false;           // not a stored program
    bool loadReply = false;                 // a Library preset load waits for it
    bool vor91Reply = false;                // the product is a VOR 91
    bool activeReadReply = false;           // a Current Edit Buffer while a read is armed
    bool startupReadReply = false;          // the read armed at start-up
    bool unchangedManualRead = false;       // Read PCM brought back the sound the editor already had
    std::optional<uint64_t> readGeneration; // the preset load the read stands for
};

// Where the reply's sound is said to be, and what else its location decision was told.
struct CurrentEditBufferReplyPlace {
    std::optional<PCMLibraryPreset> resolvedChannelSelection; // a wire bank the reply's product resolved
    std::optional<PCMEffect> priorSound;                      // kept over a restart or a lost connection
    std::optional<PCMLibraryPreset> exactFactoryMatch;        // the factory preset the sound is unchanged
    bool externalReadBack = false;                            // the read answers a front-panel selection
};
struct CurrentEditBufferReplyLocation {
    std::optional<PCMLibraryPreset> location;
    bool locationUnknown = false;                       // the device may be on another program
    std::optional<PCMLibraryPreset> namedFactoryPreset; // the one factory preset of the sound's name
};

// A bank and program that are not the preset's; the registers never differ, nor does no preset.
bool presetLocationDiffers(uint8_t bank, uint8_t program, const std::optional<PCMLibraryPreset>& preset);

// Decides what a Current Edit Buffer reply that got past the ingress is: whether a Creative Random
// transaction waiting for its own preset lets it through (an unrelated or stale dump is ignored, a
// dump of another bank ends the transaction), which read or load it answers and where its sound is. Applying the reply
// to history, identity, the Library and the Creative actions stays with the session.
//
// Phases: none of its own; it reads the read in flight (CurrentEditBufferReads), the load generations
//   (PresetLoadGenerations), the start-up read and what its host tells of the loads waiting. It keeps the edited
//   sound from when Read PCM started until a reply is compared with it.
// Called by the session's reply intake, for the device's replies and the device map's factory
// buffers; main thread only.
class CurrentEditBufferReplies {
public:
    // All outlive it (the session owns them). `generations` tell which load the read stands for and
    // which load is on its way, `startup` whether the read is the start-up read.
    CurrentEditBufferReplies(SessionContext& context, DeviceLink& link, ReadingHost& host,
                             const CurrentEditBufferReads& reads, const PresetLoadGenerations& generations,
                             const StartupRead& startup);
    CurrentEditBufferReplies(const CurrentEditBufferReplies&) = delete;
    CurrentEditBufferReplies& operator=(const CurrentEditBufferReplies&) = delete;

    // False when a Creative Random transaction waits for its own preset and this is not it; a
    // reply of the wrong bank hands the transaction to its recovery.
    bool passesCreativeLoad(const PCMSingleEffectDump& dump, const std::optional<UUID>& readTokenAtArrival);
    // What the reply answers, with the read and loads as they are now.
    CurrentEditBufferReplyAnswer answer(const PCMSingleEffectDump& dump) const;
    // Where the answered reply's sound is: the resolved selection, the loaded preset, or the
    // device's program unless the start-up read shows the device moved.
    CurrentEditBufferReplyLocation location(const CurrentEditBufferReplyAnswer& answer,
                                            const CurrentEditBufferReplyPlace& place, const PCMEffect& sound);

    // The Library bank a wire bank names on `product`; none for a bank the product does not have.
    static std::optional<uint8_t> logicalBank(PCMProductID product, std::optional<uint8_t> wireBank);

    // The edited sound when Read PCM started (none when it reads a chosen program): a reply that
    // brings it back changes nothing.
    void rememberSoundBeforeManualRead(std::optional<PCMEffect> sound) { soundBeforeManualRead_ = std::move(sound); }
    const std::optional<PCMEffect>& soundBeforeManualRead() const { return soundBeforeManualRead_; }
    // One reply is compared with it; the next finds none.
    std::optional<PCMEffect> takeSoundBeforeManualRead() { return std::exchange(soundBeforeManualRead_, std::nullopt); }

private:
    SessionContext& context_;
    DeviceLink& link_;
    ReadingHost& host_;
    const CurrentEditBufferReads& reads_;
    const PresetLoadGenerations& generations_;
    const StartupRead& startup_;
    std::optional<PCMEffect> soundBeforeManualRead_;
};

} // namespace ostrel
