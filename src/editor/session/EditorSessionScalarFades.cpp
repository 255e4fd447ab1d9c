/*
 * Turns the difference between two effects into messages for the device. A set of allowed keys and
 * the metadata of the target's algorithm together decide which Type 1 and Type 2 values may be
 * written, and the frame functions emit one labelled message per value that passes. Patches take a
 * separate path through live_, either one by one or as the whole matrix. The choice of products is
 * made beforehand and handed to the frame function that takes a list.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// What every scalar transition on the device needs of the session: which parameters a transition
// may write, which single-value messages take the device from one frame to the next, and the
// patches that follow the values. The pacing and the frames' sounds are the scalar fades'.

namespace ostrel {

// Looks first in the editor's published metadata, then in the device map. An empty result means
// nothing is known about the parameter; a known but unusable one comes back with active set to
// false.
std::optional<ScalarWriteMetadata> EditorSession::scalarWriteMetadata(uint8_t algorithmID, uint8_t type,
                                                                      int offset) const
{
    // Keeps the later cast to uint8_t from wrapping: 256 would otherwise look up offset 0.
    if (offset < 0 || offset > 255)
        return std::nullopt;
    // The published metadata always describes the edited effect's algorithm.
    if (effect() && effect()->algorithmID == algorithmID) {
        for (const auto& entry : editorMetadata())
            if (entry.key.type == type && entry.key.offset == offset) {
                // An entry from neither the device nor its map is not used; the break leaves the
                // loop so that the map is asked directly.
                if (entry.cameFromDevice || entry.cameFromDeviceMap)
                    return ScalarWriteMetadata{entry.isActive(), entry.flags};
                break;
            }
    }
    const auto kind = pcmParameterTypeFromRaw(type);
    const auto map = deviceMap();
    if (!kind || !map)
        return std::nullopt;
    const auto parameter = map->parameter(algorithmID, *kind, uint8_t(offset));
    if (!parameter)
        return std::nullopt;
    // All three conditions are needed: a maximum of 0 makes a parameter inactive even when its
    // flags are clear.
    const bool active = parameter->maximum != 0 && (parameter->flags & DeviceMapParameter::inactiveFlag) == 0 &&
                        !parameter->isUnknown();
    return ScalarWriteMetadata{active, parameter->flags};
}

// Builds a union of the active keys in the current metadata and in the catalogs of both sounds, so
// a parameter active at only one end of the transition is still included.
EditorSession::ParameterKeySet EditorSession::scalarTransitionAllowedKeys(const PCMEffect& from,
                                                                          const PCMEffect& to) const
{
    ParameterKeySet allowed;
    for (const auto& entry : editorMetadata())
        if (entry.isActive())
            allowed.insert(entry.key);
    for (const PCMEffect* sound : {&from, &to})
        for (const auto& entry : EditorParameterMetadata::catalog(*sound, {}, {}))
            if (entry.isActive())
                allowed.insert(entry.key);
    // The device's own word on a parameter wins over the tables.
    for (const auto& [key, specification] : metadata.parameterSpecifications) {
        // This pass must run last, because it both removes keys the tables added and adds keys
        // they lacked.
        if (specification.flags & EditorParameterMetadata::inactiveFlag)
            allowed.erase(key);
        else
            allowed.insert(key);
    }
    return allowed;
}

// Compares two frames for one product and returns messages in a fixed order: Type 1, Type 2,
// custom controls, ADJUST. Forcing all values applies to the two types only; custom controls and
// ADJUST are still sent only when they differ.
std::vector<ComparisonSnapshotMorphMessage>
EditorSession::scalarFadeFrameMessages(const PCMEffect& from, const PCMEffect& to, PCMProductID product,
                                       const ParameterKeySet& allowed, bool forceAllTypeValues)
{
    // Live writes after a transition compare with what the device holds now, not before it.
    live_.forgetLastWrites();
    std::vector<ComparisonSnapshotMorphMessage> messages;
    const int device = deviceID();
    // Two gates in one: the key must be in the allowed set, and the target's algorithm must report
    // it active. An empty set therefore blocks all Type 1 and Type 2 values.
    const auto writable = [&](PCMParameterType type, int offset) -> std::optional<ScalarWriteMetadata> {
        if (allowed.empty() || !allowed.count({rawValue(type), offset}))
            return std::nullopt;
        const auto write = scalarWriteMetadata(to.algorithmID, rawValue(type), offset);
        if (!write || !write->active)
            return std::nullopt;
        return write;
    };
    for (size_t i = 0; i < to.type1Parameters.size(); ++i) {
        const auto& value = to.type1Parameters[i];
        // An index the starting effect does not have counts as changed, so its value is sent.
        if (!forceAllTypeValues && i < from.type1Parameters.size() && from.type1Parameters[i] == value)
            continue;
        const auto write = writable(PCMParameterType::patchable, int(i));
        // A value in tempo mode is skipped unless the parameter is flagged as tempo-linkable.
        if (!write || (value.tempoMode && !(write->flags & EditorParameterMetadata::tempoLinkableFlag)))
            continue;
        messages.push_back({PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::patchable, int(i),
                                                              value.tempoMode, value.messageValue()),
                            fmt::format("Type 1 #{}", i)});
    }
    for (size_t i = 0; i < to.type2Parameters.size(); ++i) {
        const uint16_t value = to.type2Parameters[i];
        if (!forceAllTypeValues && i < from.type2Parameters.size() && from.type2Parameters[i] == value)
            continue;
        if (!writable(PCMParameterType::nonPatchable, int(i)))
            continue;
        messages.push_back(
            {PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::nonPatchable, int(i), false,
                                               PCMParameterValue::fromAbsoluteValue(value).messageValue()),
             fmt::format("Type 2 #{}", i)});
    }
    for (size_t i = 0; i < to.customControls.size(); ++i) {
        const uint8_t value = to.customControls[i].lastValue;
        if (i < from.customControls.size() && from.customControls[i].lastValue == value)
            continue;
        // The message takes the index from 0 while the label counts from 1, so index 0 is shown as
        // Custom 1. No allowed-key check applies here.
        messages.push_back({PCM91SysEx::customControlValue(device, product, int(i), value),
                            fmt::format("Custom {}", i + 1)});
    }
    // ADJUST travels as a custom control message with index 4.
    if (from.adjust.lastValue != to.adjust.lastValue)
        messages.push_back({PCM91SysEx::customControlValue(device, product, 4, to.adjust.lastValue), "ADJUST"});
    return messages;
}

// Appends one complete frame per product, in list order. If two products each need three messages,
// the result holds six, the first product's three first.
std::vector<ComparisonSnapshotMorphMessage>
EditorSession::scalarFadeFrameMessages(const PCMEffect& from, const PCMEffect& to,
                                       const std::vector<PCMProductID>& products, const ParameterKeySet& allowed,
                                       bool forceAllTypeValues)
{
    std::vector<ComparisonSnapshotMorphMessage> all;
    for (const PCMProductID product : products) {
        auto some = scalarFadeFrameMessages(from, to, product, allowed, forceAllTypeValues);
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

// Returns the products to address; an empty list means refusal, with the error text already set.
// Without proof, algorithm 4 gives both products and algorithm 5 gives only pcm91; algorithm 5 on
// a route proven to be pcm90 gives the empty list.
std::vector<PCMProductID> EditorSession::refuseAlgorithmOnPCM90Route(const PCMEffect& sound, const std::string& label)
{
    const auto& c = routeProof;
    // Proof counts only for the route it was obtained on, so selecting another route leaves the
    // product unproven here.
    const bool proven =
        c.confirmedLiveProductForCreativeRandom && c.creativeRandomProductProofRouteKey == selectedRouteKey();
    if (sound.algorithmID >= 5) {
        if (proven && *c.confirmedLiveProductForCreativeRandom == PCMProductID::pcm90) {
            setErrorText("This effect uses a VOR 91-only algorithm, but the current MIDI route was identified as "
                         "PCM 90. " +
                         label + " was kept local.");
            return {};
        }
        return {PCMProductID::pcm91};
    }
    if (proven)
        return {*c.confirmedLiveProductForCreativeRandom};
    return {PCMProductID::pcm90, PCMProductID::pcm91};
}

// Sends the patches that differ, or all of them when forced. One patch that cannot go as a single
// assignment switches the whole call to the matrix.
void EditorSession::sendChangedPatches(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                       bool forceAll)
{
    if (!transport->selectedDestinationID())
        return;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < to.patches.size(); ++i)
        if (forceAll || i >= from.patches.size() || !(from.patches[i] == to.patches[i]))
            candidates.push_back(i);
    if (candidates.empty())
        return;
    const auto destinationOf = [&](const PCMPatch& patch) {
        return EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
    };
    // Checks every candidate before anything is sent, so the fallback to the matrix cannot follow
    // a partly sent series of assignments.
    for (const size_t i : candidates) {
        const PCMPatch& patch = to.patches[i];
        const bool connected = patch.isConnected && patch.pointCount > 0;
        if (patch.tempoMode) // a tempo patch goes only with the whole buffer
            return live_.trySendPatchMatrix(to, label);
        if (connected) {
            const auto entry = destinationOf(patch);
            // A connected patch needs a known destination with an offset up to 126, since 127 is
            // what an unconnected patch sends below.
            if (!entry || entry->key.offset > 126)
                return live_.trySendPatchMatrix(to, label);
        }
    }
    for (const size_t i : candidates) {
        const PCMPatch& patch = to.patches[i];
        const bool connected = patch.isConnected && patch.pointCount > 0;
        // The unchecked dereference relies on the pass above, which has already left the function
        // if a connected patch had no destination entry.
        const int destination = connected ? destinationOf(patch)->key.offset : 127;
        const std::string patchLabel = fmt::format("{} · Patch {}", label, i + 1);
        // Caught per patch, so one failure is reported and the remaining patches are still tried.
        try {
            live_.sendPatchAssignment(patch, destination, patchLabel);
        } catch (const std::exception& error) {
            setErrorText(label + ": " + error.what());
            log(label + " failed: " + error.what());
        }
    }
}

} // namespace ostrel
