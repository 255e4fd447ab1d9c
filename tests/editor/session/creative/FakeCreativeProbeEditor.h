#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/creative/CreativeProductProbe.h"

#include "../HeldRequestWire.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The route identity around the probe as a test sets it up: the selected route, whether the
// device proved a VOR 91 on it, a sound in the protected banks, and the wire the request goes on.
class FakeCreativeProbeEditor : public CreativeProductProbe::Editor, public HeldRequestWire, public FakeDeviceLink {
public:
    FakeCreativeProbeEditor()
    {
        unavailableReason = [](bool, bool) { return std::string("no MIDI output is selected"); };
    }

    // The probe's request lane sends on the held wire; the link's own sends go at once.
    using FakeDeviceLink::send;
    using HeldRequestWire::send;

    EditorHistoryState state;
    std::optional<PCMLibraryPreset> restorable;
    bool protectedBank = true;
    std::optional<CreativeProductProbe::Route> route =
        CreativeProductProbe::Route{"in\x1Fout", "in", "out", CreativeProductProofRouteClass::directMDBT01};
    // The route kind a handoff may come from.
    std::optional<CreativeProductProofRouteClass> handoffFrom;
    int publishes = 0;

    void publishUndoRedoState() override { ++publishes; }
    EditorHistoryState currentState() const override { return state; }
    std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState&) const override
    {
        return restorable;
    }
    bool holdsProtectedBank() const override { return protectedBank; }
    std::optional<CreativeProductProbe::Route> selectedProofRoute() const override { return route; }
    bool isHandoffFrom(CreativeProductProofRouteClass from, bool, bool) const override { return handoffFrom == from; }
};

} // namespace ostrel
