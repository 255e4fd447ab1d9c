#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the live lanes, the sound's edits and the uploads ask of the rest of the session: the
// edit gate and the history, the sound's identity, the parameter cards and the session's common
// send. The session implements it over the other concerns; every completion it is handed runs
// only while the session exists. Main thread only.
class LiveHost {
public:
    virtual ~LiveHost() = default;

    // ---- The edited sound
    // An undo step from `before` to `after`; steps of one `mergeKey` in a row merge.
    virtual void recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                            const std::string& mergeKey) = 0;
    // A read or a Library load is putting another sound in the editor: drags wait.
    virtual bool soundIsBeingReplaced() const = 0;

    // ---- What the sound is
    // The factory sound of the preset the edited sound was found to be.
    virtual std::optional<PCMEffect> factorySound() const = 0;
    // A read confirmed the edited sound in the R0/R1 register the device plays.
    virtual bool soundIsConfirmedInItsRegister() const = 0;
    // The Library preset the sound in the editor stands for.
    virtual std::optional<PCMLibraryPreset> soundPreset() const = 0;
    // The whole sound reached the device: it is no longer modified nor waiting for Send.
    virtual void soundReachedDevice() = 0;

    // ---- The parameter cards
    // The cards ask again for the texts they show.
    virtual void republishParameterDisplays() = 0;
    // The card of `key` asks the device again for the text of `value`.
    virtual void refreshDisplay(const PCMParameterKey& key, const PCMParameterValue& value) = 0;
    // The value behind the card of `key` moved without an edit: texts asked for before are stale.
    virtual void displayedValueMoved(uint8_t algorithm, const PCMParameterKey& key) = 0;
    // A drag's preview moved the value behind the card of `key`: the cards show it anew.
    virtual void previewMovedDisplay(uint8_t algorithm, const PCMParameterKey& key) = 0;

    // ---- The wire
    // A cable or USB carries messages faster than a wireless link.
    virtual bool linkIsWired() const = 0;
    // The session's common send: refused in Offline mode, every send logged, a failure shown.
    // `sent` runs once the message has left, `failed` when it could not.
    virtual void send(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                      std::function<void()> failed) = 0;
    // The same send for one value (0x0B, 0x23), which the device answers only when it refuses it.
    virtual void sendValue(std::vector<uint8_t> message, const std::string& label, std::function<void()> sent,
                           std::function<void()> failed) = 0;
    // The device kept `held` where the editor shows `shown`: the editor, and the edit that led
    // there, take what it holds.
    virtual void valuesRefused(const PCMEffect& shown, const PCMEffect& held) = 0;
    // Sends a drag's preview of `value`; false when the editor does not take it now.
    virtual bool sendPreview(const PCMParameterKey& key, const PCMParameterValue& value) = 0;
    // Puts a drag's preview on the wire, where a Failure may answer it as any value; `done` gets the
    // output's error, or none, on a later turn.
    virtual void sendPreviewMessage(std::vector<uint8_t> message,
                                    std::function<void(const std::optional<std::string>& error)> done) = 0;
};

} // namespace ostrel
