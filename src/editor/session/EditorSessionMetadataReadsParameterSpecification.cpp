/*
 * Carries a metadata discovery from the specification requests to its end, with the token as the
 * guard: the checking and finishing steps do nothing once discovery_ holds another one. The check
 * settles whoever waits for the ranges, then the finish either starts the display pass, which
 * leaves the discovery open, or closes it here with a progress value and a status. Specifications
 * are read from catalog_, and the Soft Row gaps added to the status come from softRows_.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

// What the discovery does around the Parameter Specification (0x16) pass: it starts the pass, checks
// the context once the pass's reply lane drained and goes on to the display texts from the ranges
// read; the catalogue takes every specification the pass accepts.

namespace ostrel {

void EditorSession::scheduleParameterSpecificationPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    specifications_.schedule(token, std::move(keys));
}

void EditorSession::beginParameterSpecificationPass(const UUID& token, const std::vector<PCMParameterKey>& keys)
{
    specifications_.begin(token, keys);
}

void EditorSession::verifyMetadataContextAfterSpecificationPass(const UUID& token)
{
    if (discovery_.token() != token)
        return;
    const bool current = liveMetadataContextIsCurrent();
    // A context that is not current is logged with both sides and makes the waiter's answer false,
    // but it does not stop the discovery from being finished below.
    if (!current) {
        std::optional<LiveParameterMetadataContext> now;
        if (const auto& edited = effect())
            now = LiveParameterMetadataContext{edited->algorithmID, wireProduct(),
                                               uint8_t(std::clamp(deviceID(), 0, 255)), transport->selectedSourceID(),
                                               transport->selectedDestinationID()};
        log("Parameter metadata context is not current after 0x16 pass · stored={" +
            MetadataContext::text(metadataContext_.live()) + "}, active={" + MetadataContext::text(now) + "}");
    }
    // An answer to one request is not enough: the full list from allParameterKeys has to be read,
    // in a context that is still current.
    const bool complete =
        current && !catalog_.specifications().empty() && specifications_.hasRead(allParameterKeys());
    discovery_.resolveWaiter(token, complete);
    // Compared again after the waiter was resolved, so that a discovery ended or replaced in the
    // meantime is not finished under the old token.
    if (discovery_.token() == token)
        finishParameterSpecificationPass(token);
}

void EditorSession::finishParameterSpecificationPass(const UUID& token)
{
    if (discovery_.token() != token)
        return;
    const std::string unanswered = "Using offline catalog · PCM did not answer metadata requests";
    if (displayTexts_.valuesAreTheDevicesOwn()) {
        // Display texts depend on values: they are asked for only when ours are the PCM's own.
        std::vector<PCMParameterKey> keys;
        for (const auto& [key, specification] : catalog_.specifications())
            if ((specification.flags & EditorParameterMetadata::inactiveFlag) == 0)
                keys.push_back(key);
        // With keys to ask for, the token stays open on return, and the display pass closes it.
        // With none, the discovery ends here without the context being marked completed.
        if (!keys.empty()) {
            publishMetadataDiscoveryStatus("Reading the PCM display values…");
            startParameterDisplayPass(token, sortedParameterKeys(std::move(keys)));
            return;
        }
        const std::string text = incompleteSoftRowAssignmentSummary(unanswered);
        discovery_.close(token);
        setMetadataProgress(0);
        publishMetadataDiscoveryStatus(text);
        return;
    }
    if (catalog_.specifications().empty()) {
        discovery_.close(token);
        setMetadataProgress(0);
        publishMetadataDiscoveryStatus(unanswered);
        return;
    }
    // The reason for a missing Soft Row catalogue is named only when the catalogue is empty and a
    // status exists; that test also guards the dereference.
    const std::string base = softRowPresentation.catalog.get().empty() && softRowDisplays_.unavailableStatus()
                                 ? "Parameter ranges loaded; " + *softRowDisplays_.unavailableStatus() +
                                       " · display values wait for synchronization"
                                 : "Parameter ranges loaded; display values wait for PCM synchronization";
    metadataContext_.markCompleted();
    discovery_.close(token);
    setMetadataProgress(1.0);
    displayTexts_.schedulePublication();
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(base));
    log("Loaded 0x16/0x24 metadata without querying value-dependent 0x17 labels for an unsynchronized local effect");
}

std::optional<std::string> EditorSession::parameterSpecificationFailureSummary() const
{
    return specifications_.failureSummary();
}

// Joins the text with whatever is incomplete. Slots count from 0 inside and from 1 in the text, so
// unconfirmed slots 0 and 3 add "unconfirmed Simple slot(s) 1, 4 hidden".
std::string EditorSession::incompleteSoftRowAssignmentSummary(const std::string& text) const
{
    std::vector<std::string> parts{text};
    const auto& unconfirmed = softRows_.unconfirmedSlots();
    if (!unconfirmed.empty()) {
        std::vector<int> numbers;
        for (int slot : unconfirmed)
            numbers.push_back(slot + 1);
        parts.push_back(
            fmt::format("0x12 incomplete · unconfirmed Simple slot(s) {} hidden", fmt::join(numbers, ", ")));
    }
    if (auto summary = parameterSpecificationFailureSummary())
        parts.push_back(*summary);
    return fmt::format("{}", fmt::join(parts, " · "));
}

} // namespace ostrel
