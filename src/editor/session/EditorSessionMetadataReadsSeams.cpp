/*
 * Holds steps that metadata passes share: opening the Soft Row assignment pass, comparing the live
 * context, delaying a continuation, and working out which keys or slots are still open. They meet
 * in two records, metadata and metadataReads, where the token names the discovery that owns the
 * state. The assignment pass fills in its expectations before its first request goes out. The key
 * helpers depend on each other through the resolved set: forgetting a remembered rejection also
 * removes its resolved mark, which makes the key eligible for a request again.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// What the specification, display, Soft Row assignment and custom-name lanes need of metadata
// discovery and of live edits, in the least form those lanes rely on. The discovery's own members
// (its quiet lanes, wire-send bookkeeping, ready waiter, catalog and value texts) replace these.

namespace ostrel {

// Lists the patchable offsets 0 to 85 first, then the non-patchable offsets 0 to 31. The reserved
// size is their sum, 86 + 32 = 118, and has to follow if either range changes.
std::vector<PCMParameterKey> EditorSession::allParameterKeys()
{
    std::vector<PCMParameterKey> keys;
    keys.reserve(118);
    for (int offset = 0; offset < 86; ++offset)
        keys.push_back({rawValue(PCMParameterType::patchable), offset});
    for (int offset = 0; offset < 32; ++offset)
        keys.push_back({rawValue(PCMParameterType::nonPatchable), offset});
    return keys;
}

void EditorSession::beginSoftRowAssignmentPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (m.metadataToken != token)
        return;
    // Cleared before the effect is examined, so names from an earlier effect also go away when the
    // pass is skipped below.
    softRowPresentation.customControlNames.setIfChanged({});
    const auto& current = effect();
    // The pass works on exactly ten slots. Without an effect, or with another number of
    // assignments, the keys go straight on to the end of the Soft Row stage.
    if (!current || current->softRowAssignments.size() != 10) {
        finishSoftRowMetadata(token, std::move(keys));
        return;
    }
    // The token, the expected slot and the working copy are all reset before the request for slot
    // 0, so nothing left by an earlier pass can count for this one.
    m.softRowAssignmentToken = token;
    m.softRowAssignmentExpectedSlot = 0;
    r.softRowAssignmentWorking.assign(10, std::nullopt);
    r.softRowAssignmentReceivedSlots.clear();
    m.unconfirmedSoftRowAssignmentSlots.clear();
    const auto& route = m.metadataReadRoute;
    // The route fixed for the discovery takes precedence over the session's current product and
    // device ID. In the fallback the ID is clamped before it is narrowed, so 300 becomes 255
    // instead of wrapping to 44.
    r.softRowAssignmentExpectedProduct = route ? route->product : wireProduct();
    m.softRowAssignmentExpectedDeviceID = route ? route->deviceID : uint8_t(std::clamp(deviceID(), 0, 255));
    r.softRowAssignmentExpectedAlgorithm = current->algorithmID;
    r.softRowAssignmentExpectedPresetGeneration = r.presetOwnedSoftRowMetadataGeneration;
    // The keys are not part of this pass's requests; they are parked here because
    // requestSoftRowAssignment receives only the token and the slot.
    r.softRowAssignmentSpecificationKeys = std::move(keys);
    requestSoftRowAssignment(token, 0);
}

void EditorSession::beginMetadataWireSend(const UUID&) {}

void EditorSession::dropMetadataFailureDrain() {}

// True only if algorithm, product, device ID and both MIDI endpoints all match what was stored. A
// missing context or a missing effect gives false.
bool EditorSession::liveMetadataContextIsCurrent() const
{
    const auto& context = metadata.liveParameterMetadataContext;
    const auto& current = effect();
    return context && current && context->algorithmID == current->algorithmID && context->product == wireProduct() &&
           context->deviceID == deviceID() && context->sourceID == transport->selectedSourceID() &&
           context->destinationID == transport->selectedDestinationID();
}

void EditorSession::startMetadataFailureDrain(const UUID& owner, double delay,
                                              std::function<void(EditorSession&)> continuation)
{
    const auto& m = metadata;
    // Without a route there is nothing to compare on expiry, so no timer is started and the
    // continuation is never called.
    if (m.metadataToken != owner || !m.metadataReadRoute)
        return;
    // The timer holds the session weakly, so it does not keep it alive, and holds its own copy of
    // the route. On expiry the continuation runs only if the session exists, the owner's token is
    // unchanged and that route is still selected; otherwise it is dropped silently.
    mainQueue().asyncAfter(
        delay, [weak = weak_from_this(), owner, route = *m.metadataReadRoute, continuation = std::move(continuation)] {
            auto self = weak.lock();
            if (self && self->metadata.metadataToken == owner && self->routeIsStillSelected(route))
                continuation(*self);
        });
}

void EditorSession::resolveMetadataSpecificationReadyWaiter(const UUID&, bool) {}

void EditorSession::recheckParameterDisplayPreflight() {}

// Returns a copy of the optional keys declined in the present context. When the context differs
// from the stored one, the memory is emptied and the result is an empty set.
std::unordered_set<PCMParameterKey, PCMParameterKeyHash> EditorSession::rememberedUnsupportedOptionalKeys()
{
    auto& m = metadata;
    const auto now = unsupportedOptionalMetadataContextForRoute();
    if (now == m.unsupportedOptionalMetadataContext)
        return m.unsupportedOptionalMetadataKeys;
    // Has to run before the set is cleared, since the set names the marks to remove. A mark left
    // behind would keep unresolvedMetadataSpecificationKeys from listing the key in the new
    // context.
    for (const auto& key : m.unsupportedOptionalMetadataKeys)
        m.metadataResolvedSpecificationKeys.erase(key);
    m.unsupportedOptionalMetadataContext = now;
    m.unsupportedOptionalMetadataKeys.clear();
    return {};
}

std::vector<PCMParameterKey> EditorSession::unresolvedMetadataSpecificationKeys(
    const std::vector<PCMParameterKey>& keys,
    const std::unordered_set<PCMParameterKey, PCMParameterKeyHash>& excluded) const
{
    const auto& m = metadata;
    std::vector<PCMParameterKey> result;
    // Exclusion wins over everything else. A key that is resolved but also has a recorded failure
    // is still listed, so it can be asked for again. The order of the input is kept.
    for (const auto& key : keys)
        if (!excluded.count(key) &&
            (!m.metadataResolvedSpecificationKeys.count(key) || m.metadataSpecificationFailures.count(key)))
            result.push_back(key);
    return result;
}

// Tells remembered keys from newly declined ones: 3 remembered and 2 declined are logged as 5
// skipped, and with neither nothing is logged.
void EditorSession::logSkippedOptionalSpecifications()
{
    auto& m = metadata;
    const size_t remembered = m.metadataPassRememberedOptionalKeys.size();
    const size_t declined = m.metadataPassNewOptionalRejectionKeys.size();
    const std::string algorithm = effect() ? std::to_string(effect()->algorithmID) : "unknown";
    if (remembered == 0 && declined > 0)
        log(fmt::format("PCM declined {} unsupported optional Parameter Specification slot(s) for algorithm {}; they "
                        "will be skipped on this route",
                        declined, algorithm));
    else if (remembered > 0 && declined > 0)
        log(fmt::format("Skipped {} unsupported optional Parameter Specification slot(s) for algorithm {} ({} "
                        "remembered, {} newly declined)",
                        remembered + declined, algorithm, remembered, declined));
    else if (remembered > 0)
        log(fmt::format("Skipped {} remembered unsupported optional Parameter Specification slot(s) for algorithm {}",
                        remembered, algorithm));
    // Both sets count for one pass; emptying them keeps these keys out of the next summary.
    m.metadataPassRememberedOptionalKeys.clear();
    m.metadataPassNewOptionalRejectionKeys.clear();
}

std::string EditorSession::parameterSpecificationFailureText(uint8_t type, int offset, size_t unresolvedCount,
                                                             bool discoveryContinues,
                                                             const MetadataSpecificationRequestFailure& failure) const
{
    const std::string label = fmt::format("Type {}, offset {}", type, offset);
    std::string tail;
    // The tail tells the user whether later requests still follow. Only a count of exactly 1 gets
    // the singular wording.
    if (discoveryContinues)
        tail = unresolvedCount == 1
                   ? "This parameter remains read-only; metadata discovery will continue."
                   : fmt::format("{} parameters remain read-only; metadata discovery will continue.", unresolvedCount);
    else
        tail = unresolvedCount == 1 ? "This parameter remains read-only; no later metadata request was sent. Retry "
                                      "after MIDI output recovers."
                                    : fmt::format("{} parameters remain read-only; no later metadata request was sent. "
                                                  "Retry after MIDI output recovers.",
                                                  unresolvedCount);
    using Kind = MetadataSpecificationRequestFailure::Kind;
    // The cases keep a silent PCM apart from a request that was never confirmed as sent. Waits are
    // shown with two decimals, so 0.5 reads "0.50 s". An invalid response leaves the switch and
    // gets the final return.
    switch (failure.kind) {
    case Kind::responseTimedOut:
        return fmt::format("PCM did not answer Parameter Specification 0x16 for {} within {:.2f} s. {}", label,
                           failure.wait, tail);
    case Kind::sendFailed:
        return "MIDI output rejected Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); no PCM response timeout was claimed. " + tail;
    case Kind::sendConfirmationTimedOut:
        return fmt::format("MIDI output did not confirm Parameter Specification 0x16 for {} within {:.2f} s; no PCM "
                           "response timeout was claimed. {}",
                           label, failure.wait, tail);
    case Kind::encodingFailed:
        return "Could not encode Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); the request was not sent and no PCM response timeout was claimed. " + tail;
    case Kind::invalidResponse: break;
    }
    return "PCM returned invalid Parameter Specification 0x16 for " + label + " (" + failure.message + "). " + tail;
}

std::vector<EditorParameterMetadata> EditorSession::deviceMapParameterMetadata() const
{
    return {};
}

bool EditorSession::metadataRefreshesPresetSoftRowsOnly() const
{
    return false;
}

std::vector<PCMParameterKey>
EditorSession::softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& assignments) const
{
    const auto& current = effect();
    if (!current)
        return {};
    std::map<uint8_t, std::string> names;
    for (const auto& descriptor : softRowPresentation.catalog.get())
        names[descriptor.packedAssignment()] = descriptor.displayName;
    // The result can be shorter than the assignments, because skipped slots and those without an
    // entry add nothing. Two slots that name the same parameter add its key twice.
    std::vector<PCMParameterKey> keys;
    for (const auto& assignment : assignments) {
        if (!assignment || *assignment == 255 || (*assignment >= 224 && *assignment <= 227))
            continue;
        const auto name = names.find(*assignment);
        // An assignment missing from the catalogue is still looked up, with no name passed along.
        const auto entry = EditorParameterMetadata::softRowEntry(
            *assignment, current->algorithmID,
            name == names.end() ? std::nullopt : std::optional<std::string>(name->second), editorMetadata());
        if (entry)
            keys.push_back(entry->key);
    }
    return keys;
}

// Covers lower up to but not including upper. With slot 2 empty among ten, the range 0 to 4 gives
// {2}; a slot outside the working copy counts as unresolved, so an empty copy gives 0, 1, 2, 3.
std::vector<int> EditorSession::unresolvedSoftRowSlots(int lower, int upper) const
{
    const auto& working = metadataReads.softRowAssignmentWorking;
    std::vector<int> slots;
    for (int slot = lower; slot < upper; ++slot)
        if (slot < 0 || size_t(slot) >= working.size() || !working[size_t(slot)])
            slots.push_back(slot);
    return slots;
}

} // namespace ostrel
