/*
 * Carries out what the metadata passes ask of the session: it answers their questions about state,
 * starts the next stage and writes their results into the session. Soft Row bytes live in two
 * places, the published assignments and the edited sound, and the methods that take bytes from the
 * device update both. They then clear the Soft Row metadata cache and report the edited sound as
 * changed, in that order. Other methods decide whether a discovery may run, track replies that may
 * still arrive and drop them on request. When a discovery is held back, the register writes are
 * told in most cases, so that it can be resumed.
 */
#include "editor/session/wiring/EditorSessionMetadataPassEditor.h"

#include "editor/session/PlaceholderParameters.h"

#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include <algorithm>
#include <utility>

namespace ostrel {

std::optional<UUID> EditorSessionMetadataPassEditor::discoveryToken() const
{
    return parts_.metadataDiscovery.token();
}

std::optional<VerboseSuppressionRoute> EditorSessionMetadataPassEditor::readRoute() const
{
    return parts_.metadataDiscovery.route();
}

// This is a reference to the published list, not a copy. A caller that goes on to change the
// assignments should copy it first, as confirmLateSlot() does.
const std::vector<std::optional<uint8_t>>& EditorSessionMetadataPassEditor::presetAssignments() const
{
    return session_.softRowPresentation().presetAssignments.get();
}

std::optional<LiveParameterMetadataContext> EditorSessionMetadataPassEditor::contextForReply(PCMProductID product,
                                                                                             uint8_t deviceID) const
{
    return parts_.metadataContext.forReply(product, deviceID);
}

bool EditorSessionMetadataPassEditor::contextIsCurrent(const LiveParameterMetadataContext& context) const
{
    return parts_.metadataContext.isCurrent(context);
}

bool EditorSessionMetadataPassEditor::adoptProductForRemainingRequests(const PCMSysExHeader& header)
{
    return parts_.metadataContext.adoptProductForRemainingRequests(header);
}

bool EditorSessionMetadataPassEditor::adoptLateReplyProduct(const PCMSysExHeader& header)
{
    return parts_.metadataContext.adoptReplyProduct(header);
}

bool EditorSessionMetadataPassEditor::extendQuietWait(const PCMSysExHeader& header)
{
    return parts_.metadataDiscovery.extendQuietWait(header);
}

// The completion is wrapped before it is handed over, so a wait that outlasts the session does not
// call back into a destroyed object.
void EditorSessionMetadataPassEditor::waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then)
{
    parts_.metadataDiscovery.waitForQuietReplies(owner, delay, whileAlive(session_, std::move(then)));
}

void EditorSessionMetadataPassEditor::stopForUnconfirmedSend(const UUID& token, const std::string& status,
                                                             const std::string& line)
{
    auto& discovery = parts_.metadataDiscovery;
    // The waiter hears of the failure first, then the status and the log line go out, and the
    // token is closed last. Both discovery calls take the same token, so they concern the same
    // run.
    discovery.resolveWaiter(token, false);
    session_.publishMetadataDiscoveryStatus(status);
    parts_.eventLog.log(line);
    discovery.close(token);
}

void EditorSessionMetadataPassEditor::finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.discoveryStages.finishSoftRowStage(token, std::move(keys));
}

void EditorSessionMetadataPassEditor::clearCustomControlNames()
{
    session_.softRowPresentation().customControlNames.setIfChanged({});
}

// Puts a byte that arrived late into the published list and, if the edited sound has that slot,
// into the sound and its baseline. The slot must be a valid index of the published list; only the
// sound's list is checked for length here.
void EditorSessionMetadataPassEditor::confirmLateSlot(int slot, uint8_t byte)
{
    auto published = session_.softRowPresentation().presetAssignments.get();
    published[size_t(slot)] = byte;
    session_.softRowPresentation().presetAssignments.setIfChanged(std::move(published));
    if (const auto& current = session_.effect(); current && size_t(slot) < current->softRowAssignments.size()) {
        PCMEffect corrected = *current;
        corrected.softRowAssignments[size_t(slot)] = byte;
        // The baseline gets the same byte as the sound, because this corrects what was read and is
        // not an edit. If only the sound were changed, the two would disagree on this slot. The
        // call stands before the move below, which empties the corrected copy.
        parts_.soundIdentity.correctBaselineSoftRow(corrected.algorithmID, size_t(slot), byte);
        session_.setEffect(std::move(corrected));
    }
    parts_.softRowMetadataCache.clear();
    parts_.context.editedSoundChanged();
}

// Merges the slots that were read into the edited sound and returns texts for what changed. An
// edited sound must be present. A slot without a byte keeps the sound's old one: previous {1, 2,
// 3} with slots {9, empty} gives {9, 2, 3}. Slots beyond the sound's list are ignored.
std::vector<std::string>
EditorSessionMetadataPassEditor::applySlots(const std::vector<std::optional<uint8_t>>& slots)
{
    // This must be a copy: setEffect() below replaces the sound, and the old bytes are still
    // needed for the change texts at the end.
    const std::vector<uint8_t> previous = session_.effect()->softRowAssignments;
    std::vector<uint8_t> corrected = previous;
    for (size_t slot = 0; slot < slots.size() && slot < corrected.size(); ++slot)
        if (const auto& byte = slots[slot])
            corrected[slot] = *byte;
    PCMEffect updated = *session_.effect();
    updated.softRowAssignments = corrected;
    session_.setEffect(std::move(updated));
    // The slots are published as they were read, gaps included. A slot that gave no answer is
    // therefore empty in the published list while the sound keeps its earlier byte.
    session_.softRowPresentation().presetAssignments.setIfChanged(slots);
    // The sound is fetched again because the local copy was moved away. The baseline takes the
    // merged bytes, so slots without an answer keep the sound's value there too.
    if (session_.effect())
        parts_.soundIdentity.correctBaselineSoftRows(session_.effect()->algorithmID, corrected);
    parts_.softRowMetadataCache.clear();
    parts_.displayRefresh.requestPriority(parts_.metadataDiscovery.route());
    parts_.context.editedSoundChanged();
    return SoftRowAssignmentReads::changeTexts(previous, slots);
}

// Passes the text through the specification reads first, so that incomplete reads can be reflected
// in it. publishStatus() shows its text unaltered.
void EditorSessionMetadataPassEditor::showStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(parts_.parameterSpecificationReads.withIncompleteReads(text));
}

const std::vector<PCMSoftRowDescriptor>& EditorSessionMetadataPassEditor::softRowCatalogue() const
{
    return session_.softRowCatalog();
}

// Needs the setting to be on and the ignore period to be over. The comparison includes the end
// point, so a change that arrives exactly at that time is followed.
bool EditorSessionMetadataPassEditor::followsFrontPanel() const
{
    return parts_.settings.followHardwareChanges() &&
           session_.mainQueue().now() >= parts_.sysExIngress.hardwareFeedbackIgnoredUntil();
}

// Takes over a slot that was changed on the device. Unlike confirmLateSlot(), it leaves the
// baseline untouched, since this is a real change to the sound and not a corrected reading. An
// edited sound must be present, and the slot must be a valid index of both the sound's list and
// the published one.
void EditorSessionMetadataPassEditor::takeFrontPanelSlot(int slot, uint8_t byte)
{
    PCMEffect changed = *session_.effect();
    changed.softRowAssignments[size_t(slot)] = byte;
    session_.setEffect(std::move(changed));
    auto published = session_.softRowPresentation().presetAssignments.get();
    published[size_t(slot)] = byte;
    session_.softRowPresentation().presetAssignments.setIfChanged(std::move(published));
    parts_.softRowMetadataCache.clear();
    parts_.displayRefresh.requestPriority();
    parts_.context.editedSoundChanged();
}

void EditorSessionMetadataPassEditor::showName(uint8_t controlID, const std::string& name)
{
    // Works on a copy and publishes the whole set, so the other names are kept and an earlier name
    // for the same control is replaced.
    auto names = session_.softRowPresentation().customControlNames.get();
    names[controlID] = name;
    session_.softRowPresentation().customControlNames.setIfChanged(std::move(names));
}

bool EditorSessionMetadataPassEditor::isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const
{
    return ostrel::isPlaceholderParameter(session_.deviceMap().get(), algorithm, type, offset);
}

void EditorSessionMetadataPassEditor::publishStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(text);
}

void EditorSessionMetadataPassEditor::setProgress(double progress)
{
    session_.setMetadataProgress(progress);
}

// Empty means that the stored context still matches. Otherwise the text sets the stored context
// beside the one that would apply now, to show which field differs.
std::optional<std::string> EditorSessionMetadataPassEditor::staleContext() const
{
    if (parts_.metadataContext.liveIsCurrent())
        return std::nullopt;
    // Stays empty without an edited sound, since there is then no algorithm to build a context
    // from.
    std::optional<LiveParameterMetadataContext> now;
    if (const auto& edited = session_.effect())
        now = LiveParameterMetadataContext{edited->algorithmID, parts_.productProof.wireProduct(),
                                           uint8_t(std::clamp(parts_.settings.deviceID(), 0, 255)),
                                           session_.transport().selectedSourceID(),
                                           session_.transport().selectedDestinationID()};
    return "stored={" + MetadataContext::text(parts_.metadataContext.live()) + "}, active={" +
           MetadataContext::text(now) + "}";
}

void EditorSessionMetadataPassEditor::readDisplayTexts(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.discoveryStages.startDisplayPass(token, std::move(keys));
}

// A catalogue that is already on screen outweighs a failed read: the unavailable status is passed
// on only while the catalogue is empty.
std::optional<std::string> EditorSessionMetadataPassEditor::softRowDisplaysUnavailable() const
{
    if (!session_.softRowPresentation().catalog.get().empty())
        return std::nullopt;
    return parts_.softRowDisplayReads.unavailableStatus();
}

std::vector<int> EditorSessionMetadataPassEditor::unconfirmedSoftRowSlots() const
{
    const auto& slots = parts_.softRowAssignmentReads.unconfirmedSlots();
    return {slots.begin(), slots.end()};
}

bool EditorSessionMetadataPassEditor::refreshesPresetSoftRowsOnly() const
{
    return parts_.metadataDiscovery.refreshesPresetSoftRowsOnly();
}

std::vector<PCMParameterKey> EditorSessionMetadataPassEditor::allParameterKeys() const
{
    return parts_.metadataCatalog.allKeys();
}

void EditorSessionMetadataPassEditor::readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.softRowAssignmentReads.begin(token, std::move(keys));
}

void EditorSessionMetadataPassEditor::setCatalogStateWhileEmpty(SoftRowCatalogState state)
{
    // The catalogue state changes only while no catalogue is on screen.
    if (session_.softRowPresentation().catalog.get().empty())
        session_.setSoftRowCatalogState(std::move(state));
}

// Settled means that no display reply is expected, no display request is on the wire and no drain
// is left. displaySendsOnTheWire() asks for the second condition alone.
bool EditorSessionMetadataPassEditor::displaysAreSettled() const
{
    const auto& displays = parts_.parameterDisplays;
    return parts_.parameterDisplayTexts.memory().expectations().empty() && !displays.sendsOnTheWire() &&
           !displays.hasDrains();
}

bool EditorSessionMetadataPassEditor::displaySendsOnTheWire() const
{
    return parts_.parameterDisplays.sendsOnTheWire();
}

void EditorSessionMetadataPassEditor::forgetDisplayExpectations()
{
    parts_.parameterDisplays.forgetExpectations();
}

// True as long as one source may still receive an answer to an earlier request: the catalogue, the
// specifications, the displays, a quiet wait, the slot assignments or the custom names. A new
// source of late replies has to be added both here and in forgetLateReplies().
bool EditorSessionMetadataPassEditor::lateRepliesAwaited() const
{
    const auto& s = session_;
    // The time is read once, so that both timed checks below judge the same instant.
    const Seconds now = s.mainQueue().now();
    return parts_.softRowDisplayReads.awaitsLateCatalogue() || parts_.parameterSpecificationReads.awaitsLateReplies() ||
           !parts_.parameterDisplayTexts.memory().expectations().empty() || parts_.parameterDisplays.hasDrains() ||
           s.parts().metadataDiscovery.waitsForQuietReplies() ||
           parts_.softRowAssignmentReads.mayStillBeAnswered(now) ||
           parts_.customControlNameReads.mayStillBeAnswered(now);
}

// A quiet lane is the cue for the Soft Row display reads to start their preflight under the given
// token.
void EditorSessionMetadataPassEditor::laneIsQuiet(const UUID& token)
{
    parts_.softRowDisplayReads.beginPreflight(token);
}

// Counterpart of lateRepliesAwaited(): it releases the late replies of each kind of read, with the
// display side handled by the reset. The catalogue status is refreshed last, once the waits it may
// depend on are gone.
void EditorSessionMetadataPassEditor::forgetLateReplies()
{
    auto& s = session_;
    parts_.softRowDisplayReads.forgetLateCatalogue();
    parts_.parameterSpecificationReads.forgetLateReplies();
    s.parts().metadataDiscovery.forgetQuietWait();
    parts_.softRowAssignmentReads.releaseLateReplies();
    parts_.customControlNameReads.releaseLateReplies();
    parts_.metadataResets.resetDisplays();
    s.parts().metadataCatalog.refreshStatus();
}

void EditorSessionMetadataPassEditor::resetDisplays()
{
    parts_.metadataResets.resetDisplays();
}

// With a factory preset loaded, only the catalogue state is set; otherwise the device map shows
// its own Soft Rows. Either way the entries are rebuilt first and progress ends at 1.0, since
// nothing has to be read from the device.
void EditorSessionMetadataPassEditor::useOfflineCatalogue()
{
    auto& s = session_;
    s.parts().metadataCatalog.rebuild();
    if (s.parts().deviceMapMetadata.loadedFactoryPreset())
        s.setSoftRowCatalogState(SoftRowCatalogState::available());
    else
        parts_.deviceMapMetadata.showSoftRows();
    s.setMetadataProgress(1.0);
}

// Returns the reason to hold a discovery back, or empty if it may start. Although const, it is not
// a pure question: several branches also tell the register writes that a discovery was stopped, so
// calling it just to look can leave a resume behind. The first matching case decides.
std::optional<std::string> EditorSessionMetadataPassEditor::discoveryBlockedBy() const
{
    const auto& s = session_;
    // A bank request or a register write resumes the discovery it put off once it ends.
    if (parts_.library.bankReads().isRequesting()) {
        parts_.library.writes().metadataStoppedForRequest();
        return "Suppressed metadata discovery while a reply-heavy PCM read is active";
    }
    // A Library scan puts no sound into the editor, so nothing else refreshes after it: it resumes
    // the discovery it put off. A read or a load resumes it too when it ends; one that ends with a
    // sound makes the refresh decision for it instead.
    if (s.parts().library.scans().isReading() || parts_.currentEditBufferReads.token() ||
        s.parts().library.presetLoads().token()) {
        parts_.library.writes().metadataStoppedForRequest();
        return "Suppressed metadata discovery while a reply-heavy PCM read is active";
    }
    // A snapshot recall or a reply quarantine blocks the discovery without notifying the register
    // writes, so this branch asks for no resume.
    if (s.parts().snapshots.snapshotRecall().isRunning() || parts_.metadataReplyQuarantine.ignoresReplies())
        return "Suppressed metadata discovery while a reply-heavy PCM read is active";
    // A register write takes any Failure within its window as its own refusal: a declined
    // metadata request then would fail a write the device accepted.
    if (s.parts().library.writes().token()) {
        parts_.library.writes().metadataStoppedForRequest();
        return "Suppressed metadata discovery while a register write waits for the PCM's answer";
    }
    return std::nullopt;
}

// Offers the summary only while a factory preset is loaded. deviceMapSummary() gives the same
// summary without that condition.
std::optional<std::string> EditorSessionMetadataPassEditor::builtInCatalogueSummary() const
{
    if (!parts_.deviceMapMetadata.loadedFactoryPreset())
        return std::nullopt;
    return parts_.deviceMapMetadata.catalogueSummary();
}

void EditorSessionMetadataPassEditor::useBuiltInCatalogue(const std::string& summary)
{
    auto& s = session_;
    s.parts().metadataCatalog.rebuild();
    s.setMetadataProgress(1.0);
    s.publishMetadataDiscoveryStatus(summary);
    s.setSoftRowCatalogState(SoftRowCatalogState::available());
}

bool EditorSessionMetadataPassEditor::canReadLive() const
{
    return session_.effect() && session_.transport().selectedDestinationID();
}

// True only if everything except the preset's own assignments is already held: the context is
// current and completed, specifications and a Soft Row catalogue exist, and each known parameter
// key has been read. The two tests for empty matter because a list without keys could otherwise
// pass as fully read.
bool EditorSessionMetadataPassEditor::onlyPresetSoftRowsMayHaveChanged() const
{
    const auto& s = session_;
    return parts_.metadataContext.liveIsCurrent() && parts_.metadataContext.isCompleted() &&
           !s.parts().metadataCatalog.specifications().empty() && !s.softRowPresentation().catalog.get().empty() &&
           parts_.parameterSpecificationReads.hasRead(s.parts().metadataCatalog.allKeys());
}

// Names from an earlier pass are removed so that they cannot stand beside new assignments, and a
// pending priority refresh is cancelled before the pass starts.
void EditorSessionMetadataPassEditor::prepareLivePass()
{
    auto& s = session_;
    s.softRowPresentation().customControlNames.setIfChanged({});
    parts_.displayRefresh.cancelPriority();
}

void EditorSessionMetadataPassEditor::noDiscoveryLeft()
{
    // Only a state still at reading is turned into unavailable, and only with no catalogue shown.
    // A state that already gives another result is kept, and a display does not stay at reading
    // when nothing is left to finish it.
    auto& s = session_;
    if (s.softRowPresentation().catalog.get().empty() &&
        s.softRowPresentation().catalogState.get().kind == SoftRowCatalogState::Kind::reading)
        s.setSoftRowCatalogState(SoftRowCatalogState::unavailable(
            "Soft Row metadata read ended before a 0x24 catalogue arrived. Start the metadata read again."));
    // The retries are handed to the main queue instead of being called here, and the lambda
    // receives the session as an argument, so it captures nothing from this object.
    s.asyncOnMain([](EditorSession& session) { session.parts().parameterDisplays.resumeDeferredRetries(); });
}

std::optional<PCMProductID> EditorSessionMetadataPassEditor::provenRouteProduct() const
{
    return parts_.productProof.provenProduct();
}

void EditorSessionMetadataPassEditor::forgetLiveMetadata()
{
    parts_.metadataResets.forgetLive();
}

// Both reads must adopt the same product, or one of them would go on matching replies against the
// old one.
void EditorSessionMetadataPassEditor::passesAdoptProduct(PCMProductID product)
{
    parts_.softRowAssignmentReads.adoptProduct(product);
    parts_.customControlNameReads.adoptProduct(product);
}

std::vector<EditorParameterMetadata> EditorSessionMetadataPassEditor::deviceMapEntries() const
{
    return parts_.deviceMapMetadata.parameterEntries();
}

std::optional<std::string> EditorSessionMetadataPassEditor::deviceMapSummary() const
{
    return parts_.deviceMapMetadata.catalogueSummary();
}

void EditorSessionMetadataPassEditor::publishCatalog(std::vector<EditorParameterMetadata> entries)
{
    session_.setEditorMetadata(std::move(entries));
}

bool EditorSessionMetadataPassEditor::discoveryIsRunning() const
{
    return parts_.metadataDiscovery.isRunning();
}

std::optional<PCMParameterValue> EditorSessionMetadataPassEditor::parameterValue(PCMParameterType type,
                                                                               int offset) const
{
    return session_.parameterValue(type, offset);
}

void EditorSessionMetadataPassEditor::showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors)
{
    session_.softRowPresentation().catalog.setIfChanged(descriptors);
    session_.setSoftRowCatalogState(SoftRowCatalogState::available());
    std::map<uint8_t, std::string> names;
    // The key packs row and column into one byte: row 2, column 5 gives 2 * 16 + 5 = 37, or 0x25.
    // This is unique only for rows and columns from 0 to 15; row 1, column 16 would give 32, the
    // key of row 2, column 0. If two descriptors share a key, the later name stays.
    for (const auto& descriptor : descriptors)
        names[uint8_t(descriptor.row * 16 + descriptor.column)] = descriptor.displayName;
    session_.publishSoftRowDescriptors(names);
}

void EditorSessionMetadataPassEditor::discoveryStoppedForRegisterRequest()
{
    parts_.library.writes().metadataStoppedForRequest();
}

bool EditorSessionMetadataPassEditor::registerRequestOwnsTheWire() const
{
    return session_.unkeyedRequestOwnsTheWire();
}

// Asks the same register writes that discoveryBlockedBy() and discoveryStoppedForRegisterRequest()
// notify, so a discovery put off there is picked up through this call.
bool EditorSessionMetadataPassEditor::takeDiscoveryResume()
{
    return parts_.library.writes().takeMetadataResume();
}

bool EditorSessionMetadataPassEditor::softRowCatalogueIsEmpty() const
{
    return session_.softRowCatalog().empty();
}

} // namespace ostrel
