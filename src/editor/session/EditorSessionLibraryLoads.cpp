#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/SessionSendErrors.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// Loading one Library slot: from a received bank dump without MIDI, or by asking the device for
// the stored preset. A register slot whose name is still a placeholder is first probed for its
// name, once, so the load goes on under the name the device holds.

namespace ostrel {
namespace {

bool isPlaceholderRegisterName(const std::string& name)
{
    return name == "Empty register" || name == "Register slot";
}

} // namespace

void EditorSession::loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    if (commands.offlineMode) {
        openOfflineBankPreset(preset, std::move(completion));
        return;
    }
    const auto resume = [weak = weak_from_this(), completion](const PCMLibraryPreset& probed) {
        if (auto self = weak.lock())
            self->loadLibraryPreset(probed, completion);
    };
    if (probeRegisterName(preset, resume))
        return;
    if (!canStartOperation("loading a Library preset"))
        return;
    cancelDeferredCreativeActions("the user chose another Library preset", false);
    cancelStartupRandomParameters("the user chose another Library preset", false);
    updateUndoRedoState();
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    retireStartupRead("the user chose " + label + " " + preset.name + " from Library", true, true);
    supersedePresetOperations({});

    auto& l = library;
    if (auto it = l.bankDumpEffects.find(preset.id()); it != l.bankDumpEffects.end()) {
        const PCMEffect dumped = it->second;
        resetEditHistory(false);
        displayTexts_.setValuesAreTheDevicesOwn(false);
        identity_.setSnapshotRecallProvenanceInvalidated(false);
        setEffect(dumped);
        setActiveComparisonSnapshotSlot(std::nullopt);
        setLoadedLibraryPreset(preset);
        identity_.setCreativeRestorePreset(preset);
        updateActiveFactoryBase(preset);
        identity_.setDevicePreset(std::nullopt);
        reading.externalProgramSelectionAwaitingReadback = false;
        reading.pendingDeviceOnlyProgramSelection.reset();
        setConfirmedRegisterSnapshotPreset(std::nullopt);
        l.pendingLibraryPreset.reset();
        identity_.setLoadedEffectBaseline(dumped);
        // The device does not play this sound until it is sent.
        offline_.setSoundIsEditorOnly(true);
        publishMetadataDiscoveryStatus("Using offline parameter catalog");
        setIsDirty(false);
        setReadStatus("Loaded " + label + " " + preset.name +
                      " from the received bank dump · edits stay in the editor until Send to PCM.");
        log("Opened " + label + " from cached bank dump");
        const auto map = deviceMap();
        if (!loadedFactoryPresetForCurrentAlgorithm() && map && map->algorithm(dumped.algorithmID)) {
            loadSoftRowPresentationFromDeviceMap();
        } else {
            mainQueue().asyncAfter(0.35, [weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->refreshParameterMetadata();
            });
        }
        if (completion)
            completion();
        return;
    }

    if (!transport->selectedDestinationID())
        return;
    registerBanks_.end();
    pauseCompetingRequestsForRead();
    const auto id = uint8_t(std::clamp(deviceID(), 0, 255));
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffect(id, PCMProductID::pcm91, preset.bank, preset.program);
    } catch (const std::exception& error) {
        setReadStatus("Could not build the request for " + label + ".");
        setErrorText(error.what());
        return;
    }
    const UUID token = makeToken();
    exchangeOperationToken(token, l.libraryLoadToken,
                           [this](const std::optional<UUID>& old) { endLibraryPresetLoad(old); });
    l.pendingLibraryLoadCompletion = std::move(completion);
    l.pendingLibraryPreset = preset;
    l.isLoadingLibraryPreset = true;
    setReadStatus("Loading " + label + " " + preset.name + "…");
    const VerboseSuppressionRoute route{PCMProductID::pcm91, id, transport->selectedSourceID(),
                                        transport->selectedDestinationID()};
    beginVerboseSuppression(token, route,
                            [weak = weak_from_this(), token, preset, request](const VerboseSuppressionOutcome& outcome) {
                                if (auto self = weak.lock())
                                    self->requestLibraryPreset(outcome, token, preset, request);
                            });
}

void EditorSession::loadLibraryPresetForEditing(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    if (commands.offlineMode) {
        openOfflineBankPreset(preset, std::move(completion));
        return;
    }
    const auto resume = [weak = weak_from_this(), completion](const PCMLibraryPreset& probed) {
        if (auto self = weak.lock())
            self->loadLibraryPresetForEditing(probed, completion);
    };
    if (probeRegisterName(preset, resume))
        return;
    if (!canStartOperation("loading a preset for editing"))
        return;
    cancelDeferredCreativeActions("the user chose another Library preset", false);
    cancelStartupRandomParameters("the user chose another Library preset", false);
    updateUndoRedoState();
    const std::string slot = PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " + preset.name;
    if (retireStartupRead("the user chose " + slot + " from Library", true, false))
        setReadStatus("Startup Read PCM stopped · loading " + slot + " now…");
    beginLibraryPresetLoad(preset, false, std::move(completion));
}

bool EditorSession::probeRegisterName(const PCMLibraryPreset& preset, std::function<void(const PCMLibraryPreset&)> load)
{
    auto& l = library;
    const std::string slot = preset.id();
    if (l.registerNameProbeBypassID == slot) {
        l.registerNameProbeBypassID.reset();
        return false;
    }
    // A probe of another slot is abandoned, its load not resumed.
    l.registerNameProbe.reset();
    registerNameProbeLane.close();
    if ((preset.bank != 9 && preset.bank != 10) || !isPlaceholderRegisterName(preset.name) ||
        !transport->selectedSourceID() || !transport->selectedDestinationID())
        return false;
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffectInformation(deviceID(), PCMProductID::pcm91, preset.bank, preset.program);
    } catch (const std::exception& error) {
        log(std::string("Could not ask the PCM for a register name: ") + error.what());
        return false;
    }
    l.registerNameProbe = RegisterNameProbe{slot, std::move(load)};
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    log("Asking the PCM for the name of " + label + " before loading it");
    // The user waits on this load: 1.2 s from the send, whatever the output does meanwhile.
    DeviceRequestLane::Handlers on;
    on.sent = [this, label, count = request.size()](int) { log(fmt::format("Sent Name of {} ({} bytes)", label, count)); };
    on.failed = [this, slot](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            applyRegisterNameProbeReply(slot, "no answer");
            return;
        }
        setErrorText(detail);
        log("Send failed: " + detail);
        applyRegisterNameProbeReply(slot, "the request could not be sent");
    };
    on.unconfirmed = [this, slot](int) { applyRegisterNameProbeReply(slot, "no answer"); };
    registerNameProbeLane.start(std::move(request),
                                {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
                                 .responseTimeout = timings.registerNameProbeTimeout,
                                 .attempts = 1,
                                 .retriesFailedSends = false,
                                 .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                                std::move(on));
    return true;
}

void EditorSession::applyRegisterNameProbeReply(const std::string& slotID, const std::string& detail)
{
    auto& l = library;
    if (!l.registerNameProbe || l.registerNameProbe->id != slotID)
        return;
    registerNameProbeLane.close();
    const auto load = std::move(l.registerNameProbe->continuation);
    l.registerNameProbe.reset();
    log("Name of " + slotID + ": " + detail);
    const auto& presets = libraryScans_.presets().get();
    const auto it =
        std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) { return p.id() == slotID; });
    if (it == presets.end())
        return;
    const PCMLibraryPreset current = *it;
    l.registerNameProbeBypassID = slotID;
    if (load)
        load(current);
}

bool EditorSession::handleRegisterNameProbeFailure(const PCMSysExHeader& header)
{
    auto& l = library;
    const auto& probe = l.registerNameProbe;
    if (!probe || !registerNameProbeLane.isOpen() || header.product != PCMProductID::pcm91 ||
        !(header.deviceID == 127 || header.deviceID == deviceID()))
        return false;
    const std::string slot = probe->id;
    libraryScans_.presets().modify([&](auto& presets) {
        for (auto& preset : presets)
            if (preset.id() == slot && preset.name != "Empty register")
                preset.name = "Empty register";
    });
    applyRegisterNameProbeReply(slot, "empty slot (Failure)");
    return true;
}

void EditorSession::requestLibraryPreset(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                         const PCMLibraryPreset& preset, const std::vector<uint8_t>& request,
                                         bool waitsForQuietMetadata)
{
    auto& l = library;
    if (l.libraryLoadToken != token)
        return;
    if (waitsForQuietMetadata &&
        holdForQuietMetadataReplies(
            "Library preset request", token,
            [token](const EditorSession& session) { return session.library.libraryLoadToken == token; },
            [=](EditorSession& session) { session.requestLibraryPreset(outcome, token, preset, request, false); }))
        return;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (!outcome.route) {
        failLibraryPresetLoad(token, "Could not prepare the MIDI link for " + label + ".",
                              outcome.error.errorDescription(), "the Library read could not prepare its MIDI link");
        return;
    }
    if (!routeIsStillSelected(*outcome.route)) {
        failLibraryPresetLoad(token, "The MIDI destination changed before " + label + " was requested.",
                              VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged).what(),
                              "the MIDI destination changed during the Library read");
        return;
    }
    l.libraryLoadRequestRoute = *outcome.route;
    l.libraryLoadRequestSentToken = token;
    sendLibrarySysEx(
        request, "Load " + label,
        [weak = weak_from_this(), token, preset](const std::string& error) {
            if (auto self = weak.lock())
                self->libraryPresetRequestSendFailed(error, token, preset);
        },
        {});
    scheduleLibraryPresetLoadTimeout(token, preset);
}

void EditorSession::libraryPresetRequestSendFailed(const std::string& error, const UUID& token,
                                                   const PCMLibraryPreset& preset)
{
    failLibraryPresetLoad(token,
                          "The request for " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) +
                              " could not be sent.",
                          error, "the Library request could not be sent");
}

void EditorSession::scheduleLibraryPresetLoadTimeout(const UUID& token, const PCMLibraryPreset& preset)
{
    mainQueue().asyncAfter(7.0, [weak = weak_from_this(), token, preset] {
        if (auto self = weak.lock())
            self->libraryPresetLoadTimedOut(token, preset);
    });
}

void EditorSession::libraryPresetLoadTimedOut(const UUID& token, const PCMLibraryPreset& preset)
{
    if (library.libraryLoadToken != token || !library.isLoadingLibraryPreset)
        return;
    failLibraryPresetLoad(token, "PCM did not return " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) + ".",
                          "This VOR 91 did not answer the preset request. Select the preset on the PCM and send "
                          "CurrentPgm, or import R0/R1 with a complete bank dump.",
                          "the selected Library preset did not answer before its timeout");
}

void EditorSession::failLibraryPresetLoad(const UUID& token, const std::string& status, const std::string& detail,
                                          const std::string& reason)
{
    auto& l = library;
    if (l.libraryLoadToken != token)
        return;
    exchangeOperationToken(std::nullopt, l.libraryLoadToken,
                           [this](const std::optional<UUID>& old) { endLibraryPresetLoad(old); });
    dropPendingLibraryLoad();
    if (creative_.startupRandomParameters()) {
        cancelStartupRandomParameters(reason, false);
        setReadStatus("Random Parameters was not started because " + reason + ".");
        setErrorText(detail + " Random Parameters did not change the editor or PCM.");
        return;
    }
    setReadStatus(status);
    setErrorText(detail);
}

void EditorSession::endLibraryPresetLoad(const std::optional<UUID>& retired)
{
    auto& l = library;
    releaseVerboseSuppression(retired, l.libraryLoadToken);
    if (retired == l.libraryLoadToken)
        return;
    l.libraryLoadRequestSentToken.reset();
    l.libraryLoadRequestRoute.reset();
}

} // namespace ostrel
