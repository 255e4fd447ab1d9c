/*
 * Works out which single values have to be written to turn one sound into another, and builds the
 * messages that write them. scalarTransitionAllowedKeys settles which keys may be touched, the
 * changed and allowed helpers filter offset ranges through that set, and scalarFrameMessages asks
 * the caller's lookup once more before it encodes a value. That last check can drop values, so
 * transitionScalarCount may return more than the number of messages built for one product. Patches
 * are only listed here, not written. The functions keep no state between calls.
 */
#include "editor/session/core/ScalarDifferences.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMParameterType.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// The offsets of [begin, end) that the target holds and the caller allows; beyond the end of the
// start effect's array every value counts as different.
template <class Values>
std::vector<int> changedOffsets(int begin, int end, PCMParameterType type, const Values& from, const Values& to,
                                const ParameterKeySet& allowed)
{
    std::vector<int> result;
    // The target's size bounds the range, so `to` can be indexed without a further check: -3 to
    // 200 over 128 values visits 0 to 127.
    end = std::min(end, int(to.size()));
    for (int offset = std::max(begin, 0); offset < end; ++offset) {
        if (!allowed.count({rawValue(type), offset}))
            continue;
        // The size test comes first so that `from` is not read past its end. With 10 start values
        // and 12 target values, offsets 10 and 11 are reported if allowed.
        if (size_t(offset) >= from.size() || from[size_t(offset)] != to[size_t(offset)])
            result.push_back(offset);
    }
    return result;
}

// Unlike changedOffsets, this has no array to limit the range, so `end` must already be the
// target's array size if the offsets are to serve as indexes.
std::vector<int> allowedOffsets(int begin, int end, PCMParameterType type, const ParameterKeySet& allowed)
{
    std::vector<int> result;
    for (int offset = std::max(begin, 0); offset < end; ++offset)
        if (allowed.count({rawValue(type), offset}))
            result.push_back(offset);
    return result;
}

// Keeps the order of the offsets, so a list from changedOffsets stays ascending.
std::vector<PCMParameterKey> keysOf(PCMParameterType type, const std::vector<int>& offsets)
{
    std::vector<PCMParameterKey> keys;
    for (int offset : offsets)
        keys.push_back({rawValue(type), offset});
    return keys;
}

} // namespace

std::vector<int> changedType1Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed)
{
    return changedOffsets(begin, end, PCMParameterType::patchable, from.type1Parameters, to.type1Parameters, allowed);
}

std::vector<int> changedType2Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed)
{
    return changedOffsets(begin, end, PCMParameterType::nonPatchable, from.type2Parameters, to.type2Parameters,
                          allowed);
}

std::vector<PCMParameterKey> changedType1Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to)
{
    return keysOf(PCMParameterType::patchable, changedType1Offsets(begin, end, from, to, allowed));
}

std::vector<PCMParameterKey> changedType2Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to)
{
    return keysOf(PCMParameterType::nonPatchable, changedType2Offsets(begin, end, from, to, allowed));
}

std::vector<PCMParameterKey> changedScalarKeys(const PCMEffect& from, const PCMEffect& to,
                                               const ParameterKeySet& allowed)
{
    // The ranges span the target's arrays; a value that only `from` has yields no key.
    auto keys = changedType1Keys(0, int(to.type1Parameters.size()), allowed, from, to);
    const auto more = changedType2Keys(0, int(to.type2Parameters.size()), allowed, from, to);
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::vector<int> allowedType1Offsets(int begin, int end, const ParameterKeySet& allowed)
{
    return allowedOffsets(begin, end, PCMParameterType::patchable, allowed);
}

std::vector<int> allowedType2Offsets(int begin, int end, const ParameterKeySet& allowed)
{
    return allowedOffsets(begin, end, PCMParameterType::nonPatchable, allowed);
}

// Only lastValue is compared, so a difference elsewhere in a control goes unreported. No key set
// applies to controls.
std::vector<int> changedCustomControlIndexes(int begin, int end, const PCMEffect& from, const PCMEffect& to)
{
    std::vector<int> result;
    end = std::min(end, int(to.customControls.size()));
    for (int i = std::max(begin, 0); i < end; ++i)
        if (size_t(i) >= from.customControls.size() ||
            from.customControls[size_t(i)].lastValue != to.customControls[size_t(i)].lastValue)
            result.push_back(i);
    return result;
}

int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed)
{
    return transitionScalarCount(from, to, allowed, false);
}

int transitionScalarCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed, bool forceAll,
                          bool everyControl)
{
    const int type1 = int(to.type1Parameters.size());
    const int type2 = int(to.type2Parameters.size());
    const size_t values =
        forceAll ? allowedType1Offsets(0, type1, allowed).size() + allowedType2Offsets(0, type2, allowed).size()
                 : changedType1Offsets(0, type1, from, to, allowed).size() +
                       changedType2Offsets(0, type2, from, to, allowed).size();
    const size_t controls = everyControl
                                ? to.customControls.size()
                                : changedCustomControlIndexes(0, int(to.customControls.size()), from, to).size();
    // ADJUST is held outside customControls and adds at most 1: three values, two controls and a
    // changed ADJUST give 3 + 2 + 1 = 6.
    return int(values + controls) + (everyControl || from.adjust.lastValue != to.adjust.lastValue ? 1 : 0);
}

std::vector<int> changedPatches(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                const std::vector<EditorParameterMetadata>& metadata)
{
    std::vector<int> result;
    end = std::min(end, int(to.patches.size()));
    for (int i = std::max(begin, 0); i < end; ++i) {
        const PCMPatch& target = to.patches[size_t(i)];
        // A patch equal to the start's needs nothing. An index past the start's patches counts as
        // changed and goes through the checks below.
        if (size_t(i) < from.patches.size() && from.patches[size_t(i)] == target)
            continue;
        // A tempo patch, or one whose destination no scalar reaches, needs the whole buffer.
        if (target.tempoMode) {
            result.push_back(i);
            continue;
        }
        // A changed patch that ends up unconnected or without points is left out, so an empty
        // result does not prove that the patches are equal.
        if (!target.isConnected || target.pointCount == 0)
            continue;
        const auto entry =
            EditorParameterMetadata::entry(target.destinationListID, target.destinationListIndex, metadata);
        // A destination at offset 126 still counts as reachable by a single write; 127 and above,
        // or no entry at all, put the patch in the result.
        if (!entry || entry->key.offset > 126)
            result.push_back(i);
    }
    return result;
}

uint16_t interpolatedScalarValue(uint16_t from, uint16_t to, double fraction)
{
    // A falling value works the same way: from 100 to 50 at 0.25 is 87.5, which rounds to 88.
    const double value = std::round(double(from) + (double(to) - double(from)) * fraction);
    // This has to precede the cast: std::clamp lets NaN through, and converting NaN to an integer
    // is undefined.
    if (!std::isfinite(value))
        return from;
    // A fraction outside 0 to 1 extrapolates, and the clamp keeps the result in 16 bits: from 0 to
    // 60000 at 1.5 is 90000 and becomes 65535.
    return uint16_t(std::clamp(value, 0.0, 65535.0));
}

std::optional<ScalarWriteMetadata> scalarWriteMetadata(uint8_t algorithmID, uint8_t type, int offset,
                                                       const std::optional<PCMEffect>& edited,
                                                       const std::vector<EditorParameterMetadata>& metadata,
                                                       const DeviceMap* map)
{
    // The map lookup below narrows the offset to uint8_t, where 256 would turn into 0 and find
    // another parameter.
    if (offset < 0 || offset > 255)
        return std::nullopt;
    // The edited metadata always describes the edited sound's algorithm.
    if (edited && edited->algorithmID == algorithmID) {
        for (const auto& entry : metadata)
            if (entry.key.type == type && entry.key.offset == offset) {
                if (entry.cameFromDevice || entry.cameFromDeviceMap)
                    return ScalarWriteMetadata{entry.isActive(), entry.flags};
                // A matching entry from neither source ends the search without an answer, and the
                // device map below decides.
                break;
            }
    }
    const auto kind = pcmParameterTypeFromRaw(type);
    if (!kind || !map)
        return std::nullopt;
    const auto parameter = map->parameter(algorithmID, *kind, uint8_t(offset));
    if (!parameter)
        return std::nullopt;
    // A maximum of 0 makes a parameter inactive even when its flag does not. An inactive parameter
    // is still returned with its flags, so callers can tell it from an unknown one, which gives
    // nullopt.
    const bool active = parameter->maximum != 0 && (parameter->flags & DeviceMapParameter::inactiveFlag) == 0 &&
                        !parameter->isUnknown();
    return ScalarWriteMetadata{active, parameter->flags};
}

ParameterKeySet scalarTransitionAllowedKeys(const PCMEffect& from, const PCMEffect& to,
                                            const std::vector<EditorParameterMetadata>& metadata,
                                            const ParameterSpecifications& specifications,
                                            std::optional<uint8_t> described, const DeviceMap* map)
{
    ParameterKeySet allowed;
    // An empty `described` is unequal to every algorithm ID, so a call without a description takes
    // this branch too.
    if (described != to.algorithmID) {
        // The device plays the target's algorithm by the time the values go; what it said of the
        // edited sound's parameters is another algorithm's.
        if (const auto algorithm = map ? map->algorithm(to.algorithmID) : std::nullopt) {
            // System parameters, and those whose type parameterType() cannot name, are left out
            // along with inactive and unknown ones. The return after the loop keeps the target's
            // catalog from adding keys that the map rejects.
            for (const auto& parameter : algorithm->parameters)
                if (parameter.parameterType() && parameter.type != rawValue(PCMParameterType::system) &&
                    !parameter.isInactive() && !parameter.isUnknown())
                    allowed.insert({parameter.type, parameter.offset});
            return allowed;
        }
        for (const auto& entry : EditorParameterMetadata::catalog(to, {}, {}))
            if (entry.isActive())
                allowed.insert(entry.key);
        return allowed;
    }
    // Until the specifications are applied the set only grows: one source that calls a key active
    // is enough, whatever the others say.
    for (const auto& entry : metadata)
        if (entry.isActive())
            allowed.insert(entry.key);
    for (const PCMEffect* sound : {&from, &to})
        for (const auto& entry : EditorParameterMetadata::catalog(*sound, {}, {}))
            if (entry.isActive())
                allowed.insert(entry.key);
    // The device's own word on a parameter wins over the tables.
    for (const auto& [key, specification] : specifications) {
        // This pass has to run last, because a later insert would bring an erased key back. It
        // also adds keys that no source above listed, if their inactive flag is clear.
        if (specification.flags & EditorParameterMetadata::inactiveFlag)
            allowed.erase(key);
        else
            allowed.insert(key);
    }
    return allowed;
}

namespace {

// Builds one product's messages in a fixed order: Type 1, Type 2, custom controls, ADJUST. A Type
// 1 or Type 2 value has to be changed or forced, be in `allowed` and be active according to
// `writes`; controls and ADJUST skip the last two checks.
std::vector<ComparisonSnapshotMorphMessage> frameMessagesFor(const PCMEffect& from, const PCMEffect& to,
                                                             PCMProductID product, int device,
                                                             const ParameterKeySet& allowed, bool forceAll,
                                                             const ScalarWriteLookup& writes, bool everyControl)
{
    std::vector<ComparisonSnapshotMorphMessage> messages;
    // An empty `allowed` means that no Type 1 or Type 2 value may be written, not that all may.
    const auto writable = [&](PCMParameterType type, int offset) -> std::optional<ScalarWriteMetadata> {
        if (allowed.empty() || !allowed.count({rawValue(type), offset}))
            return std::nullopt;
        // The lookup uses the target's algorithm, since these are the target's values. `writes`
        // must hold a callable: an empty std::function throws when called.
        const auto write = writes(to.algorithmID, rawValue(type), offset);
        if (!write || !write->active)
            return std::nullopt;
        return write;
    };
    for (size_t i = 0; i < to.type1Parameters.size(); ++i) {
        const auto& value = to.type1Parameters[i];
        if (!forceAll && i < from.type1Parameters.size() && from.type1Parameters[i] == value)
            continue;
        // A tempo value is dropped if the parameter's flags lack the tempo bit, even with
        // `forceAll`; a non-tempo value for the same parameter would go out.
        const auto write = writable(PCMParameterType::patchable, int(i));
        if (!write || (value.tempoMode && !(write->flags & EditorParameterMetadata::tempoLinkableFlag)))
            continue;
        messages.push_back({PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::patchable, int(i),
                                                              value.tempoMode, value.messageValue()),
                            fmt::format("Type 1 #{}", i)});
    }
    for (size_t i = 0; i < to.type2Parameters.size(); ++i) {
        const uint16_t value = to.type2Parameters[i];
        if (!forceAll && i < from.type2Parameters.size() && from.type2Parameters[i] == value)
            continue;
        if (!writable(PCMParameterType::nonPatchable, int(i)))
            continue;
        // Type 2 values are bare numbers, so each is wrapped in a PCMParameterValue to get its
        // message form and goes out with the tempo flag off.
        messages.push_back(
            {PCM91SysEx::parameterValueMessage(device, product, PCMParameterType::nonPatchable, int(i), false,
                                               PCMParameterValue::fromAbsoluteValue(value).messageValue()),
             fmt::format("Type 2 #{}", i)});
    }
    // The index is the control's ID in the message, while the label counts from 1: index 0 is
    // logged as "Custom 1".
    for (size_t i = 0; i < to.customControls.size(); ++i) {
        const uint8_t value = to.customControls[i].lastValue;
        if (!everyControl && i < from.customControls.size() && from.customControls[i].lastValue == value)
            continue;
        messages.push_back(
            {PCM91SysEx::customControlValue(device, product, int(i), value), fmt::format("Custom {}", i + 1)});
    }
    // ADJUST is addressed as control 4, which stays distinct from the custom controls as long as
    // there are no more than four, with IDs 0 to 3.
    if (everyControl || from.adjust.lastValue != to.adjust.lastValue)
        messages.push_back({PCM91SysEx::customControlValue(device, product, 4, to.adjust.lastValue), "ADJUST"});
    return messages;
}

} // namespace

std::vector<ComparisonSnapshotMorphMessage> scalarFrameMessages(const PCMEffect& from, const PCMEffect& to,
                                                                const std::vector<PCMProductID>& products, int deviceID,
                                                                const ParameterKeySet& allowed, bool forceAll,
                                                                const ScalarWriteLookup& writes, bool everyControl)
{
    std::vector<ComparisonSnapshotMorphMessage> all;
    // One product's messages are complete before the next product's begin, so they are not
    // interleaved. An empty product list gives no messages.
    for (const PCMProductID product : products) {
        auto some = frameMessagesFor(from, to, product, deviceID, allowed, forceAll, writes, everyControl);
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

std::vector<PCMProductID> transitionProducts(const PCMEffect& sound, std::optional<PCMProductID> provenProduct)
{
    // Algorithms from 5 up need a pcm91. An empty provenProduct is unequal to pcm90, so an
    // unproven route still gets the pcm91 form.
    if (sound.algorithmID >= 5) {
        if (provenProduct == PCMProductID::pcm90)
            return {};
        return {PCMProductID::pcm91};
    }
    // Below 5 either product will do, so proof only narrows the list to one. Without it pcm90
    // comes first, and scalarFrameMessages keeps that order.
    if (provenProduct)
        return {*provenProduct};
    return {PCMProductID::pcm90, PCMProductID::pcm91};
}

std::string pcm90RouteRefusal(const std::string& label)
{
    // The label opens the second sentence and has to read as its subject: "Morph" gives "Morph was
    // kept local."
    return "This effect uses a VOR 91-only algorithm, but the current MIDI route was identified as PCM 90. " + label +
           " was kept local.";
}

std::vector<PCMProductID> transitionProducts(const PCMEffect& sound, std::optional<PCMProductID> provenProduct,
                                             const std::string& label, SessionContext& context)
{
    auto products = transitionProducts(sound, provenProduct);
    // The two-argument overload returns an empty list in one case only, an algorithm from 5 up on
    // a proven pcm90, which is why the alert can name the cause.
    if (products.empty())
        context.showError(pcm90RouteRefusal(label));
    return products;
}

} // namespace ostrel
