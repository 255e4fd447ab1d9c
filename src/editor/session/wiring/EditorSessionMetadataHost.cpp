#include "editor/session/wiring/EditorSessionMetadataHost.h"

#include "editor/session/PlaceholderParameters.h"

#include "devicemap/DeviceMapPreset.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DiscoveryStages.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

const std::vector<std::optional<uint8_t>>& EditorSessionMetadataHost::presetAssignments() const
{
    return session_.softRowPresentation().presetAssignments.get();
}

bool EditorSessionMetadataHost::extendQuietWait(const PCMSysExHeader& header)
{
    return parts_.metadata.discovery().extendQuietWait(header);
}

void EditorSessionMetadataHost::waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then)
{
    parts_.metadata.discovery().waitForQuietReplies(owner, delay, whileAlive(session_, std::move(then)));
}

void EditorSessionMetadataHost::stopForUnconfirmedSend(const UUID& token, const std::string& status,
                                                       const std::string& line)
{
    auto& discovery = parts_.metadata.discovery();
    discovery.resolveWaiter(token, false);
    session_.publishMetadataDiscoveryStatus(status);
    parts_.context.eventLog().log(line);
    discovery.close(token);
}

void EditorSessionMetadataHost::finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.metadata.stages().finishSoftRowStage(token, std::move(keys));
}

void EditorSessionMetadataHost::clearCustomControlNames()
{
    session_.softRowPresentation().customControlNames.setIfChanged({});
}

void EditorSessionMetadataHost::confirmLateSlot(int slot, uint8_t byte)
{
    auto published = session_.softRowPresentation().presetAssignments.get();
    published[size_t(slot)] = byte;
    session_.softRowPresentation().presetAssignments.setIfChanged(std::move(published));
    if (const auto& current = session_.effect(); current && size_t(slot) < current->softRowAssignments.size()) {
        PCMEffect corrected = *current;
        corrected.softRowAssignments[size_t(slot)] = byte;
        parts_.identity.soundIdentity().correctBaselineSoftRow(corrected.algorithmID, size_t(slot), byte);
        session_.setEffect(std::move(corrected));
    }
    parts_.metadata.softRowCache().clear();
    parts_.context.editedSoundChanged();
}

std::vector<std::string> EditorSessionMetadataHost::applySlots(const std::vector<std::optional<uint8_t>>& slots)
{
    const std::vector<uint8_t> previous = session_.effect()->softRowAssignments;
    std::vector<uint8_t> corrected = previous;
    for (size_t slot = 0; slot < slots.size() && slot < corrected.size(); ++slot)
        if (const auto& byte = slots[slot])
            corrected[slot] = *byte;
    PCMEffect updated = *session_.effect();
    updated.softRowAssignments = corrected;
    session_.setEffect(std::move(updated));
    session_.softRowPresentation().presetAssignments.setIfChanged(slots);
    if (session_.effect())
        parts_.identity.soundIdentity().correctBaselineSoftRows(session_.effect()->algorithmID, corrected);
    parts_.metadata.softRowCache().clear();
    parts_.metadata.displayRefresh().requestPriority(parts_.metadata.discovery().route());
    parts_.context.editedSoundChanged();
    return SoftRowAssignmentReads::changeTexts(previous, slots);
}

void EditorSessionMetadataHost::showStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(parts_.metadata.specifications().withIncompleteReads(text));
}

const std::vector<PCMSoftRowDescriptor>& EditorSessionMetadataHost::softRowCatalogue() const
{
    return session_.softRowCatalog();
}

bool EditorSessionMetadataHost::followsFrontPanel() const
{
    return parts_.files.settings().followHardwareChanges() &&
           session_.mainQueue().now() >= parts_.link.ingress().hardwareFeedbackIgnoredUntil();
}

void EditorSessionMetadataHost::takeFrontPanelSlot(int slot, uint8_t byte)
{
    PCMEffect changed = *session_.effect();
    changed.softRowAssignments[size_t(slot)] = byte;
    session_.setEffect(std::move(changed));
    auto published = session_.softRowPresentation().presetAssignments.get();
    published[size_t(slot)] = byte;
    session_.softRowPresentation().presetAssignments.setIfChanged(std::move(published));
    parts_.metadata.softRowCache().clear();
    parts_.metadata.displayRefresh().requestPriority();
    parts_.context.editedSoundChanged();
}

void EditorSessionMetadataHost::showName(uint8_t controlID, const std::string& name)
{
    auto names = session_.softRowPresentation().customControlNames.get();
    names[controlID] = name;
    session_.softRowPresentation().customControlNames.setIfChanged(std::move(names));
}

bool EditorSessionMetadataHost::isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const
{
    return ostrel::isPlaceholderParameter(session_.deviceMap().get(), algorithm, type, offset);
}

void EditorSessionMetadataHost::publishStatus(const std::string& text)
{
    session_.publishMetadataDiscoveryStatus(text);
}

void EditorSessionMetadataHost::setProgress(double progress)
{
    session_.setMetadataProgress(progress);
}

std::optional<std::string> EditorSessionMetadataHost::staleContext() const
{
    if (parts_.metadata.context().liveIsCurrent())
        return std::nullopt;
    std::optional<LiveParameterMetadataContext> now;
    if (const auto& edited = session_.effect())
        now = LiveParameterMetadataContext{edited->algorithmID, parts_.link.productProof().wireProduct(),
                                           uint8_t(std::clamp(parts_.files.settings().deviceID(), 0, 255)),
                                           session_.transport().selectedSourceID(),
                                           session_.transport().selectedDestinationID()};
    return "stored={" + MetadataContext::text(parts_.metadata.context().live()) + "}, active={" +
           MetadataContext::text(now) + "}";
}

void EditorSessionMetadataHost::readDisplayTexts(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.metadata.stages().startDisplayPass(token, std::move(keys));
}

std::optional<std::string> EditorSessionMetadataHost::softRowDisplaysUnavailable() const
{
    if (!session_.softRowPresentation().catalog.get().empty())
        return std::nullopt;
    return parts_.metadata.softRowDisplays().unavailableStatus();
}

std::vector<int> EditorSessionMetadataHost::unconfirmedSoftRowSlots() const
{
    const auto& slots = parts_.metadata.softRowAssignments().unconfirmedSlots();
    return {slots.begin(), slots.end()};
}

std::vector<PCMParameterKey> EditorSessionMetadataHost::allParameterKeys() const
{
    return parts_.metadata.catalog().allKeys();
}

void EditorSessionMetadataHost::readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys)
{
    parts_.metadata.softRowAssignments().begin(token, std::move(keys));
}

void EditorSessionMetadataHost::setCatalogStateWhileEmpty(SoftRowCatalogState state)
{
    // The catalogue state changes only while no catalogue is on screen.
    if (session_.softRowPresentation().catalog.get().empty())
        session_.setSoftRowCatalogState(std::move(state));
}

bool EditorSessionMetadataHost::displaysAreSettled() const
{
    const auto& displays = parts_.metadata.displays();
    return parts_.metadata.displayTexts().memory().expectations().empty() && !displays.sendsOnTheWire() &&
           !displays.hasDrains();
}

bool EditorSessionMetadataHost::displaySendsOnTheWire() const
{
    return parts_.metadata.displays().sendsOnTheWire();
}

void EditorSessionMetadataHost::forgetDisplayExpectations()
{
    parts_.metadata.displays().forgetExpectations();
}

bool EditorSessionMetadataHost::lateRepliesAwaited() const
{
    const auto& s = session_;
    const Seconds now = s.mainQueue().now();
    return parts_.metadata.softRowDisplays().awaitsLateCatalogue() ||
           parts_.metadata.specifications().awaitsLateReplies() ||
           !parts_.metadata.displayTexts().memory().expectations().empty() || parts_.metadata.displays().hasDrains() ||
           s.parts().metadata.discovery().waitsForQuietReplies() ||
           parts_.metadata.softRowAssignments().mayStillBeAnswered(now) ||
           parts_.metadata.customNames().mayStillBeAnswered(now);
}

void EditorSessionMetadataHost::laneIsQuiet(const UUID& token)
{
    parts_.metadata.softRowDisplays().beginPreflight(token);
}

void EditorSessionMetadataHost::forgetLateReplies()
{
    auto& s = session_;
    parts_.metadata.softRowDisplays().forgetLateCatalogue();
    parts_.metadata.specifications().forgetLateReplies();
    s.parts().metadata.discovery().forgetQuietWait();
    parts_.metadata.softRowAssignments().releaseLateReplies();
    parts_.metadata.customNames().releaseLateReplies();
    parts_.metadata.resets().resetDisplays();
    s.parts().metadata.catalog().refreshStatus();
}

std::optional<Seconds> EditorSessionMetadataHost::metadataAnswersAmbiguousUntil() const
{
    return parts_.reading.answerOrder().ambiguousUntil(AnswerLane::metadata);
}

void EditorSessionMetadataHost::resetDisplays()
{
    parts_.metadata.resets().resetDisplays();
}

void EditorSessionMetadataHost::useOfflineCatalogue()
{
    auto& s = session_;
    s.parts().metadata.catalog().rebuild();
    if (s.parts().metadata.deviceMap().loadedFactoryPreset())
        s.setSoftRowCatalogState(SoftRowCatalogState::available());
    else
        parts_.metadata.deviceMap().showSoftRows();
    s.setMetadataProgress(1.0);
}

std::optional<std::string> EditorSessionMetadataHost::discoveryBlockedBy() const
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
    if (s.parts().library.scans().isReading() || parts_.reading.reads().token() ||
        s.parts().library.presetLoads().token()) {
        parts_.library.writes().metadataStoppedForRequest();
        return "Suppressed metadata discovery while a reply-heavy PCM read is active";
    }
    if (s.parts().snapshots.snapshotRecall().isRunning() || parts_.metadata.quarantine().ignoresReplies())
        return "Suppressed metadata discovery while a reply-heavy PCM read is active";
    // A register write takes any Failure within its window as its own refusal: a declined
    // metadata request then would fail a write the device accepted.
    if (s.parts().library.writes().token()) {
        parts_.library.writes().metadataStoppedForRequest();
        return "Suppressed metadata discovery while a register write waits for the PCM's answer";
    }
    return std::nullopt;
}

std::optional<std::string> EditorSessionMetadataHost::builtInCatalogueSummary() const
{
    if (!parts_.metadata.deviceMap().loadedFactoryPreset())
        return std::nullopt;
    return parts_.metadata.deviceMap().catalogueSummary();
}

void EditorSessionMetadataHost::useBuiltInCatalogue(const std::string& summary)
{
    auto& s = session_;
    s.parts().metadata.catalog().rebuild();
    s.setMetadataProgress(1.0);
    s.publishMetadataDiscoveryStatus(summary);
    s.setSoftRowCatalogState(SoftRowCatalogState::available());
}

bool EditorSessionMetadataHost::canReadLive() const
{
    return session_.effect() && session_.transport().selectedDestinationID();
}

bool EditorSessionMetadataHost::onlyPresetSoftRowsMayHaveChanged() const
{
    const auto& s = session_;
    return parts_.metadata.context().liveIsCurrent() && parts_.metadata.context().isCompleted() &&
           !s.parts().metadata.catalog().specifications().empty() && !s.softRowPresentation().catalog.get().empty() &&
           parts_.metadata.specifications().hasRead(s.parts().metadata.catalog().allKeys());
}

void EditorSessionMetadataHost::prepareLivePass()
{
    auto& s = session_;
    s.softRowPresentation().customControlNames.setIfChanged({});
    parts_.metadata.displayRefresh().cancelPriority();
}

void EditorSessionMetadataHost::noDiscoveryLeft()
{
    auto& s = session_;
    if (s.softRowPresentation().catalog.get().empty() &&
        s.softRowPresentation().catalogState.get().kind == SoftRowCatalogState::Kind::reading)
        s.setSoftRowCatalogState(SoftRowCatalogState::unavailable(
            "Soft Row metadata read ended before a 0x24 catalogue arrived. Start the metadata read again."));
    s.asyncOnMain([](EditorSession& session) { session.parts().metadata.displays().resumeDeferredRetries(); });
}

void EditorSessionMetadataHost::passesAdoptProduct(PCMProductID product)
{
    parts_.metadata.softRowAssignments().adoptProduct(product);
    parts_.metadata.customNames().adoptProduct(product);
}

std::vector<EditorParameterMetadata> EditorSessionMetadataHost::deviceMapEntries() const
{
    return parts_.metadata.deviceMap().parameterEntries();
}

std::optional<std::string> EditorSessionMetadataHost::deviceMapSummary() const
{
    return parts_.metadata.deviceMap().catalogueSummary();
}

void EditorSessionMetadataHost::publishCatalog(std::vector<EditorParameterMetadata> entries)
{
    session_.setEditorMetadata(std::move(entries));
}

std::optional<PCMParameterValue> EditorSessionMetadataHost::parameterValue(PCMParameterType type, int offset) const
{
    return session_.parameterValue(type, offset);
}

void EditorSessionMetadataHost::showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors)
{
    session_.softRowPresentation().catalog.setIfChanged(descriptors);
    session_.setSoftRowCatalogState(SoftRowCatalogState::available());
    std::map<uint8_t, std::string> names;
    for (const auto& descriptor : descriptors)
        names[uint8_t(descriptor.row * 16 + descriptor.column)] = descriptor.displayName;
    session_.publishSoftRowDescriptors(names);
}

void EditorSessionMetadataHost::discoveryStoppedForRegisterRequest()
{
    parts_.library.writes().metadataStoppedForRequest();
}

bool EditorSessionMetadataHost::registerRequestOwnsTheWire() const
{
    return session_.unkeyedRequestOwnsTheWire();
}

bool EditorSessionMetadataHost::takeDiscoveryResume()
{
    return parts_.library.writes().takeMetadataResume();
}

bool EditorSessionMetadataHost::softRowCatalogueIsEmpty() const
{
    return session_.softRowCatalog().empty();
}

} // namespace ostrel
