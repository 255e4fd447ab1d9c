#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/presentation/SoftRowCatalogState.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMProductID.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct ParameterDisplayTarget;

// The Soft Rows of the edited sound as the built-in device map gives them.
struct DeviceMapSoftRows {
    std::map<uint8_t, std::string> descriptors; // the names by matrix position
    std::vector<PCMSoftRowDescriptor> catalogue;
    std::vector<std::optional<uint8_t>> assignments; // the empty slot (127) as 255
    std::map<uint8_t, std::string> customControlNames;
    friend bool operator==(const DeviceMapSoftRows&, const DeviceMapSoftRows&) = default;
};

// Everything the metadata classes (the discovery and its passes, the reply quarantine and routing,
// the catalogue, the display texts and the resets) ask of the rest of the session. Device queries
// go through the device link instead. Every completion it is handed runs only while the session
// exists. Main thread only.
class MetadataHost {
public:
    virtual ~MetadataHost() = default;

    // ---- The live metadata's context
    // None while the live metadata's context is the current one; else the stored and the active
    // context, for the log.
    virtual std::optional<std::string> staleContext() const = 0;
    // The Soft Row passes in flight expect their answers in `product`.
    virtual void passesAdoptProduct(PCMProductID product) = 0;

    // ---- The quiet lane and the end of a discovery
    // A late reply restarts the metadata quiet lane's wait; true when one was waiting.
    virtual bool extendQuietWait(const PCMSysExHeader& header) = 0;
    // Runs `then` once no metadata reply arrived for `delay`, while the discovery `owner` lasts.
    virtual void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) = 0;
    // The discovery stops: the output never confirmed a send.
    virtual void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) = 0;
    // A lane still takes a late answer, or a display value or quiet lane is still open.
    virtual bool lateRepliesAwaited() const = 0;
    // The reply lane is quiet: the discovery `token` sends its first request.
    virtual void laneIsQuiet(const UUID& token) = 0;
    // Nobody waits any longer: the late answers every lane still took are forgotten.
    virtual void forgetLateReplies() = 0;
    // Until when a metadata request must wait because a Failure could not be told from another
    // lane's; none when it may go.
    virtual std::optional<Seconds> metadataAnswersAmbiguousUntil() const = 0;

    // ---- The discovery's start and stages
    // Offline: the device map's or built-in catalogue and Soft Rows, complete at once.
    virtual void useOfflineCatalogue() = 0;
    // The line logged when a discovery must not start now (a reply-heavy read, a register write
    // waiting for its answer); nothing when it may.
    virtual std::optional<std::string> discoveryBlockedBy() const = 0;
    // The built-in map's summary when it describes the loaded factory preset; nothing otherwise.
    virtual std::optional<std::string> builtInCatalogueSummary() const = 0;
    virtual void useBuiltInCatalogue(const std::string& summary) = 0;
    // An effect to describe and an output to ask: a live pass can start.
    virtual bool canReadLive() const = 0;
    // Everything the algorithm has was read on this route before: only the preset's own Soft Row
    // metadata can have changed.
    virtual bool onlyPresetSoftRowsMayHaveChanged() const = 0;
    // A live pass begins (the Soft Row passes started over): the names shown and the priority
    // display batch go.
    virtual void prepareLivePass() = 0;
    // No discovery is left: a catalogue still "reading" becomes unavailable and deferred display
    // retries resume.
    virtual void noDiscoveryLeft() = 0;
    // The Soft Row Assignment pass starts for the discovery `token`.
    virtual void readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys) = 0;
    // The Soft Row stage is over: the ranges of `keys` are read next (or the refresh ends).
    virtual void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) = 0;
    // The display pass that closes the discovery.
    virtual void readDisplayTexts(const UUID& token, std::vector<PCMParameterKey> keys) = 0;

    // ---- The catalogue
    // Every key of the edited algorithm's catalogue, sorted.
    virtual std::vector<PCMParameterKey> allParameterKeys() const = 0;
    // The device map lists the slot as unused in the algorithm.
    virtual bool isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const = 0;
    // The device map's entries for the edited algorithm when the map describes it (a loaded
    // factory preset, or an offline sound taken from a map with value texts); none otherwise.
    virtual std::vector<EditorParameterMetadata> deviceMapEntries() const = 0;
    // The status line of that map; none when it does not describe the edited algorithm.
    virtual std::optional<std::string> deviceMapSummary() const = 0;
    // The catalogue the cards show.
    virtual void publishCatalog(std::vector<EditorParameterMetadata> entries) = 0;

    // ---- The discovery's status line and progress
    virtual void publishStatus(const std::string& text) = 0;
    // The status with the unconfirmed Soft Row slots and what failed reads leave read-only after it.
    virtual void showStatus(const std::string& text) = 0;
    virtual void setProgress(double progress) = 0;

    // ---- The Soft Rows the views show
    // The preset's Soft Row slots as published (absent until confirmed).
    virtual const std::vector<std::optional<uint8_t>>& presetAssignments() const = 0;
    // The Soft Row catalogue as published.
    virtual const std::vector<PCMSoftRowDescriptor>& softRowCatalogue() const = 0;
    virtual bool softRowCatalogueIsEmpty() const = 0;
    // The device's Soft Row catalogue is shown and its names published.
    virtual void showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors) = 0;
    // The views show the map's Soft Rows: descriptors, catalogue (available), slots, names.
    virtual void showSoftRows(const DeviceMapSoftRows& rows) = 0;
    // The catalogue state, unless a catalogue is already published.
    virtual void setCatalogStateWhileEmpty(SoftRowCatalogState state) = 0;
    virtual void setSoftRowCatalogState(SoftRowCatalogState state) = 0;
    // The views show no custom-control names and ten unconfirmed Soft Row slots.
    virtual void clearPresetSoftRows() = 0;
    virtual void clearCustomControlNames() = 0;
    virtual void showName(uint8_t controlID, const std::string& name) = 0;
    // Why the Soft Row displays are unavailable, while no Soft Row catalogue is shown.
    virtual std::optional<std::string> softRowDisplaysUnavailable() const = 0;
    // The Simple slots the device never confirmed, from 0.
    virtual std::vector<int> unconfirmedSoftRowSlots() const = 0;

    // ---- The edited sound's Soft Row slots
    // A late answer confirmed `slot` as `byte`: the published slots, the edited effect and its
    // baseline take it.
    virtual void confirmLateSlot(int slot, uint8_t byte) = 0;
    // The pass is over: the edited effect and its baseline take the confirmed slots, which are
    // published. The changes as the log names them.
    virtual std::vector<std::string> applySlots(const std::vector<std::optional<uint8_t>>& slots) = 0;
    // Front-panel changes are followed now: Follow PCM is on and no echo of our own is due.
    virtual bool followsFrontPanel() const = 0;
    // The front panel put `byte` in `slot`: the edited effect and the published slots take it.
    virtual void takeFrontPanelSlot(int slot, uint8_t byte) = 0;

    // ---- The edited sound as the device map sees it
    // An offline sound that the device never received: its names come from the map.
    virtual bool soundUsesMap() const = 0;
    virtual std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const = 0;
    // The device map names the value itself: nothing is asked of the device.
    virtual bool hasOfflineText(uint8_t type, int offset, const PCMParameterValue& value) const = 0;
    // The selected route (the configured Device ID, the ports) once it has proven to be a VOR 91
    // on that Device ID; none before.
    virtual std::optional<VerboseSuppressionRoute> provenVOR91Route() const = 0;

    // ---- The display texts and the wire they are asked on
    // No display expectation, display send or display quiet lane is left.
    virtual bool displaysAreSettled() const = 0;
    virtual bool displaySendsOnTheWire() const = 0;
    // What displays still expect is asked for again after the discovery.
    virtual void forgetDisplayExpectations() = 0;
    // Display sends were given up: the display texts start over.
    virtual void resetDisplays() = 0;
    // A metadata pass, a read or a request whose refusal names no request owns the wire.
    virtual bool wireIsTaken() const = 0;
    // The same, or a Library scan runs.
    virtual bool wireIsBusy() const = 0;
    // A read that brings many replies runs: refreshes wait for it.
    virtual bool replyHeavyReadRuns() const = 0;
    // Answers can be matched to the values asked for: the values are the device's own and the
    // live metadata context holds on the selected route. None otherwise.
    virtual std::optional<LiveParameterMetadataContext> correlatedContext() const = 0;
    // The product and Device ID a refresh asks: the live metadata's, or a loaded factory preset's;
    // none when neither holds.
    virtual std::optional<std::pair<PCMProductID, uint8_t>> displayAddress() const = 0;
    // The selected route, as a batch addresses it.
    virtual ParameterDisplayTarget selectedTarget() const = 0;
    // The parameters of the preset's Soft Row slots.
    virtual std::vector<PCMParameterKey> softRowKeys() const = 0;

    // ---- The live edits' settling after a write
    // How long the device still settles after a write of the parameter.
    virtual Seconds remainingPostWriteSettle(const PCMParameterKey& key) const = 0;
    // A dependent display waits while the parameters it depends on settle.
    virtual bool displayWaitsForSettle(const PCMParameterKey& key) const = 0;
    // The request was refused for now: the cards ask again a little later.
    virtual void retryBlockedDisplay() = 0;
    // A request went out (or needed none): the run of refused ones is over.
    virtual void displayRequestWentOut() = 0;
    // The live edits forget which displays wait for their parameters to settle.
    virtual void forgetDisplaySettles() = 0;

    // ---- The register requests around the reply lane
    // The discovery stopped for a register request: the register writes owe it a restart.
    virtual void discoveryStoppedForRegisterRequest() = 0;
    // A register write or bank request is on the wire or waits for its answer.
    virtual bool registerRequestOwnsTheWire() const = 0;
    // True, once, when a discovery stopped for a register request is owed its restart.
    virtual bool takeDiscoveryResume() = 0;
};

} // namespace ostrel
