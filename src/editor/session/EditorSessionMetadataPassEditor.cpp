/*
 * Carries out what the metadata discovery passes ask of the session, working through session_ for
 * every read and change. A pass is known by its token: some calls start its next stage with that
 * token, while stopForUnconfirmedSend and routeChanged end it. Slot bytes reported by the device
 * go to the published assignments, the edited effect and its baseline together, after which the
 * Soft Row caches are cleared and the dirty state is refreshed. The late-reply queries and
 * forgetLateReplies work on the readers whose old requests may still be answered.
 */
#include "editor/session/EditorSessionMetadataPassEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include <algorithm>
#include <utility>

namespace ostrel {

const EditorSessionTimings& EditorSessionMetadataPassEditor::timings() const
{
    return session_.timings;
}

DeviceRequestLane::Send EditorSessionMetadataPassEditor::requestSend()
{
    return session_.metadataWireSends().send();
}

std::optional<UUID> EditorSessionMetadataPassEditor::discoveryToken() const
{
    return session_.metadata.metadataToken;
}

std::optional<VerboseSuppressionRoute> EditorSessionMetadataPassEditor::readRoute() const
{
    return session_.metadata.metadataReadRoute;
}

bool EditorSessionMetadataPassEditor::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return session_.routeIsStillSelected(route);
}

const std::vector<std::optional<uint8_t>>& EditorSessionMetadataPassEditor::presetAssignments() const
{
    return session_.softRowPresentation.presetAssignments.get();
}

std::optional<LiveParameterMetadataContext> EditorSessionMetadataPassEditor::contextForReply(PCMProductID product,
                                                                                             uint8_t deviceID) const
{
    return session_.metadataContextForReply(product, deviceID);
}

bool EditorSessionMetadataPassEditor::contextIsCurrent(const LiveParameterMetadataContext& context) const
{
    return session_.metadataContextIsCurrent(context);
}

bool EditorSessionMetadataPassEditor::adoptProductForRemainingRequests(const PCMSysExHeader& header)
{
    // Besides the live context, this moves the product of the read route, so requests still to be
    // sent go out in the product the device answered as. adoptLateReplyProduct changes only the
    // live context and leaves the route alone.
    return session_.adoptProductForRemainingMetadataRequests(header);
}

bool EditorSessionMetadataPassEditor::adoptLateReplyProduct(const PCMSysExHeader& header)
{
    return session_.adoptReplyProductForMetadata(header);
}

bool EditorSessionMetadataPassEditor::extendQuietWait(const PCMSysExHeader& header)
{
    return session_.extendMetadataFailureDrain(header);
}

void EditorSessionMetadataPassEditor::waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then)
{
    // The drain hands its callback a session, which is not needed here; the caller's continuation
    // is bound to the session through whileAlive instead.
    session_.startMetadataFailureDrain(owner, delay, [then = whileAlive(session_, std::move(then))](EditorSession&) {
        then();
    });
}

void EditorSessionMetadataPassEditor::stopForUnconfirmedSend(const UUID& token, const std::string& status,
                                                             const std::string& line)
{
    // The waiter is told of the failure while the pass still holds its token.
    session_.resolveMetadataSpecificationReadyWaiter(token, false);
    session_.publishMetadataDiscoveryStatus(status);
    session_.log(line);
    // Cleared before endMetadataDiscovery, which reads metadataToken when it releases the verbose
    // suppression; the parameter keeps the ended token available for that call.
    session_.metadata.metadataToken.reset();
    session_.endMetadataDiscovery(token);
}

void EditorSessionMetadataPassEditor::finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys)
{
    session_.finishSoftRowMetadata(token, std::move(keys));
}

PCMProductID EditorSessionMetadataPassEditor::wireProduct() const
{
    return session_.wireProduct();
}

uint8_t EditorSessionMetadataPassEditor::deviceID() const
{
    // The session's ID is a wider integer, so it is limited before the cast: -1 gives 0 and 300
    // gives 255.
    return uint8_t(std::clamp(session_.deviceID(), 0, 255));
}

void EditorSessionMetadataPassEditor::clearCustomControlNames()
{
    session_.softRowPresentation.customControlNames.setIfChanged({});
}

void EditorSessionMetadataPassEditor::confirmLateSlot(int slot, uint8_t byte)
{
    // The slot must already exist in the published assignments, as it is used as an index without
    // a check. Only the effect's own list, which may be shorter, is checked below.
    auto published = session_.softRowPresentation.presetAssignments.get();
    published[size_t(slot)] = byte;
    session_.softRowPresentation.presetAssignments.setIfChanged(std::move(published));
    if (const auto& current = session_.effect(); current && size_t(slot) < current->softRowAssignments.size()) {
        PCMEffect corrected = *current;
        corrected.softRowAssignments[size_t(slot)] = byte;
        // The baseline gets the same byte as the effect, so that a value confirmed by the device
        // is not left standing as a difference between them. This has to come before setEffect,
        // because corrected is moved from there and its algorithmID is needed here.
        session_.soundIdentity().correctBaselineSoftRow(corrected.algorithmID, size_t(slot), byte);
        session_.setEffect(std::move(corrected));
    }
    // Cached Soft Row entries may describe the previous assignment, and the dirty state is worked
    // out last, once both effect and baseline hold the new byte.
    session_.clearSoftRowMetadataCaches();
    session_.refreshDirtyState();
}

std::vector<std::string>
EditorSessionMetadataPassEditor::applySlots(const std::vector<std::optional<uint8_t>>& slots)
{
    // An effect must be loaded when this is called. The old assignments are copied because
    // setEffect replaces them and the change texts at the end compare against them.
    const std::vector<uint8_t> previous = session_.effect()->softRowAssignments;
    std::vector<uint8_t> corrected = previous;
    // Slots without a reported byte keep their old one, and surplus slots are ignored: {0x10,
    // 0x20, 0x30} with {none, 0x21} becomes {0x10, 0x21, 0x30}.
    for (size_t slot = 0; slot < slots.size() && slot < corrected.size(); ++slot)
        if (const auto& byte = slots[slot])
            corrected[slot] = *byte;
    PCMEffect updated = *session_.effect();
    updated.softRowAssignments = corrected;
    session_.setEffect(std::move(updated));
    // The published assignments take the report as it came, gaps included, while the effect holds
    // the filled-up list. A reader can thus still tell a confirmed slot from one that kept its old
    // byte.
    session_.softRowPresentation.presetAssignments.setIfChanged(slots);
    // The effect is looked up again rather than assumed, since setEffect has run in between; the
    // baseline then gets the same filled-up list.
    if (session_.effect())
        session_.soundIdentity().correctBaselineSoftRows(session_.effect()->algorithmID, corrected);
    session_.clearSoftRowMetadataCaches();
    // Asked for only after the new assignments are in place, so the priority displays are chosen
    // with the corrected rows set.
    session_.requestPriorityParameterDisplays(session_.metadata.metadataReadRoute);
    session_.refreshDirtyState();
    return EditorSession::softRowAssignmentChangeTexts(previous, slots);
}

void EditorSessionMetadataPassEditor::showStatus(const std::string& text)
{
    // Unlike publishStatus, the text first passes through the summary of incomplete Soft Row
    // assignments.
    session_.publishMetadataDiscoveryStatus(session_.incompleteSoftRowAssignmentSummary(text));
}

void EditorSessionMetadataPassEditor::readCustomControlNames(const UUID& token, std::vector<PCMParameterKey> keys)
{
    session_.customControlNameReads().begin(token, std::move(keys));
}

uint64_t EditorSessionMetadataPassEditor::presetGeneration() const
{
    return session_.softRowAssignmentReads().presetGeneration();
}

bool EditorSessionMetadataPassEditor::lateRecordHolds(const LateCustomControlNameRequest& record,
                                                      uint8_t replyDeviceID) const
{
    return session_.softRowAssignmentReads().lateRecordHolds(record, replyDeviceID);
}

void EditorSessionMetadataPassEditor::showName(uint8_t controlID, const std::string& name)
{
    // The names are copied, changed and set as a whole, so publication goes through setIfChanged.
    // A second name for the same control ID replaces the first.
    auto names = session_.softRowPresentation.customControlNames.get();
    names[controlID] = name;
    session_.softRowPresentation.customControlNames.setIfChanged(std::move(names));
}

std::optional<uint8_t> EditorSessionMetadataPassEditor::expectedAlgorithm() const
{
    return session_.metadata.metadataExpectedAlgorithmID;
}

bool EditorSessionMetadataPassEditor::expectsCurrentAlgorithm() const
{
    return session_.metadataPassExpectsCurrentAlgorithm();
}

std::optional<UnsupportedOptionalMetadataContext> EditorSessionMetadataPassEditor::optionalSlotContext() const
{
    return session_.unsupportedOptionalMetadataContextForRoute();
}

bool EditorSessionMetadataPassEditor::isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const
{
    return session_.isPlaceholderParameter(algorithm, type, offset);
}

void EditorSessionMetadataPassEditor::publishStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(text);
}

void EditorSessionMetadataPassEditor::setProgress(double progress)
{
    session_.setMetadataProgress(progress);
}

void EditorSessionMetadataPassEditor::applySpecification(const PCMParameterSpecification& specification)
{
    // Keyed by type and offset, so a repeated reply for one parameter replaces its earlier
    // specification. It is stored before being applied; rebuilding the catalog is a separate call.
    session_.metadata.parameterSpecifications[{rawValue(specification.type), specification.offset}] = specification;
    session_.applyParameterSpecification(specification);
}

void EditorSessionMetadataPassEditor::rebuildCatalog()
{
    session_.rebuildEditorMetadata();
}

void EditorSessionMetadataPassEditor::routeChanged(const UUID& token)
{
    // The same order as in stopForUnconfirmedSend: the token goes first, then the pass is ended by
    // its copy. The status is published last, so it is the text left standing after the pass has
    // ended.
    session_.metadata.metadataToken.reset();
    session_.endMetadataDiscovery(token);
    session_.publishMetadataDiscoveryStatus("Offline catalog · MIDI destination changed");
}

void EditorSessionMetadataPassEditor::specificationsRead(const UUID& token)
{
    session_.verifyMetadataContextAfterSpecificationPass(token);
}

bool EditorSessionMetadataPassEditor::refreshesPresetSoftRowsOnly() const
{
    return session_.metadata.metadataRefreshesPresetSoftRowsOnly;
}

std::vector<PCMParameterKey> EditorSessionMetadataPassEditor::allParameterKeys() const
{
    return session_.allParameterKeys();
}

void EditorSessionMetadataPassEditor::readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys)
{
    session_.softRowAssignmentReads().begin(token, std::move(keys));
}

void EditorSessionMetadataPassEditor::setCatalogStateWhileEmpty(SoftRowCatalogState state)
{
    session_.setSoftRowCatalogStateWhileEmpty(std::move(state));
}

bool EditorSessionMetadataPassEditor::displaysAreSettled() const
{
    // Settled takes all three: no expected display reply, no display send on the wire and no drain
    // still open. A single one of them keeps the pass waiting.
    const auto& displays = session_.parameterDisplays();
    return session_.parameterDisplayTexts().memory().expectations().empty() && !displays.sendsOnTheWire() &&
           !displays.hasDrains();
}

bool EditorSessionMetadataPassEditor::displaySendsOnTheWire() const
{
    return session_.parameterDisplays().sendsOnTheWire();
}

void EditorSessionMetadataPassEditor::forgetDisplayExpectations()
{
    session_.parameterDisplays().forgetExpectations();
}

bool EditorSessionMetadataPassEditor::lateRepliesAwaited() const
{
    const auto& s = session_;
    // Read once so that both time-based checks below judge the same moment. The other sources
    // count as awaited by their state alone, however long ago the request went out.
    const Seconds now = s.mainQueue().now();
    return s.softRowDisplayReads().awaitsLateCatalogue() || s.parameterSpecificationReads().awaitsLateReplies() ||
           !s.parameterDisplayTexts().memory().expectations().empty() || s.parameterDisplays().hasDrains() ||
           s.metadata.metadataFailureDrain || s.softRowAssignmentReads().mayStillBeAnswered(now) ||
           s.customControlNameReads().mayStillBeAnswered(now);
}

Seconds EditorSessionMetadataPassEditor::softRowRepliesAwaitedUntil() const
{
    return session_.softRowAssignmentReads().ignoresRepliesUntil();
}

bool EditorSessionMetadataPassEditor::displaySendsInFlight() const
{
    return session_.parameterDisplays().sendsInFlight();
}

void EditorSessionMetadataPassEditor::laneIsQuiet(const UUID& token)
{
    session_.softRowDisplayReads().beginPreflight(token);
}

void EditorSessionMetadataPassEditor::forgetLateReplies()
{
    auto& s = session_;
    // Goes through the same readers that lateRepliesAwaited asks, so a new source of late replies
    // belongs in both methods. The catalog status is refreshed after the clearing, so it describes
    // what remains.
    s.softRowDisplayReads().forgetLateCatalogue();
    s.parameterSpecificationReads().forgetLateReplies();
    s.metadata.metadataFailureDrain.reset();
    s.softRowAssignmentReads().releaseLateReplies();
    s.customControlNameReads().releaseLateReplies();
    s.resetParameterDisplayState();
    s.refreshParameterCatalogStatus();
}

void EditorSessionMetadataPassEditor::resetDisplays()
{
    session_.resetParameterDisplayState();
}

} // namespace ostrel
