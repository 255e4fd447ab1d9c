#include "editor/session/EditorSession.h"

#include "editor/session/SessionSendErrors.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// Whole R0/R1 banks from the device: one Effect Bank Dump of about 117 KB per bank, tens of
// seconds over a cable and about two minutes over Bluetooth. The transfer is watched by the
// input byte counters while it arrives; a dump is taken whenever it completes, requested or not.

namespace ostrel {
namespace {

std::string registerBankLabel(uint8_t bank)
{
    return fmt::format("R{}", int(bank) - 9);
}

} // namespace

void EditorSession::requestRegisterBankRead(uint8_t bank, std::vector<uint8_t> chain,
                                            std::function<void(bool)> completion)
{
    const auto notStarted = [&completion] {
        if (completion)
            completion(false);
    };
    if (commands.offlineMode)
        return notStarted();
    if (!canStartOperation("reading a register bank"))
        return notStarted();
    if (bank != 9 && bank != 10)
        return notStarted();
    if (!transport->selectedSourceID() || !transport->selectedDestinationID()) {
        setErrorText("The R0/R1 read was not started because " + routeUnavailableReason(true, true) + ".");
        return notStarted();
    }
    retireStartupRead("the user requested a register-bank read", true, false);
    supersedePresetOperations({});
    auto& l = library;
    exchangeOperationToken(std::nullopt, l.registerBankRequestToken,
                           [this](const std::optional<UUID>& old) { endRegisterBankRequest(old); });
    // The device refuses a bank with a Failure that names no request: the discovery's requests
    // that may still be answered must fall quiet before the bank request goes.
    if (metadata.metadataToken)
        l.metadataResumesAfterRegisterRequest = true;
    pauseCompetingRequestsForRead();

    const std::string label = registerBankLabel(bank);
    const auto id = uint8_t(std::clamp(deviceID(), 0, 255));
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestEffectBank(id, PCMProductID::pcm91, bank);
    } catch (const std::exception& error) {
        setErrorText(std::string("Request ") + label + " Effect Bank: " + error.what());
        return notStarted();
    }
    const UUID token = makeToken();
    l.registerBankRequestToken = token;
    l.registerBankChain = std::move(chain);
    l.registerBankRequestCompletion = std::move(completion);
    l.pendingRegisterBankLogicalBank = bank;
    l.pendingRegisterBankProduct = PCMProductID::pcm91;
    l.pendingRegisterBankDeviceID = id;
    const auto generation = l.registerBankStoreGenerations.find(bank);
    l.pendingRegisterBankStoreGenerationAtRequest =
        generation == l.registerBankStoreGenerations.end() ? 0 : generation->second;
    const VerboseSuppressionRoute route{PCMProductID::pcm91, id, transport->selectedSourceID(),
                                        transport->selectedDestinationID()};
    beginVerboseSuppression(token, route,
                            [weak = weak_from_this(), token, label, request](const VerboseSuppressionOutcome& outcome) {
                                if (auto self = weak.lock())
                                    self->requestEffectBankDump(outcome, token, label, request);
                            });
}

void EditorSession::requestEffectBankDump(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                          const std::string& label, const std::vector<uint8_t>& request)
{
    auto& l = library;
    if (l.registerBankRequestToken != token)
        return;
    if (!outcome.route) {
        giveUpRegisterBankRequest();
        libraryScans_.status().setIfChanged("Could not prepare the MIDI link for the " + label + " bank dump");
        setErrorText(outcome.error.errorDescription());
        return;
    }
    if (!holdForQuietMetadataReplies(
            label + " Effect Bank request", token,
            [token](const EditorSession& session) { return session.library.registerBankRequestToken == token; },
            [route = *outcome.route, token, label, request](EditorSession& session) {
                session.sendEffectBankRequest(route, token, label, request);
            }))
        sendEffectBankRequest(*outcome.route, token, label, request);
}

void EditorSession::sendEffectBankRequest(const VerboseSuppressionRoute& route, const UUID& token,
                                          const std::string& label, const std::vector<uint8_t>& request)
{
    auto& l = library;
    if (!routeIsStillSelected(route)) {
        giveUpRegisterBankRequest();
        libraryScans_.status().setIfChanged("The MIDI destination changed before the " + label + " request");
        setErrorText(VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged).what());
        return;
    }
    libraryScans_.status().setIfChanged("Requested complete " + label + " bank · waiting for VOR 91…");
    const int64_t baseline = transport->totalRawBytesReceived();
    l.registerBankRequestRoute = route;
    l.registerBankRequestSentToken = token;
    sendLibrarySysEx(
        request, "Request " + label + " Effect Bank",
        [weak = weak_from_this(), token, label](const std::string& error) {
            if (auto self = weak.lock())
                self->registerBankRequestSendFailed(error, token, label);
        },
        {});
    mainQueue().asyncAfter(timings.registerBankInitialResponseTimeout, [weak = weak_from_this(), token, label, baseline] {
        if (auto self = weak.lock())
            self->bankDumpDidNotStart(token, label, baseline);
    });
}

void EditorSession::registerBankRequestSendFailed(const std::string& error, const UUID& token,
                                                  const std::string& label)
{
    if (library.registerBankRequestToken != token)
        return;
    giveUpRegisterBankRequest();
    libraryScans_.status().setIfChanged("The " + label + " bank request could not be sent");
    setErrorText(error);
}

int EditorSession::registerBankReceivePercentSince(int64_t baseline) const
{
    const int64_t received = transport->totalRawBytesReceived() - baseline;
    return int(std::clamp<int64_t>(received * 100 / PCM91SysEx::effectBankDumpByteCount, 0, 99));
}

void EditorSession::bankDumpDidNotStart(const UUID& token, const std::string& label, int64_t baseline)
{
    auto& l = library;
    if (l.registerBankRequestToken != token)
        return;
    const bool nothingArrived = transport->totalRawBytesReceived() <= baseline && !transport->isReceivingSysEx() &&
                                transport->bufferedSysExByteCount() < 1 && reading.pendingSysExDecodeCount < 1;
    if (nothingArrived) {
        giveUpRegisterBankRequest();
        libraryScans_.status().setIfChanged("PCM did not answer the automatic " + label + " request");
        setErrorText("Send the registers from the PCM front panel: Control 3.8 → MIDI Dump → Bank R0-R1, then press "
                     "Store. Keep the app open; over Bluetooth MIDI each bank takes about 2 minutes.");
        return;
    }
    log("PCM started sending the " + label + " bank");
    l.registerBankTransferStartedToken = token;
    l.registerBankReceivePercent.setIfChanged(registerBankReceivePercentSince(baseline));
    // The silence clock starts with the transfer, not with whatever an earlier one last saw.
    const Seconds now = mainQueue().now();
    l.registerBankLastProgress = now;
    scheduleBankTransferWatch(token, label, baseline, transport->totalRawBytesReceived(), now);
}

void EditorSession::scheduleBankTransferWatch(const UUID& token, const std::string& label, int64_t baseline,
                                              int64_t lastTotal, Seconds start)
{
    mainQueue().asyncAfter(std::min(timings.registerBankTransferTimeout, 2.0),
                           [weak = weak_from_this(), token, label, baseline, lastTotal, start] {
                               if (auto self = weak.lock())
                                   self->watchBankTransfer(token, label, baseline, lastTotal, start);
                           });
}

void EditorSession::watchBankTransfer(const UUID& token, const std::string& label, int64_t baseline,
                                      int64_t lastTotal, Seconds start)
{
    auto& l = library;
    if (l.registerBankRequestToken != token)
        return;
    const int64_t total = transport->totalRawBytesReceived();
    const int percent = registerBankReceivePercentSince(baseline);
    libraryScans_.status().setIfChanged(fmt::format("Receiving {} bank from VOR 91 · {} %", label, percent));
    l.registerBankReceivePercent.setIfChanged(percent);
    const bool active = total > lastTotal || transport->isReceivingSysEx() || transport->bufferedSysExByteCount() > 0 ||
                        reading.pendingSysExDecodeCount > 0;
    const Seconds now = mainQueue().now();
    bool givesUp = now - start >= timings.registerBankTransferLimit;
    if (!givesUp) {
        if (active)
            l.registerBankLastProgress = now;
        else
            givesUp = now - l.registerBankLastProgress >= timings.registerBankTransferTimeout;
    }
    if (!givesUp) {
        scheduleBankTransferWatch(token, label, baseline, total, start);
        return;
    }
    giveUpRegisterBankRequest();
    libraryScans_.status().setIfChanged("The " + label + " bank transfer did not finish");
    setErrorText("PCM started the " + label +
                 " bank dump, but no complete compatible Effect Bank Dump arrived before the transfer deadline.");
}

void EditorSession::giveUpRegisterBankRequest()
{
    auto& l = library;
    exchangeOperationToken(std::nullopt, l.registerBankRequestToken,
                           [this](const std::optional<UUID>& old) { endRegisterBankRequest(old); });
    l.registerBankChain.clear();
    if (auto completion = std::move(l.registerBankRequestCompletion)) {
        l.registerBankRequestCompletion = nullptr;
        completion(false);
    }
}

void EditorSession::endRegisterBankRequest(const std::optional<UUID>& retired)
{
    auto& l = library;
    releaseVerboseSuppression(retired, l.registerBankRequestToken);
    if (retired == l.registerBankRequestToken)
        return;
    l.registerBankReceivePercent.setIfChanged(std::nullopt);
    if (retired && retired == l.registerBankTransferStartedToken) {
        // The device goes on sending what it started; writes must not be interleaved with it.
        l.registerBankTransferStartedToken.reset();
        watchCancelledBankDump(l.pendingRegisterBankLogicalBank ? registerBankLabel(*l.pendingRegisterBankLogicalBank)
                                                                : std::string("register"));
    }
    if (auto completion = std::move(l.registerBankRequestCompletion)) {
        l.registerBankRequestCompletion = nullptr;
        l.registerBankChain.clear();
        completion(false);
    }
    l.registerBankRequestSentToken.reset();
    l.registerBankRequestRoute.reset();
    resumeMetadataAfterUnkeyedRequest();
    l.pendingRegisterBankLogicalBank.reset();
    l.pendingRegisterBankProduct.reset();
    l.pendingRegisterBankDeviceID.reset();
    l.pendingRegisterBankStoreGenerationAtRequest.reset();
}

void EditorSession::abandonRegisterBankChain()
{
    auto& l = library;
    l.registerBankChain.clear();
    if (auto completion = std::move(l.registerBankRequestCompletion)) {
        l.registerBankRequestCompletion = nullptr;
        completion(false);
    }
}

bool EditorSession::bankDumpMatchesRequestRoute(const VerboseSuppressionRoute& route,
                                                const PCMSysExHeader& header) const
{
    return transport->selectedSourceID() == route.sourceID &&
           transport->selectedDestinationID() == route.destinationID && header.product == route.product &&
           deviceIDsAgree(route.deviceID, header.deviceID);
}

void EditorSession::acceptEffectBankDump(const PCMEffectBankDump& dump, bool fromDevice,
                                         const std::optional<UUID>& tokenAtArrival)
{
    auto& l = library;
    std::string upperLabel = dump.bankLabel;
    std::transform(upperLabel.begin(), upperLabel.end(), upperLabel.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    uint8_t bank = dump.bank;
    if (upperLabel.find("R0") != std::string::npos)
        bank = 9;
    else if (upperLabel.find("R1") != std::string::npos)
        bank = 10;
    else if (dump.header.product == PCMProductID::pcm90 && (dump.bank == 5 || dump.bank == 6))
        bank = uint8_t(dump.bank + 4);

    std::optional<uint8_t> expectedWireBank = l.pendingRegisterBankLogicalBank;
    if (expectedWireBank && l.pendingRegisterBankProduct == PCMProductID::pcm90 &&
        (*expectedWireBank == 9 || *expectedWireBank == 10))
        *expectedWireBank -= 4;
    const bool matched = fromDevice && tokenAtArrival && tokenAtArrival == l.registerBankRequestToken &&
                         l.registerBankRequestRoute && bankDumpMatchesRequestRoute(*l.registerBankRequestRoute, dump.header) &&
                         expectedWireBank == dump.bank && l.pendingRegisterBankLogicalBank == bank &&
                         l.pendingRegisterBankProduct == dump.header.product && l.pendingRegisterBankDeviceID &&
                         deviceIDsAgree(*l.pendingRegisterBankDeviceID, dump.header.deviceID);

    std::optional<uint64_t> generation;
    std::function<void(bool)> completion;
    if (matched) {
        generation = l.pendingRegisterBankStoreGenerationAtRequest;
        completion = std::move(l.registerBankRequestCompletion);
        l.registerBankRequestCompletion = nullptr;
        l.registerBankTransferStartedToken.reset();
        exchangeOperationToken(std::nullopt, l.registerBankRequestToken,
                               [this](const std::optional<UUID>& old) { endRegisterBankRequest(old); });
    }

    if (edit.sourceProduct.get() != dump.header.product) {
        edit.sourceProduct = dump.header.product;
        sourceProductDidChange();
    }
    if (dump.header.deviceID < 127)
        setDeviceID(dump.header.deviceID);

    std::vector<PCMEffect> effects = dump.effects;
    if (matched && generation) {
        const auto received = l.receivedRegisterBanks.find(bank);
        const auto stores = l.registerProgramStoreGenerations.find(bank);
        if (received != l.receivedRegisterBanks.end() && stores != l.registerProgramStoreGenerations.end()) {
            std::vector<std::string> kept;
            for (const auto& [program, stored] : stores->second) {
                if (stored <= *generation || program >= effects.size() || program >= received->second.effects.size())
                    continue;
                // Stored by this session after the request: the dump is older than the slot.
                effects[program] = received->second.effects[program];
                kept.push_back(fmt::format("R{} {}.{}", bank - 9, program / 10, program % 10));
            }
            if (!kept.empty()) {
                std::string list;
                for (size_t i = 0; i < kept.size(); ++i)
                    list += (i ? ", " : "") + kept[i];
                log(fmt::format("Preserved {} confirmed post-request Store slot(s) while accepting a late bank dump: {}",
                                kept.size(), list));
            }
        }
    }

    if (bank == 9 || bank == 10) {
        l.receivedRegisterBanks[bank] = PCM91SnapshotBank{bank, dump.bankLabel, dump.rowLabels, effects};
        refreshOfflineSlotsAwaitingSend();
    }
    installRegisterBankInLibrary(bank, effects);
    int count = 0;
    for (const auto& slot : registerSlotEffects(effects))
        count += slot.isValid();
    if (fromDevice && (bank == 9 || bank == 10)) {
        const TimePoint now = environment().wallClock();
        l.registerBankDumpDates.modify([&](auto& dates) { dates[bank] = now; });
        writeRegisterBankCache(l.receivedRegisterBanks.at(bank), now);
    }
    refreshSnapshotStatus();
    libraryScans_.status().setIfChanged(fmt::format("Loaded {} · {} presets from VOR 91 bank dump",
                                             PCMLibraryPreset::bankLabel(bank), count));
    log(fmt::format("Received {} bank {}, product {:02X}, with {} effects", dump.bankLabel, dump.bank,
                    rawValue(dump.header.product), dump.effects.size()));
    if (completion)
        completion(true);
    if (matched && !l.registerBankChain.empty()) {
        const uint8_t next = l.registerBankChain.front();
        std::vector<uint8_t> rest(l.registerBankChain.begin() + 1, l.registerBankChain.end());
        l.registerBankChain.clear();
        mainQueue().asyncAfter(0.5, [weak = weak_from_this(), next, rest] {
            if (auto self = weak.lock())
                self->requestRegisterBankRead(next, rest, {});
        });
    }
}

void EditorSession::watchCancelledBankDump(const std::string& label)
{
    auto& l = library;
    const UUID watch = makeToken();
    l.cancelledBankDumpWatch = watch;
    l.pcmStillSendingBank.setIfChanged(label);
    log("Read of " + label + " cancelled while the PCM was sending it; writes wait until it finishes");
    const Seconds now = mainQueue().now();
    scheduleCancelledBankDumpWatch(watch, transport->totalRawBytesReceived(), now, now, label);
}

void EditorSession::scheduleCancelledBankDumpWatch(const UUID& watch, int64_t lastTotal, Seconds lastActivity,
                                                   Seconds start, const std::string& label)
{
    mainQueue().asyncAfter(std::min(timings.cancelledBankDumpQuietInterval * 0.5, 1.0),
                           [weak = weak_from_this(), watch, lastTotal, lastActivity, start, label] {
                               if (auto self = weak.lock())
                                   self->watchCancelledBankDumpEnd(watch, lastTotal, lastActivity, start, label);
                           });
}

void EditorSession::watchCancelledBankDumpEnd(const UUID& watch, int64_t lastTotal, Seconds lastActivity,
                                              Seconds start, const std::string& label)
{
    auto& l = library;
    if (l.cancelledBankDumpWatch != watch)
        return;
    const int64_t total = transport->totalRawBytesReceived();
    const Seconds now = mainQueue().now();
    if (total != lastTotal)
        lastActivity = now;
    if (now - lastActivity < timings.cancelledBankDumpQuietInterval && now - start < timings.registerBankTransferLimit) {
        scheduleCancelledBankDumpWatch(watch, total, lastActivity, start, label);
        return;
    }
    l.cancelledBankDumpWatch.reset();
    l.pcmStillSendingBank.setIfChanged(std::nullopt);
    log("The PCM finished sending the cancelled " + label + " bank");
}

void EditorSession::mirrorWrittenRegisterEffect(uint8_t bank, uint8_t program, const PCMEffect& written)
{
    if ((bank != 9 && bank != 10) || program >= 50)
        return;
    auto& banks = library.receivedRegisterBanks;
    auto it = banks.find(bank);
    if (it == banks.end())
        it = banks
                 .emplace(bank, PCM91SnapshotBank{bank, registerBankLabel(bank), {"0", "1", "2", "3", "4"},
                                                  std::vector<PCMEffect>(50, PCMEffect::emptyRegister())})
                 .first;
    auto& effects = it->second.effects;
    if (effects.size() < 50)
        effects.resize(50, PCMEffect::emptyRegister());
    effects[program] = written;
    refreshOfflineSlotsAwaitingSend();
    refreshSnapshotStatus();
}

} // namespace ostrel
