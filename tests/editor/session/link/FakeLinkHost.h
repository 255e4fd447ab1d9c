#pragma once

#include "../HeldRouteLink.h"
#include "editor/session/link/LinkHost.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"

#include <fmt/format.h>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

// The rest of the session around the device side, as a test sets it up and reads it back: the
// transport's input and the settings, the concerns each decoded message goes to (kept as short
// lines in `calls`, in order, with the arrival token they carried), the reads a selection asks for,
// the Program Changes on the wire until the test confirms them and what the route's product proof
// asks of the route. Work handed back to the main queue waits until the test runs it. Every answer
// has a harmless default. The device is the HeldRouteLink beside it. A test builds one for each
// class it builds.
class FakeLinkHost : public LinkHost, public HeldRouteLink {
public:
    std::vector<std::string> calls;

    // ---- The transport's input and the settings
    bool receiving = false; // a SysEx message is on the wire or buffered
    // How long no byte has come, and the bytes of the partial message the transport holds.
    Seconds inputSilence = 0;
    int64_t partialBytes = 0;
    Seconds delay = 0;
    std::deque<std::function<void()>> mainQueue; // work handed back, run when the test says so
    bool follows = true;
    std::optional<std::string> routeKey = std::string("in|out");
    // A proof makes the route a proven VOR 91.
    bool proofMakesProven = true;

    size_t runMainQueue()
    {
        size_t count = 0;
        for (; !mainQueue.empty(); ++count) {
            auto work = std::move(mainQueue.front());
            mainQueue.pop_front();
            work();
        }
        return count;
    }

    bool transportIsReceiving() const override { return receiving; }
    int64_t discardStalledSysEx(Seconds silence) override
    {
        if (!receiving || partialBytes <= 0 || inputSilence < silence)
            return 0;
        receiving = false;
        return std::exchange(partialBytes, 0);
    }
    Seconds decodeDelay() const override { return delay; }
    std::function<void(std::function<void()>)> mainQueueHandBack() override
    {
        return [this](std::function<void()> work) { mainQueue.push_back(std::move(work)); };
    }
    bool followsDevice() const override { return follows; }
    std::optional<std::string> selectedRouteKey() const override { return routeKey; }
    void productProofArrived() override { calls.push_back("proof arrived"); }

    // ---- What a message arriving is judged by
    SelectedEndpoints endpoints{"in", "out"};
    ReadInFlight read;
    LibraryLoadInFlight load;

    std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t>) override { return std::nullopt; }
    SelectedEndpoints selectedEndpoints() const override { return endpoints; }
    ReadInFlight readInFlight() const override { return read; }
    LibraryLoadInFlight libraryLoad() const override { return load; }
    std::optional<UUID> libraryScanTokenAtArrival(const SelectedEndpoints&) const override { return std::nullopt; }
    std::optional<UUID> registerBankTokenAtArrival() const override { return std::nullopt; }

    // ---- The SysEx ingress and the channel messages
    struct Delivered {
        std::string kind; // the message's kind, or "rejected"
        int arrival;      // the stamp the message got as it arrived
        size_t byteCount;
        friend bool operator==(const Delivered&, const Delivered&) = default;
    };
    int arrivals = 0;
    std::vector<Delivered> delivered;
    std::optional<uint8_t> presetBank;
    std::vector<std::string> programChanges; // "bank:program" followed, "?:program" without a bank

    // Each arrival is stamped with its number.
    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>&) override
    {
        ReceivedSysExCorrelation correlation;
        correlation.productProofDeviceIDAtArrival = ++arrivals;
        return correlation;
    }
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation) override
    {
        const char* kind = std::holds_alternative<PCMProgramChange>(message) ? "program change"
                           : std::holds_alternative<PCMFailure>(message)     ? "failure"
                                                                             : "other";
        delivered.push_back({kind, correlation.productProofDeviceIDAtArrival, byteCount});
    }
    void reject(const std::exception&, const std::vector<uint8_t>& bytes,
                const ReceivedSysExCorrelation& correlation) override
    {
        delivered.push_back({"rejected", correlation.productProofDeviceIDAtArrival, bytes.size()});
    }
    int adjustFeedbackCC() const override { return 12; }
    std::optional<uint8_t> devicePresetBank() const override { return presetBank; }
    bool consumeAdjustEcho(uint8_t) override { return false; }
    void adjustReceived(uint8_t) override {}
    void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string&) override
    {
        programChanges.push_back(std::to_string(bank) + ":" + std::to_string(program));
    }
    void programChangedWhileOffline(const std::string& description) override
    {
        programChanges.push_back("offline " + description);
    }
    void programChangeWithoutBank(uint8_t program) override
    {
        programChanges.push_back("?:" + std::to_string(program));
    }

    // ---- Where the dispatch hands the decoded messages
    // A token the test planted is named "+token"; none, "".
    std::optional<UUID> token;

    void staleCurrentEditBufferArrived() override { calls.push_back("stale buffer"); }
    void systemConfigurationArrived(const PCMSystemConfiguration&, const std::optional<UUID>& t) override
    {
        calls.push_back("configuration" + tokenText(t));
    }
    void effectInformationArrived(const PCMEffectInformation&, const std::optional<UUID>& t) override
    {
        calls.push_back("information" + tokenText(t));
    }
    void effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& t) override
    {
        calls.push_back(fmt::format("bank {}", dump.bank) + tokenText(t));
    }
    void singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                 const ReceivedSysExCorrelation& correlation) override
    {
        calls.push_back(fmt::format("single {}:{} {} bytes", dump.bank, dump.program, byteCount) +
                        tokenText(correlation.activeReadTokenAtArrival));
    }
    void metadataReplyArrived(const PCMParameterSpecification&) override { calls.push_back("metadata 0x16"); }
    void metadataReplyArrived(const PCMParameterDisplay&) override { calls.push_back("metadata 0x17"); }
    void metadataReplyArrived(const PCMCustomControlName&) override { calls.push_back("metadata 0x1C"); }
    void metadataReplyArrived(const PCMSoftRowAssignment&) override { calls.push_back("metadata 0x12"); }
    void metadataReplyArrived(const PCMSoftRowDisplay&) override { calls.push_back("metadata 0x24"); }
    void failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation) override
    {
        calls.push_back(fmt::format("failure from {}", header.deviceID) +
                        tokenText(correlation.activeReadTokenAtArrival));
    }
    void parameterValueChanged(const PCMParameterValueMessage& m) override
    {
        calls.push_back(fmt::format("value {}", m.offset));
    }
    void controlValueChanged(uint8_t controlID, uint8_t value) override
    {
        calls.push_back(fmt::format("control {} = {}", controlID, value));
    }
    void patchDestinationConfirmed(const PCMPatchAssignment& assignment) override
    {
        calls.push_back(fmt::format("patch {}", assignment.patchID));
    }
    void frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID, const std::string&) override
    {
        calls.push_back(fmt::format("program {}:{} on {}", change.bank, change.program, deviceID));
    }

    // ---- Program selection
    bool scalarSending = false;
    bool laneIdle = true;
    // The Program Changes on the wire until the test confirms them.
    struct ProgramChangeSent {
        uint8_t bank = 0;
        uint8_t program = 0;
        MIDISendCompletion done;
    };
    std::vector<ProgramChangeSent> selectionWire;
    struct PresetRead {
        PCMLibraryPreset preset;
        std::optional<PCMProductID> product;
        std::optional<uint8_t> deviceID;
        bool retries = false;
        friend bool operator==(const PresetRead&, const PresetRead&) = default;
    };
    std::vector<PresetRead> presetReads;
    std::vector<int> followQuietReads; // by Follow generation
    int supersessionCount = 0;

    PCMLibraryPreset listedPreset(uint8_t bank, uint8_t program) const override
    {
        return PCMLibraryPreset{bank, program, "", ""};
    }
    void selectingProgram(uint8_t) override {}
    void sendProgramChange(uint8_t bank, uint8_t program, int, MIDISendCompletion done) override
    {
        selectionWire.push_back({bank, program, std::move(done)});
    }
    void forgetLoadedLibraryPreset() override {}
    void forgetFactoryBase() override {}
    void cancelCreativeStarts(const std::string&) override {}
    void forgetDeviceDisplayValues() override {}
    void retireStartupRead(const std::string&) override {}
    bool cancelScalarTransition() override { return scalarSending; }
    bool cancelSnapshotRecall(uint8_t, uint8_t) override { return false; }
    void cancelCreativeFinalState() override {}
    void supersedePresetOperations() override { ++supersessionCount; }
    void forgetRedoSteps() override {}
    bool scalarMayBeSending() const override { return scalarSending; }
    bool readMayGoWithoutQuietWait() const override { return laneIdle; }
    void readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>&, const std::string&) override
    {
        followQuietReads.push_back(followGeneration);
    }
    void readPCM() override {}
    void readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                    std::optional<uint8_t> deviceID, bool retries) override
    {
        presetReads.push_back({preset, product, deviceID, retries});
    }

    // ---- The metadata reply lane
    bool laneQuiet = false;
    bool metadataReplyLaneIsQuiet() const override { return laneQuiet; }

    // ---- The route's product proof: its source and destination are the HeldRouteLink's, its ends
    // online with the MD-BT01 facts given (or offline), the programs the editor selected a moment
    // ago, and how often the route proved to be a VOR 91.
    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineEndpoints;
    std::set<std::pair<uint8_t, uint8_t>> selectedByApp;
    int provedVOR91Count = 0;

    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineSelectedEndpoints() const override
    {
        return onlineEndpoints;
    }
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) override
    {
        return selectedByApp.contains({bank, program});
    }
    void provedVOR91() override { ++provedVOR91Count; }

    // ---- The device link, as the device side uses it
    // A proven VOR 91 is a product the link reports.
    std::optional<PCMProductID> provenProduct() const override
    {
        if (proven)
            return proven;
        return vor91 ? std::optional(PCMProductID::pcm91) : std::nullopt;
    }
    void recordProductProof(PCMProductID product) override
    {
        FakeDeviceLink::recordProductProof(product);
        vor91 = vor91 || proofMakesProven;
    }

private:
    std::string tokenText(const std::optional<UUID>& t) const { return t && t == token ? " +token" : ""; }
};

} // namespace ostrel
