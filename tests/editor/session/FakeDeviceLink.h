#pragma once

#include "editor/session/core/DeviceLink.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The device as a concern's test sets it up: online, with both ends of a route chosen and every
// captured route still selected, nothing proven yet (each proof the concern records is kept),
// requests carrying the PCM 91's product byte, no program known, and every program selection
// taken at once. A concern's fake port derives from it, so a test sets
// the device's state on the same object it hands the concern as both its port and its link.
class FakeDeviceLink : public DeviceLink {
public:
    bool offline = false;
    std::optional<std::string> destination = std::string("destination");
    std::optional<std::string> source = std::string("in");
    bool routed = true;
    std::function<std::string(bool needsInput, bool needsOutput)> unavailableReason = [](bool, bool) {
        return std::string("no MIDI route is selected");
    };
    std::function<bool(const VerboseSuppressionRoute&)> stillSelected = [](const VerboseSuppressionRoute&) {
        return true;
    };
    std::optional<PCMProductID> proven;
    // The products the device answered as, in order.
    std::vector<PCMProductID> proofs;
    PCMProductID requestProduct = PCMProductID::pcm91;
    std::optional<PCMLibraryPreset> playing;
    // A preset read, load, follow or program selection is still settling what the device plays.
    bool selectionUnsettled = false;
    // ---- The device's settings and the ingress's view of it
    // The device proved a VOR 91 with the session's Device ID.
    bool vor91 = false;
    // The factory sound the device is known to hold at every slot; none unless set.
    std::optional<PCMEffect> provenFactory;
    // What the device map or the register dumps say a program holds, by bank and program.
    std::map<std::pair<uint8_t, uint8_t>, PCMEffect> stored;
    std::optional<PCMEffect> storedSound(uint8_t bank, uint8_t program) const
    {
        const auto found = stored.find({bank, program});
        return found == stored.end() ? std::nullopt : std::optional<PCMEffect>(found->second);
    }
    // The moment the device's own reports of its values stop being echoes; none until asked.
    std::optional<Seconds> feedbackIgnoredUntil;
    // The longest late single-effect replies were to be ignored for.
    Seconds ignoredFor = 0;
    // What the input says of its framing, and what it heard.
    std::string framing = "route=test";
    IngressCounts totals;
    // Live edit is on.
    bool onlineEdits = true;
    // Edits reach the device as they are made.
    bool live = true;
    // An offline sound waits for Send to PCM.
    bool awaitsSend = false;
    // The Device ID and MIDI channel set; none until set.
    std::optional<int> deviceID;
    std::optional<int> channel;
    // The programs selected, as wire bank and program; the output takes each at once.
    std::vector<std::pair<uint8_t, uint8_t>> selections;

    bool isOffline() const override { return offline; }
    // How often the editor came to hold a sound the device does not.
    int editorOnlySounds = 0;
    void soundBecameEditorOnly() override { ++editorOnlySounds; }
    // The slots opened Offline, in order; each opens at once.
    std::vector<PCMLibraryPreset> offlineOpenings;
    void openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> opened) override
    {
        offlineOpenings.push_back(preset);
        if (opened)
            opened();
    }
    bool hasDestination() const override { return destination.has_value(); }
    std::optional<std::string> selectedDestination() const override { return destination; }
    bool hasSource() const override { return source.has_value(); }
    std::optional<std::string> selectedSource() const override { return source; }
    bool routeIsSelected() const override { return routed; }
    std::string routeUnavailableReason(bool needsInput, bool needsOutput) const override
    {
        return unavailableReason(needsInput, needsOutput);
    }
    bool routeIsStillSelected(const VerboseSuppressionRoute& route) const override { return stillSelected(route); }
    std::optional<PCMProductID> provenProduct() const override { return proven; }
    void recordProductProof(PCMProductID product) override { proofs.push_back(product); }
    PCMProductID wireProduct() const override { return requestProduct; }
    const std::optional<PCMLibraryPreset>& devicePreset() const override { return playing; }
    bool presetSelectionIsUnsettled() const override { return selectionUnsettled; }
    void setDevicePreset(std::optional<PCMLibraryPreset> preset) override { playing = std::move(preset); }
    int registerConfirmationsForgotten = 0;
    void forgetRegisterConfirmation() override { ++registerConfirmationsForgotten; }
    // The Library preset a load is putting on the device; none unless set.
    std::optional<PCMLibraryPreset> pendingLoad;
    const std::optional<PCMLibraryPreset>& loadingPreset() const override { return pendingLoad; }
    // The load generations whose reads ended, in order.
    std::vector<std::optional<uint64_t>> endedReads;
    void endPresetRead(std::optional<uint64_t> generation) override { endedReads.push_back(generation); }
    // ---- The device's settings and the ingress's view of it
    bool isVOR91Proven() const override { return vor91; }
    std::optional<PCMEffect> provenFactorySound(uint8_t, uint8_t) const override { return provenFactory; }
    std::optional<PCMEffect> knownProgramSound(uint8_t bank, uint8_t program) const override
    {
        return storedSound(bank, program);
    }
    void ignoreHardwareFeedbackUntil(Seconds until) override { feedbackIgnoredUntil = until; }
    void extendHardwareFeedbackIgnore(Seconds until) override
    {
        feedbackIgnoredUntil = std::max(feedbackIgnoredUntil.value_or(until), until);
    }
    void ignoreUnsolicitedEffectsFor(Seconds duration) override { ignoredFor = std::max(ignoredFor, duration); }
    std::string inputFramingDiagnostics() const override { return framing; }
    IngressCounts ingressTotals() const override { return totals; }
    bool onlineEditing() const override { return onlineEdits; }
    bool liveEditingEnabled() const override { return live; }
    bool offlineSoundAwaitsSend() const override { return awaitsSend; }
    void setOfflineSoundAwaitsSend(bool awaits) override { awaitsSend = awaits; }
    void setDeviceID(int id) override { deviceID = id; }
    void setMidiChannel(int value) override { channel = value; }
    void selectProgram(uint8_t wireBank, uint8_t program,
                       std::function<void(const std::optional<std::string>& error)> done) override
    {
        selections.emplace_back(wireBank, program);
        done(std::nullopt);
    }

    // ---- The wire bank, the verbose display and the sends
    // Every bank goes on the wire as it is numbered.
    std::optional<uint8_t> wireBank(uint8_t bank, uint8_t, const std::string&) override { return bank; }
    VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t deviceID) const override
    {
        return {product, deviceID, source, destination};
    }

    // Verbose mode 0: each suppression is kept with its completion and answered at once with its
    // route, or with `verboseModeFailure` while one is set, unless the test holds the answers.
    bool holdsVerboseAnswers = false;
    std::optional<std::string> verboseModeFailure;
    struct Suppression {
        UUID owner;
        VerboseSuppressionRoute route;
        VerboseSuppressionCompletion done;
    };
    std::vector<Suppression> suppressions;
    // Each suppression given up, with the one that holds the verbose display off now.
    std::vector<std::pair<std::optional<UUID>, std::optional<UUID>>> releases;

    // The device's answer to verbose mode 0: the route it went out on, or none and the error.
    static VerboseSuppressionOutcome verboseModeAnswer(const std::optional<VerboseSuppressionRoute>& route,
                                                       const std::string& error = {})
    {
        if (route)
            return {route, {}};
        return {std::nullopt, MIDISendResult::failure(std::runtime_error(error))};
    }
    void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                             VerboseSuppressionCompletion done) override
    {
        suppressions.push_back({owner, route, done});
        if (holdsVerboseAnswers)
            return;
        if (verboseModeFailure)
            done(verboseModeAnswer(std::nullopt, *verboseModeFailure));
        else
            done(verboseModeAnswer(route));
    }
    void releaseVerboseMode(const std::optional<UUID>& previous, const std::optional<UUID>& current) override
    {
        if (previous && previous != current)
            releases.emplace_back(previous, current);
    }

    // Writes wait this long after a Program Change.
    double writesWait = 0;
    double writesWaitFor() const override { return writesWait; }
    // The labels of the patch sends, in order.
    std::vector<std::string> patchLabels;
    void sendChangedPatches(const PCMEffect&, const PCMEffect&, const std::string& label, bool) override
    {
        patchLabels.push_back(label);
    }
    // Whole sounds sent to the Current Edit Buffer, each waiting until the test completes it.
    struct Upload {
        PCMEffect sound;
        std::string label;
        std::function<void(bool)> done;
    };
    std::vector<Upload> uploads;
    void uploadWholeSound(const PCMEffect& sound, const std::string& label, std::function<void(bool sent)> done) override
    {
        uploads.push_back({sound, label, std::move(done)});
    }
    // Each description of the parameters asked for, with its waiter (empty for a refresh), until
    // the test answers it.
    std::vector<std::function<void(bool described)>> descriptions;
    void describeParameters(std::function<void(bool described)> described) override
    {
        descriptions.push_back(std::move(described));
    }

    // Every message put on the output, in order; the output takes each at once. The request lanes
    // send the same way.
    std::vector<std::vector<uint8_t>> outputMessages;
    void send(std::vector<uint8_t> message, MIDISendCompletion done) override
    {
        outputMessages.push_back(std::move(message));
        done(MIDISendResult());
    }
    DeviceRequestLane::Send requestSend() override
    {
        return [this](std::vector<uint8_t> message, MIDISendCompletion done) {
            send(std::move(message), std::move(done));
        };
    }
    DeviceRequestLane::Send metadataRequestSend() override { return requestSend(); }
    // How often a request whose answer names no key let go of the wire.
    int unkeyedRequestsEnded = 0;
    void unkeyedRequestEnded() override { ++unkeyedRequestsEnded; }
    // No metadata reply is arriving: nothing waits.
    bool holdForQuietMetadataReplies(const std::string&, const UUID&, std::function<bool()>,
                                     std::function<void()>) override
    {
        return false;
    }
};

} // namespace ostrel
