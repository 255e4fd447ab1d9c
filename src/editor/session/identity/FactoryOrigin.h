#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <optional>
#include <utility>

namespace ostrel {

class SoundIdentity;

// The factory preset a received edit buffer was found to modify.
struct FoundFactoryOrigin {
    PCMEffect baseline; // the effect as received
    PCMLibraryPreset preset;
    PCMEffect factory; // that preset's factory content
    friend bool operator==(const FoundFactoryOrigin&, const FoundFactoryOrigin&) = default;
};

// Which factory preset the sound the device sent is a modification of: looked up in the device
// map's factory presets by name, algorithm and Soft Row, it holds while the loaded baseline is the
// sound it was found in, and names the factory base when none is set.
//
// Phases: none -> found (a read's reply on a VOR 91, or a saved session bringing it back) -> none
// (a reply with no origin, or a sound taken from the device map itself).
//
// Called by the reading of the Current Edit Buffer and the saved session record; read by the
// identity, the live edits and the saved record through the root. Main thread only.
class FactoryOrigin {
public:
    // `context` and `identity` outlive the origin; `owner` announces its changes.
    FactoryOrigin(SessionContext& context, SoundIdentity& identity, ObservableObject& owner);
    FactoryOrigin(const FactoryOrigin&) = delete;
    FactoryOrigin& operator=(const FactoryOrigin&) = delete;

    // A received sound: with `searching` its origin is looked up, and once found it names the
    // factory base unless one is set; otherwise, or when none is found, no origin is known.
    void recordReceived(const PCMEffect& received, bool searching);
    void set(std::optional<FoundFactoryOrigin> origin) { found_ = std::move(origin); }
    void forget() { found_.setIfChanged(std::nullopt); }

    const std::optional<FoundFactoryOrigin>& found() const { return found_.get(); }
    // The found origin while the loaded baseline is still the sound it was found in.
    std::optional<FoundFactoryOrigin> current() const;
    // With `enabled`, a factory base that is not set yet is taken from the current origin.
    void refreshActiveFactoryBase(bool enabled);

private:
    SessionContext& context_;
    SoundIdentity& identity_;
    Published<std::optional<FoundFactoryOrigin>> found_;
};

} // namespace ostrel
