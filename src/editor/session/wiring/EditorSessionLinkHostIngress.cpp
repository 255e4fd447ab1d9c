/*
 * Routes what comes in from the device to the part of the session that handles it. On arrival a
 * message is stamped with the requests in flight and the number sent so far; after decoding,
 * dispatch first settles which request it answers and then hands it to the message dispatch, which
 * calls back into the Arrived and Changed methods here. Those pass it on to the library, reading,
 * metadata, live or program selection parts. Decoding may happen later than arrival, so the stamp
 * and not the present state decides what a reply belongs to.
 */
#include "editor/session/wiring/EditorSessionLinkHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryReplies.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/link/ArrivalCorrelation.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/MessageDispatch.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/FailureReplies.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/RejectedReplies.h"
#include "editor/session/reading/SingleEffectDumpGate.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionHosts.h"
#include "editor/session/wiring/EditorSessionReadingHost.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <type_traits>
#include <variant>

namespace ostrel {
namespace {

// Finds the selected endpoint among those listed, provided it is online. No selection, an unknown
// ID and an offline endpoint all give an empty result.
std::optional<ProofEndpoint> onlineEndpoint(const std::vector<MIDIEndpointDescriptor>& endpoints,
                                            const std::optional<std::string>& id)
{
    for (const auto& endpoint : endpoints)
        if (id && endpoint.id == *id && !endpoint.isOffline)
            return ProofEndpoint{endpoint.isYamahaMDBT01(), endpoint.isDirectBluetooth};
    return std::nullopt;
}

} // namespace

std::optional<PCMSysExHeader> EditorSessionLinkHost::productProofHeader(std::span<const uint8_t> bytes)
{
    return parts_.link.productProof().proofHeader(bytes);
}

// The endpoints passed in are those of the arrival, so a route changed since then does not lend
// its scan token to an older message.
std::optional<UUID> EditorSessionLinkHost::libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const
{
    return parts_.library.scans().tokenAtArrival(endpoints.sourceID, endpoints.destinationID);
}

std::optional<UUID> EditorSessionLinkHost::registerBankTokenAtArrival() const
{
    return parts_.library.bankReads().tokenAtArrival();
}

SelectedEndpoints EditorSessionLinkHost::selectedEndpoints() const
{
    return parts_.hosts.reading.selectedEndpoints();
}

LibraryLoadInFlight EditorSessionLinkHost::libraryLoad() const
{
    return parts_.hosts.reading.libraryLoad();
}

// Gives the current read's token, its sent token and its routes as one value, so that all three
// describe the same moment.
ReadInFlight EditorSessionLinkHost::readInFlight() const
{
    const auto& reads = parts_.reading.reads();
    return {reads.token(), reads.sentToken(), reads.routes()};
}

// The arrival correlation fills in the rest; only the count of requests sent is added here, as it
// belongs to the reading part.
ReceivedSysExCorrelation EditorSessionLinkHost::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    auto correlation = parts_.link.arrivalCorrelation().at(bytes);
    // If 3 requests had been sent on arrival and a 4th goes out before decoding, the stamp stays
    // at 3, so this reply cannot be taken as the answer to the 4th.
    correlation.requestsSentAtArrival = parts_.reading.answerOrder().sentCount();
    return correlation;
}

// Updates the answer order before handing the message on, so handlers reached through the dispatch
// already find the order settled for this reply.
void EditorSessionLinkHost::dispatch(const PCM91Message& message, size_t byteCount,
                                     const ReceivedSysExCorrelation& correlation)
{
    // A reply answers the oldest request that awaits its kind; the device has passed every earlier one.
    const auto messageID = std::visit(
        [](const auto& m) -> std::optional<uint8_t> {
            // Picks the message ID at compile time. A type with a header gives its own ID, the
            // group of bank dumps has none and uses the effect bank ID, and other types give no ID
            // and leave the answer order alone.
            if constexpr (requires { m.header; })
                return m.header.messageID;
            else if constexpr (std::is_same_v<std::decay_t<decltype(m)>, PCMEffectBankDumps>)
                return PCM91SysEx::effectBankMessageID;
            else
                return std::nullopt;
        },
        message);
    // A failure is kept out of this step, since it is not a reply of the kind asked for;
    // failureArrived passes it to the failure replies together with its correlation.
    if (messageID && !std::holds_alternative<PCMFailure>(message))
        parts_.reading.answerOrder().replyArrived(*messageID, correlation.requestsSentAtArrival);
    parts_.link.messageDispatch().dispatch(message, byteCount, correlation);
}

void EditorSessionLinkHost::reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                                   const ReceivedSysExCorrelation& correlation)
{
    parts_.reading.rejectedReplies().arrived(error, bytes, correlation);
}

// Looks at the transport alone. Messages waiting to be decoded do not count here, unlike in the
// Library host's inputIsBusy.
bool EditorSessionLinkHost::transportIsReceiving() const
{
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() > 0;
}

int64_t EditorSessionLinkHost::discardStalledSysEx(Seconds silence)
{
    return session_.transport().discardStalledSysEx(silence);
}

Seconds EditorSessionLinkHost::decodeDelay() const
{
    return session_.timings().sysExDecodeDelay;
}

std::function<void(std::function<void()>)> EditorSessionLinkHost::mainQueueHandBack()
{
    // The returned function holds the session weakly but the queue by plain address, so the queue
    // must still exist whenever it is called.
    return [weak = session_.weak_from_this(), queue = &session_.mainQueue()](std::function<void()> work) {
        queue->async([weak, work = std::move(work)] {
            // The lock is taken as the work runs and held until it is done, so the session cannot
            // be destroyed halfway through; if it is already gone, the work is dropped.
            if (auto alive = weak.lock())
                work();
        });
    };
}

int EditorSessionLinkHost::adjustFeedbackCC() const
{
    return parts_.files.settings().adjustFeedbackCC();
}

std::optional<uint8_t> EditorSessionLinkHost::devicePresetBank() const
{
    const auto& preset = parts_.identity.soundIdentity().devicePreset();
    // Only the bank is passed on; with no known device preset the result is empty rather than bank
    // 0.
    return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
}

bool EditorSessionLinkHost::consumeAdjustEcho(uint8_t value)
{
    return parts_.live.edits().consumeAdjustEcho(value);
}

// Takes over an adjust value from the device into the edited sound. With no sound loaded the value
// is dropped.
void EditorSessionLinkHost::adjustReceived(uint8_t value)
{
    auto& s = session_;
    if (const auto& current = s.effect()) {
        // The change is made on a copy and put back through setEffect, so the sound is replaced as
        // a whole and not altered behind the session's back.
        PCMEffect changed = *current;
        changed.adjust.lastValue = value;
        s.setEffect(changed);
        // The notice and the refresh of the adjust control's display follow setEffect so that both
        // work from the new value.
        s.parts().context.editedSoundChanged();
        parts_.live.soundEdits().refreshControlDisplays(PCMCustomControl::adjustID);
    }
}

void EditorSessionLinkHost::frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description)
{
    // The same bank number serves as logical bank and as device bank here. The flag is true for
    // banks 5 and 6 only, so bank 5 sets it and bank 4 does not. Product and device ID stay empty
    // because the message has no SysEx header.
    parts_.link.programSelection().frontPanelChanged(bank, program, bank, bank == 5 || bank == 6, std::nullopt,
                                                     std::nullopt, description);
}

void EditorSessionLinkHost::programChangedWhileOffline(const std::string& description)
{
    parts_.files.offline().deviceChangedProgram(description);
}

void EditorSessionLinkHost::programChangeWithoutBank(uint8_t program)
{
    // With no bank, the new preset cannot be named from the message, so a readback is awaited
    // before the change is followed.
    parts_.link.programSelection().awaitReadback();
    // The empty preset tells the follow step that only the program number is known; the text, such
    // as \"program 12\", is for display.
    parts_.link.programSelection().follow(std::nullopt, fmt::format("program {}", program), false);
}

std::optional<std::string> EditorSessionLinkHost::selectedRouteKey() const
{
    return parts_.link.productProof().selectedRouteKey();
}

void EditorSessionLinkHost::productProofArrived()
{
    // Lets the creative product probe go on once the route's product is proved.
    parts_.creative.productProbe().proofArrived();
}

void EditorSessionLinkHost::staleCurrentEditBufferArrived()
{
    parts_.reading.quietReadOwners().staleReplyArrived();
}

void EditorSessionLinkHost::systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                       const std::optional<UUID>& token)
{
    parts_.library.replies().systemConfigurationArrived(reply, token);
}

void EditorSessionLinkHost::effectInformationArrived(const PCMEffectInformation& reply,
                                                     const std::optional<UUID>& token)
{
    parts_.library.replies().effectInformationArrived(reply, token);
}

void EditorSessionLinkHost::effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token)
{
    // The token from the arrival goes along so that the cache can tell which request the dump
    // belongs to.
    parts_.library.bankCache().acceptEffectBankDump(dump, true, token);
}

void EditorSessionLinkHost::singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                                    const ReceivedSysExCorrelation& correlation)
{
    // Single dumps all pass through one gate, which gets the byte count and the correlation to
    // judge them by.
    parts_.reading.singleEffectDumpGate().arrived(dump, byteCount, correlation);
}

void EditorSessionLinkHost::metadataReplyArrived(const PCMParameterSpecification& reply)
{
    // This overload and the four after it pass the typed reply unchanged; the overload of route
    // chosen by the argument type does the rest, so a new reply kind needs an overload here too.
    parts_.metadata.replies().route(reply);
}

void EditorSessionLinkHost::metadataReplyArrived(const PCMParameterDisplay& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionLinkHost::metadataReplyArrived(const PCMCustomControlName& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionLinkHost::metadataReplyArrived(const PCMSoftRowAssignment& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionLinkHost::metadataReplyArrived(const PCMSoftRowDisplay& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionLinkHost::failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    // The header is passed with the correlation because a failure has to be matched to a request
    // from what was in flight on arrival.
    parts_.reading.failureReplies().arrived(header, correlation);
}

void EditorSessionLinkHost::parameterValueChanged(const PCMParameterValueMessage& message)
{
    parts_.live.soundEdits().applyEchoedValue(message.type, message.offset, message.value);
}

void EditorSessionLinkHost::controlValueChanged(uint8_t controlID, uint8_t value)
{
    parts_.live.soundEdits().applyControlValue(controlID, value);
}

void EditorSessionLinkHost::patchDestinationConfirmed(const PCMPatchAssignment& assignment)
{
    parts_.live.soundEdits().applyPatchAssignment(assignment);
}

void EditorSessionLinkHost::frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                                     const std::string& description)
{
    // The bank is given twice: first translated to the logical bank for the sender's product, then
    // as the device sent it. The two can differ, so their order matters. Product and device ID are
    // known here, and the flag that the channel message form sets for banks 5 and 6 is false.
    parts_.link.programSelection().frontPanelChanged(LibraryReplies::logicalBank(change.header.product, change.bank),
                                                     change.program, change.bank, false, change.header.product,
                                                     deviceID, description);
}

bool EditorSessionLinkHost::metadataReplyLaneIsQuiet() const
{
    return parts_.metadata.replyLane().isQuiet();
}

// Gives both ends of the selected route or nothing at all; one end missing or offline is enough
// for an empty result, so a caller never gets half a route.
std::optional<std::pair<ProofEndpoint, ProofEndpoint>> EditorSessionLinkHost::onlineSelectedEndpoints() const
{
    const auto& transport = session_.transport();
    // Source and destination are looked up in their own lists, since each has its own selected ID.
    const auto source = onlineEndpoint(transport.sources(), transport.selectedSourceID());
    const auto destination = onlineEndpoint(transport.destinations(), transport.selectedDestinationID());
    if (!source || !destination)
        return std::nullopt;
    return std::pair{*source, *destination};
}

bool EditorSessionLinkHost::wasRecentlySelectedByApp(uint8_t bank, uint8_t program)
{
    return parts_.link.programSelection().wasRecentlySelectedByApp(bank, program);
}

void EditorSessionLinkHost::provedVOR91()
{
    // Once the route is proved, the metadata resets are told, so that they can act on the product
    // now known.
    parts_.metadata.resets().routeProvedVOR91();
}

} // namespace ostrel
